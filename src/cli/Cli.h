#pragma once

#include <QStringList>

namespace zt::cli {

// Runs one command line (arguments[0] is the program). Returns the exit status.
int run(const QStringList& arguments);

// Prints "zantrove-cli: message" as one line on stderr and returns 1.
int fail(const QString& message);

} // namespace zt::cli
