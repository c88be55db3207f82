#include "cli/TransferCommands.h"

#include "core/pricelist/ListOperations.h"
#include "core/pricelist/Paths.h"
#include "core/base/UserMessages.h"
#include "core/transfer/ProductTransfer.h"
#include "cli/Cli.h"
#include "cli/ListCommands.h"
#include "core/pricelist/PriceListStore.h"

#include <QFileInfo>
#include <QHash>

#include <cstdio>

namespace zt::cli {
namespace {

// Messages of opening the list: errors on stderr, the rest on stdout; nothing is asked.
class TransferMessages : public UserMessages {
public:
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

struct Arguments {
    QStringList positional;
    QHash<QString, QString> values;
    bool dryRun = false;
};

bool parse(const QStringList& args, const QStringList& withValue, bool allowDryRun, Arguments* out, QString* error)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            out->positional.append(arg);
        } else if (withValue.contains(arg)) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(arg);
                return false;
            }
            out->values.insert(arg, args[++i]);
        } else if (allowDryRun && arg == QLatin1String("--dry-run")) {
            out->dryRun = true;
        } else {
            *error = QStringLiteral("unknown option \"%1\"").arg(arg);
            return false;
        }
    }
    return true;
}

// --delimiter and --encoding; absent values stay unset.
bool formatOptions(const Arguments& a, Csv::ReadOptions* out, QString* error)
{
    const QString delimiter = a.values.value(QStringLiteral("--delimiter")).toLower();
    if (delimiter == QLatin1String("comma")) {
        out->delimiter = QLatin1Char(',');
    } else if (delimiter == QLatin1String("semicolon")) {
        out->delimiter = QLatin1Char(';');
    } else if (!delimiter.isEmpty()) {
        *error = QStringLiteral("--delimiter must be comma or semicolon");
        return false;
    }
    const QString encoding = a.values.value(QStringLiteral("--encoding")).toLower();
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

bool optionMethod(const Arguments& a, int* method, QString* error)
{
    *method = 0;
    if (!a.values.contains(QStringLiteral("--option-method")))
        return true;
    *method = a.values.value(QStringLiteral("--option-method")).toInt();
    if (*method == 1 || *method == 2)
        return true;
    *error = QStringLiteral("--option-method must be 1 or 2");
    return false;
}

int exportCommand(PriceListStore& data, ListOperations& ops, const QStringList& args)
{
    Arguments a;
    QString error;
    Csv::ReadOptions format;
    int method = 0;
    if (!parse(args,
               {QStringLiteral("--category"), QStringLiteral("--delimiter"), QStringLiteral("--encoding"),
                QStringLiteral("--option-method")},
               false, &a, &error) ||
        !formatOptions(a, &format, &error) || !optionMethod(a, &method, &error))
        return fail(error);
    if (a.positional.size() != 2)
        return fail(QString::fromLatin1(kExportUsage));
    ProductTransfer::ExportOptions options;
    options.format.delimiter = format.delimiter.value_or(QLatin1Char(','));
    options.format.encoding = format.encoding.value_or(Csv::Encoding::Utf8);
    options.category = a.values.value(QStringLiteral("--category"));
    const QString path = QFileInfo(a.positional[1]).absoluteFilePath();
    return withOpenList(data, ops, a.positional[0], method, [&] {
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
    Arguments a;
    QString error;
    Csv::ReadOptions format;
    int method = 0;
    if (!parse(args, {QStringLiteral("--delimiter"), QStringLiteral("--encoding"), QStringLiteral("--option-method")},
               true, &a, &error) ||
        !formatOptions(a, &format, &error) || !optionMethod(a, &method, &error))
        return fail(error);
    if (a.positional.size() != 2)
        return fail(QString::fromLatin1(kImportUsage));
    const QString path = QFileInfo(a.positional[1]).absoluteFilePath();
    return withOpenList(data, ops, a.positional[0], method, [&] {
        ProductTransfer::ImportPlan plan;
        QString message;
        if (!ProductTransfer::planImportFile(data, path, format, nullptr, &plan, &message))
            return fail(message);
        for (const QString& line : plan.summaryLines())
            printLine(line);
        for (const QString& line : plan.refusalLines())
            printLine(QStringLiteral("  ") + line);
        if (!plan.canImport())
            return fail(QStringLiteral("%1 rows are refused; nothing was imported").arg(plan.refusedRows()));
        if (a.dryRun) {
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
    QString error;
    if (!data.openRegistry(&error))
        return fail(error);
    if (command == QLatin1String("export-products"))
        return exportCommand(data, ops, args);
    return importCommand(data, ops, args);
}

} // namespace zt::cli
