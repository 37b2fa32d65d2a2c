#pragma once
// Which shop the program opens when it starts, and where the demo shop's file
// lives. The demo is a file of its own beside the shop's, so that trying the
// program never writes into the real shop.
#include <QString>

namespace firstStart
{

enum class Opening
{
    SetUp, // a new shop: the owner's set-up, with the demo offered
    Demo, // the demo shop's file
    Shop, // the shop's own file (created when it is not there yet)
};

struct Facts
{
    bool shopFileExists = false;
    bool setUpDone = false; // the set-up was saved once
    bool demoOpen = false; // the demo was open when the program last closed
};

// The demo comes first while it is open; a shop file that is there is opened
// whatever it holds (a damaged one reaches the usual broken-file state, never
// the set-up); a shop set up before opens its file; only a shop with neither
// file nor set-up starts with the set-up.
Opening decide(const Facts& facts);

// The facts on disk for the shop's file at `shopPath`: a file, a folder or a
// link standing there counts as the shop's (only SQLite opens it).
Facts factsFor(const QString& shopPath, bool setUpDone, bool demoOpen);

// "sorvan-demo.db" in the folder of the shop's file.
QString demoPath(const QString& shopPath);

} // namespace firstStart
