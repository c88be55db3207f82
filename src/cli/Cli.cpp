#include "cli/Cli.h"

#include "cli/DumpCommand.h"

#include <cstdio>

namespace zt::cli {
namespace {

void printUsage()
{
    std::fputs("usage: zantrove-cli [--program-dir DIR] COMMAND ...\n"
               "commands:\n"
               "  dump FILE            print a dBASE or Paradox table as CSV\n"
               "  dump --fields FILE   print the table's fields: name, type, width, decimals\n",
               stderr);
}

}  // namespace

int fail(const QString& message)
{
    QByteArray line = message.toUtf8();
    line.replace('\n', ' ');
    std::fprintf(stderr, "zantrove-cli: %s\n", line.constData());
    return 1;
}

int run(const QStringList& arguments)
{
    QStringList args = arguments.mid(1);
    QString programDir;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--program-dir")) {
            if (args.isEmpty())
                return fail(QStringLiteral("--program-dir needs a folder"));
            programDir = args.takeFirst();
        } else if (option == QLatin1String("--help")) {
            printUsage();
            return 0;
        } else {
            return fail(QStringLiteral("unknown option \"%1\"").arg(option));
        }
    }
    if (args.isEmpty()) {
        printUsage();
        return 1;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("dump"))
        return dump(args);
    return fail(QStringLiteral("unknown command \"%1\"").arg(command));
}

}  // namespace zt::cli
