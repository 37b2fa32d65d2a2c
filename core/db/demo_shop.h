#pragma once
// A made-up garment shop written into a new database file: catalogue with
// sizes and colours, customers, suppliers, sales with their lines, returns,
// on-account debts with payments, and the deliveries that stocked the
// shelves. The tables and indexes come from the program's own schema code.
// The program opens the small shop as its demo; the developer tool writes
// all three sizes.
//
// demo   a small, pretty shop: the last three months, today included
// busy   2,000 products, ~6,000 variants, 100,000 sales over three years
// stress 50,000 products, ~150,000 variants, 1,000,000 sales with ~3,000,000
//        lines and ~50,000 returns over five years
//
// Stock adds up: every piece sold or still on the shelf arrived with a
// delivery, and product and variant quantities are what deliveries, sales
// and returns leave.
#include <QString>

#include <functional>

namespace demoShop
{

struct Scale
{
    const char* name; // "demo", "busy" or "stress", as the tool's --scale says it
    int products;
    int customers;
    int suppliers;
    int sales;
    int returns;
    int days; // default span of the sales history
    bool modelNumbers; // large catalogues number their models to keep names apart
};

// The small shop the program opens as its demo.
const Scale& small();
// The scale of that name; nullptr for an unknown one.
const Scale* scaleNamed(const QString& name);

// What a generated file holds.
struct Written
{
    int products = 0;
    int variants = 0;
    int customers = 0;
    int suppliers = 0;
    int sales = 0;
    qint64 lines = 0;
    int returns = 0;
    int debts = 0;
    int deliveries = 0;
};

// Writes a new file at `path`, replacing any file (and journal) standing
// there, with `days` days of sales ending now, drawn from `seed`. Takes the
// shop's lock beside the file, so a running program keeps its own file
// (DatabaseInUseError). A failure removes the half-written file and reaches
// the caller. `progress` hears a line after each stage ("products done
// (0.1 s)"). Blocks: the program runs it off the window's thread.
Written write(const QString& path, const Scale& scale, int days, quint64 seed,
              const std::function<void(const QString&)>& progress = {});

} // namespace demoShop
