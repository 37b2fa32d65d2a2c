#pragma once
// The command line as the application's entry receives it.
#include <QStringList>

// The arguments without the program's own name, each read as UTF-8. An
// argument that is not valid UTF-8 becomes the empty text, so one bad byte
// cannot shift the position of the others. On Windows the wide command line
// is used instead of argv, split by the Windows rules.
QStringList hostArguments(int argc, char** argv);
