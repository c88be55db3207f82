/*
 * Runs export-products and import-products. runTransferCommand opens the registry and passes the
 * store and the list operations to one of the two commands. Each parses its own options and
 * arguments, then works inside withOpenList on the named list. Export writes the products, or one
 * category of them, to a file. Import first plans the whole file, prints the plan and any
 * refusals, and writes only when no row is refused and --dry-run is not set.
 */
#include "cli/TransferCommands.h"

#include "cli/Cli.h"
#include "cli/CommandLine.h"
#include "cli/ListCommands.h"
#include "core/base/UserMessages.h"
#include "core/pricelist/ListOperations.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/transfer/ProductTransfer.h"

#include <QFileInfo>
#include <QHash>

#include <cstdio>

namespace zt::cli {
namespace {

// Messages of opening the list: errors on stderr, the rest on stdout; nothing is asked.
class TransferMessages : public UserMessages {
public:
    // Errors go to stderr and all other messages to stdout, each flushed at once so their order
    // with printLine output holds.
    void error(const QString& text) override { print(stderr, text); }
    void information(const QString& text) override { print(stdout, text); }
    void message(const QString& text) override { print(stdout, text); }
    bool question(const QString&) override { return true; }

private:
    static void print(FILE* stream, const QString& text)
    {
        std::fprintf(stream, "%s\n", text.toUtf8().constData());
        std::fflush(stream);
    }
};

void printLine(const QString& text)
{
    std::printf("%s\n", text.toUtf8().constData());
}

const char* const kExportUsage = "usage: export-products LIST FILE [--category NAME] [--delimiter comma|semicolon] "
                                 "[--encoding utf-8|windows-1252] [--option-method 1|2]";
const char* const kImportUsage = "usage: import-products LIST FILE [--dry-run] [--delimiter comma|semicolon] "
                                 "[--encoding utf-8|windows-1252] [--option-method 1|2]";

CommandLine exportLine()
{
    return CommandLine(QString::fromLatin1(kExportUsage),
                       {QCommandLineOption(QStringLiteral("category"), QString(), QStringLiteral("NAME")),
                        QCommandLineOption(QStringLiteral("delimiter"), QString(), QStringLiteral("comma|semicolon")),
                        QCommandLineOption(QStringLiteral("encoding"), QString(), QStringLiteral("utf-8|windows-1252")),
                        QCommandLineOption(QStringLiteral("option-method"), QString(), QStringLiteral("1|2"))});
}

CommandLine importLine()
{
    return CommandLine(QString::fromLatin1(kImportUsage),
                       {QCommandLineOption(QStringLiteral("dry-run")),
                        QCommandLineOption(QStringLiteral("delimiter"), QString(), QStringLiteral("comma|semicolon")),
                        QCommandLineOption(QStringLiteral("encoding"), QString(), QStringLiteral("utf-8|windows-1252")),
                        QCommandLineOption(QStringLiteral("option-method"), QString(), QStringLiteral("1|2"))});
}

// --delimiter and --encoding; absent values stay unset.
bool formatOptions(const CommandLine& a, Csv::ReadOptions* out, QString* error)
{
    // Values are matched without case, so "Semicolon" and "SEMICOLON" both select ';'.
    const QString delimiter = a.value(QStringLiteral("delimiter")).toLower();
    if (delimiter == QLatin1String("comma")) {
        out->delimiter = QLatin1Char(',');
    } else if (delimiter == QLatin1String("semicolon")) {
        out->delimiter = QLatin1Char(';');
    } else if (!delimiter.isEmpty()) {
        *error = QStringLiteral("--delimiter must be comma or semicolon");
        return false;
    }
    const QString encoding = a.value(QStringLiteral("encoding")).toLower();
    // "utf8" and "cp1252" are accepted as other spellings of the two encodings.
    if (encoding == QLatin1String("utf-8") || encoding == QLatin1String("utf8")) {
        out->encoding = Csv::Encoding::Utf8;
    } else if (encoding == QLatin1String("windows-1252") || encoding == QLatin1String("cp1252")) {
        out->encoding = Csv::Encoding::Windows1252;
    } else if (!encoding.isEmpty()) {
        *error = QStringLiteral("--encoding must be utf-8 or windows-1252");
        return false;
    }
    return true;
}

// Sets *method to 0 when the option is absent. Anything other than 1 or 2, including text that
// does not convert to a number, is refused.
bool optionMethod(const CommandLine& a, int* method, QString* error)
{
    *method = 0;
    if (!a.isSet(QStringLiteral("option-method")))
        return true;
    *method = a.value(QStringLiteral("option-method")).toInt();
    if (*method == 1 || *method == 2)
        return true;
    *error = QStringLiteral("--option-method must be 1 or 2");
    return false;
}

int exportCommand(PriceListStore& data, ListOperations& ops, const QStringList& args)
{
    CommandLine a = exportLine();
    if (!a.parse(args))
        return a.failError();
    QString error;
    Csv::ReadOptions format;
    int method = 0;
    // Option values are checked before the argument count, so a bad value is reported even when
    // arguments are missing.
    if (!formatOptions(a, &format, &error) || !optionMethod(a, &method, &error))
        return fail(error);
    if (a.arguments().size() != 2)
        return a.failUsage();
    ProductTransfer::ExportOptions options;
    // Export needs a definite format, so unset choices default to comma and UTF-8.
    options.format.delimiter = format.delimiter.value_or(QLatin1Char(','));
    options.format.encoding = format.encoding.value_or(Csv::Encoding::Utf8);
    options.category = a.value(QStringLiteral("category"));
    // The path is made absolute before the list is opened, so a relative FILE names a file in the
    // current folder.
    const QString path = QFileInfo(a.arguments()[1]).absoluteFilePath();
    return withOpenList(data, ops, a.arguments()[0], method, ListOperations::Hold::Read, [&] {
        int count = 0;
        QString message;
        if (!ProductTransfer::exportProductsToFile(data, path, options, nullptr, &count, &message))
            return fail(message);
        printLine(QStringLiteral("Exported %1 products to %2").arg(count).arg(path));
        return 0;
    });
}

int importCommand(PriceListStore& data, ListOperations& ops, const QStringList& args)
{
    CommandLine a = importLine();
    if (!a.parse(args))
        return a.failError();
    QString error;
    Csv::ReadOptions format;
    int method = 0;
    if (!formatOptions(a, &format, &error) || !optionMethod(a, &method, &error))
        return fail(error);
    if (a.arguments().size() != 2)
        return a.failUsage();
    const QString path = QFileInfo(a.arguments()[1]).absoluteFilePath();
    // A dry run only reads the list and so takes the read hold; a real import takes the write hold
    // because it changes the list's tables.
    const auto hold = a.isSet(QStringLiteral("dry-run")) ? ListOperations::Hold::Read : ListOperations::Hold::Write;
    return withOpenList(data, ops, a.arguments()[0], method, hold, [&] {
        ProductTransfer::ImportPlan plan;
        QString message;
        // The plan is built from the whole file before anything is written; unset format choices
        // are left for the reader to detect.
        if (!ProductTransfer::planImportFile(data, path, format, nullptr, &plan, &message))
            return fail(message);
        for (const QString& line : plan.summaryLines())
            printLine(line);
        for (const QString& line : plan.refusalLines())
            printLine(QStringLiteral("  ") + line);
        // One refused row stops the whole import, and the refusals have already been printed.
        if (!plan.canImport())
            return fail(QStringLiteral("%1 rows are refused; nothing was imported").arg(plan.refusedRows()));
        if (a.isSet(QStringLiteral("dry-run"))) {
            printLine(QStringLiteral("Dry run: nothing was written."));
            return 0;
        }
        if (!ProductTransfer::applyImport(data, plan, nullptr, &message))
            return fail(message);
        printLine(QStringLiteral("Imported: %1 added, %2 updated.").arg(plan.added).arg(plan.updated));
        return 0;
    });
}

} // namespace

bool isTransferCommand(const QString& command)
{
    return command == QLatin1String("export-products") || command == QLatin1String("import-products");
}

int runTransferCommand(const QString& programDir, const QString& command, const QStringList& args)
{
    PriceListStore data{Paths(programDir)};
    TransferMessages messages;
    ListOperations ops(data, messages);
    data.setLockPurpose(command);
    QString error;
    if (!data.openRegistry(&error))
        return fail(error);
    // Every other command name is taken as import-products.
    if (command == QLatin1String("export-products"))
        return exportCommand(data, ops, args);
    return importCommand(data, ops, args);
}

} // namespace zt::cli
