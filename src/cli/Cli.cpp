#include "cli/Cli.h"

#include <cstdio>

namespace zt::cli {

int run(const QStringList& arguments)
{
    if (arguments.size() < 2) {
        std::fputs("usage: zantrove-cli [--program-dir DIR] COMMAND ...\n", stderr);
        return 1;
    }
    std::fprintf(stderr, "zantrove-cli: unknown command \"%s\"\n", qPrintable(arguments.at(1)));
    return 1;
}

}  // namespace zt::cli
