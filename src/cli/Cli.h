#pragma once

#include <QStringList>

namespace zt::cli {

// Runs one command line (arguments()[0] is the program). Returns the exit status.
int run(const QStringList& arguments);

}  // namespace zt::cli
