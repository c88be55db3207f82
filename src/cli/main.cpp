/*
 * Hands the program's arguments to the command dispatcher and exits with its status.
 */
#include "cli/Cli.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    // The application object must exist before QCoreApplication::arguments() can return the
    // arguments.
    QCoreApplication app(argc, argv);
    return zt::cli::run(QCoreApplication::arguments());
}
