/*
 * Entry point of zantrove-cli: reads the options that come before the command, then hands the
 * remaining words to the matching command module. Only --program-dir and --help are read here, and
 * reading stops at the first argument, so options after the command belong to that command. dump
 * works on a file directly; the list, generate, transfer and publish commands run only after a
 * program folder has been chosen and prepared from the installed files. Every failure is printed
 * as one stderr line through fail and gives exit status 1.
 */
#include "cli/Cli.h"

#include "cli/CommandLine.h"
#include "cli/DumpCommand.h"
#include "cli/GenerateCommand.h"
#include "cli/ListCommands.h"
#include "cli/PublishCommand.h"
#include "cli/TransferCommands.h"
#include "core/pricelist/InstalledFiles.h"
#include "core/pricelist/Paths.h"

#include <QCoreApplication>

#include <cstdio>

namespace zt::cli {
namespace {

// The same text serves --help, with exit 0, and a line with no command, with exit 1.
void printUsage()
{
    std::fputs("usage: zantrove-cli [--program-dir DIR] COMMAND ...\n"
               "commands:\n"
               "  dump FILE            print a dBASE or Paradox table as CSV\n"
               "  dump --fields FILE   print the table's fields: name, type, width, decimals\n"
               "  lists                the registered price lists as CSV\n"
               "  new NAME [--empty] [--calc-method 1|2|3] [--regional-tax]\n"
               "                       create a price list; prints its folder\n"
               "  prices LIST [--option-method 1|2]\n"
               "                       the derived prices of every product of a list as CSV\n"
               "  backup LIST          back up a list into a dated archive in \"Backup Files\"\n"
               "  restore LIST [BACKUP]\n"
               "                       list the list's backups, or put BACKUP back (after backing up the list)\n"
               "  generate LIST [--info FILE] [--locale NAME] [--option-method 1|2]\n"
               "                       generate the list's shop into its \"Upload Files\"\n"
               "  export-products LIST FILE [--category NAME] [--delimiter comma|semicolon]\n"
               "                [--encoding utf-8|windows-1252]\n"
               "                       the list's products as a spreadsheet file (CSV)\n"
               "  import-products LIST FILE [--dry-run] [--delimiter comma|semicolon]\n"
               "                [--encoding utf-8|windows-1252]\n"
               "                       add and update products from such a file; all rows or none\n"
               "  publish LIST [--dry-run] [--to URL] [--scripts-to URL] [--identity KEYFILE]\n"
               "                [--accept-new-host-key] [--ca-file FILE]\n"
               "                       send the generated shop to the web host: only what changed\n"
               "LIST is a list's name or its folder, for example \"Price Lists\\List 1\\\".\n",
               stderr);
}

} // namespace

int fail(const QString& message)
{
    QByteArray line = message.toUtf8();
    // Line breaks become spaces so the message stays one line: "a\nb" prints as "zantrove-cli: a
    // b".
    line.replace('\n', ' ');
    std::fprintf(stderr, "zantrove-cli: %s\n", line.constData());
    return 1;
}

int run(const QStringList& arguments)
{
    const QString programDirOption = QStringLiteral("program-dir");
    const QString helpOption = QStringLiteral("help");
    CommandLine line(QString(), {QCommandLineOption(programDirOption, QString(), QStringLiteral("DIR")),
                                 QCommandLineOption(helpOption)});
    // Without this, a command's own option, as in "dump --fields FILE", would be read here and
    // fail as an unknown option.
    line.stopOptionsAtFirstArgument();
    // arguments.mid(1) drops the program name. The stop test ends reading at the first word that
    // sets --help, so "--help --bogus" prints the usage instead of failing on --bogus.
    if (!line.parse(arguments.mid(1), [&](const CommandLine& read) { return read.isSet(helpOption); })) {
        // A missing folder after --program-dir gets its own wording; any other fault uses
        // CommandLine's text.
        if (line.missingValue() && line.faultOption() == QLatin1String("--program-dir"))
            return fail(QStringLiteral("--program-dir needs a folder"));
        return line.failError();
    }
    if (line.stopped()) {
        printUsage();
        return 0;
    }
    QStringList args = line.arguments();
    QString programDir = line.value(programDirOption);
    // Options but no command: the usage is printed, with exit status 1.
    if (args.isEmpty()) {
        printUsage();
        return 1;
    }
    const QString command = args.takeFirst();
    // dump reads a file directly, so it runs before any program folder is chosen or prepared.
    if (command == QLatin1String("dump"))
        return dump(args);
    if (isListCommand(command) || isGenerateCommand(command) || isTransferCommand(command) ||
        isPublishCommand(command)) {
        // The program folder is ~/Zantrove unless chosen; it is laid out, or brought up to date,
        // from the installed files.
        programDir = Paths::chooseProgramDir(programDir);
        QString error;
        const QString executableDir = QCoreApplication::applicationDirPath();
        // Preparation runs once here for all four command groups, before any of them touches the
        // folder.
        if (!Paths::prepareProgramFolder(programDir, InstalledFiles::find(executableDir), &error,
                                         InstalledFiles::searchedFolders(executableDir)))
            return fail(error);
        // generate and publish get only the remaining words; transfer and list commands also get
        // the command name because each of them covers several commands.
        if (isGenerateCommand(command))
            return runGenerateCommand(programDir, args);
        if (isPublishCommand(command))
            return runPublishCommand(programDir, args);
        if (isTransferCommand(command))
            return runTransferCommand(programDir, command, args);
        return runListCommand(programDir, command, args);
    }
    // Also reached for "help" or any other word that is not a known command.
    return fail(QStringLiteral("unknown command \"%1\"").arg(command));
}

} // namespace zt::cli
