/*
 * Implements the lists, new, prices, backup and restore commands over one PriceListStore session.
 * runListCommand looks up the handler, opens the registry, calls dropUnfinishedNewLists and then
 * passes the session with the remaining words. ConsoleMessages prints information and messages to
 * stdout but keeps errors, which backup and restore report as one fail line. withOpenList, which
 * generate uses as well, selects a list, opens it, runs a body while it is open and turns an
 * upgrade request made without an option method into an explicit error.
 */
#include "cli/ListCommands.h"

#include "cli/Cli.h"
#include "cli/CommandLine.h"
#include "cli/DumpCommand.h"
#include "core/base/NumberText.h"
#include "core/base/UserMessages.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/ListOperations.h"
#include "core/pricelist/PriceListStore.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zt::cli {
namespace {

// Messages of the list operations: errors on stderr, the rest on stdout; questions are
// answered Yes (the command line asks nothing).
class ConsoleMessages : public UserMessages {
public:
    // Errors are collected rather than printed, so a command can join them into its single fail
    // line.
    void error(const QString& text) override { m_errors.append(text); }
    void information(const QString& text) override { print(text); }
    void message(const QString& text) override { print(text); }
    // Every question is answered Yes, because nothing can be asked on the command line.
    bool question(const QString&) override { return true; }
    const QStringList& errors() const { return m_errors; }

private:
    // printf to stdout with no flush of its own; output goes out when stdout is flushed or the
    // program ends.
    static void print(const QString& text) { std::printf("%s\n", text.toUtf8().constData()); }
    QStringList m_errors;
};

// Shared by the prices command line and Session::withOpenList, which checks its value.
const QString kOptionMethod = QStringLiteral("option-method");

// A figure rounded to 6 decimals in plain notation ("12.5", "0.333333", "0").
QString sixDecimals(const QVariant& value)
{
    // An invalid value gives an empty cell rather than "0"; 12.5 prints as "12.5" and 1/3 as
    // "0.333333".
    return value.isValid() ? formatPlainNumber(value.toDouble(), 6) : QString();
}

// Member order matters: m_data and m_messages are declared before m_ops, so both exist when m_ops
// is built from them.
class Session {
public:
    explicit Session(const QString& programDir) : m_data(Paths(programDir)), m_ops(m_data, m_messages) {}

    // Must succeed before any handler runs, because every handler reads the registry or selects a
    // list in it.
    bool start(QString* error)
    {
        if (!m_data.openRegistry(error))
            return false;
        dropUnfinishedNewLists(m_data);
        return true;
    }
    PriceListStore& data() { return m_data; }
    ListOperations& ops() { return m_ops; }
    ConsoleMessages& messages() { return m_messages; }

    // Opens LIST as the manager's Product Details does and runs body while it is open.
    int withOpenList(const QString& list, const CommandLine& line, const std::function<int()>& body)
    {
        // 0 means no method was given; it is the answer if opening the list asks for one, and
        // cli::withOpenList then reports it.
        int method = 0;
        if (line.isSet(kOptionMethod)) {
            method = line.value(kOptionMethod).toInt();
            if (method != 1 && method != 2)
                return fail(QStringLiteral("--option-method must be 1 or 2"));
        }
        return cli::withOpenList(m_data, m_ops, list, method, ListOperations::Hold::Read, body);
    }

private:
    PriceListStore m_data;
    ConsoleMessages m_messages;
    ListOperations m_ops;
};

int lists(Session& s, const QStringList&)
{
    // Every registry row is printed, first to last, with its name, folder and calculation method.
    Table& reg = *s.data().registry();
    std::printf(
        "%s\n",
        csvLine({QStringLiteral("Name"), QStringLiteral("PriceList Path"), QStringLiteral("Calc Method")}).constData());
    for (reg.first(); !reg.atEnd(); reg.next()) {
        std::printf(
            "%s\n",
            csvLine({reg.text(field::ListName), reg.text(field::ListFolder), reg.text(u"CalcCalcMethod")}).constData());
    }
    // A read error met during the walk is reported after the rows already printed and gives exit
    // 1.
    return reg.errorString().isEmpty() ? 0 : fail(reg.errorString());
}

int newList(Session& s, const QStringList& args)
{
    const QString calcMethodOption = QStringLiteral("calc-method");
    const QString emptyOption = QStringLiteral("empty");
    const QString regionalTaxOption = QStringLiteral("regional-tax");
    CommandLine line(QStringLiteral("usage: new NAME [--empty] [--calc-method 1|2|3] [--regional-tax]"),
                     {QCommandLineOption(calcMethodOption, QString(), QStringLiteral("1|2|3")),
                      QCommandLineOption(emptyOption), QCommandLineOption(regionalTaxOption)});
    if (!line.parse(args))
        return line.failError();
    if (line.arguments().size() != 1)
        return line.failUsage();
    // A missing --calc-method means 1; a value that is not a number reads as 0 and is refused.
    const int method = line.isSet(calcMethodOption) ? line.value(calcMethodOption).toInt() : 1;
    if (method < 1 || method > 3)
        return fail(QStringLiteral("--calc-method must be 1, 2 or 3"));
    const QString name = line.arguments().first();
    const bool empty = line.isSet(emptyOption);
    const bool regionalTax = line.isSet(regionalTaxOption);
    QString error;
    // No value means the lookup itself failed. A taken name is refused before any list is made.
    const std::optional<bool> taken = s.data().listNameTaken(name, QString(), &error);
    if (!taken)
        return fail(error);
    if (*taken)
        return fail(PriceListStore::listNameTakenText(name));
    QString dialogError;
    // Returning false from the callback makes newList stop; its own setValue error is kept in
    // dialogError and reported ahead of newList's error.
    const auto result = s.ops().newList(
        [&](PriceListStore& data, bool* startEmpty) {
            *startEmpty = empty;
            Table& reg = *data.registry();
            if (!reg.setValue(field::ListName, name) || !reg.setValue(field::CalcMethod, method) ||
                !reg.setValue(field::TaxOption, regionalTax ? 1 : 0)) {
                dialogError = reg.errorString();
                return false;
            }
            return true;
        },
        &error);
    if (!dialogError.isEmpty())
        return fail(dialogError);
    if (result != ListOperations::Result::Done)
        return fail(error);
    // On success the new list is the current one, so its folder is what gets printed.
    std::printf("%s\n", s.data().currentListDir().toUtf8().constData());
    return 0;
}

int prices(Session& s, const QStringList& args)
{
    CommandLine line(QStringLiteral("usage: prices LIST [--option-method 1|2]"),
                     {QCommandLineOption(kOptionMethod, QString(), QStringLiteral("1|2"))});
    if (!line.parse(args))
        return line.failError();
    if (line.arguments().size() != 1)
        return line.failUsage();
    // Product figures come from the list while it is open through withOpenList; the body's status
    // becomes the exit status.
    return s.withOpenList(line.arguments().first(), line, [&] {
        Table& prod = *s.data().table(ListTable::Products);
        prod.clearRange(); // the whole list, in category order
        static const char* const columns[] = {
            "CODE",       "PRODUCT",    "CATID",    "RealTaxRate", "ActualNMarkUpRate", "ActualRMarkUpRate",
            "NTaxAmount", "RTaxAmount", "NPriceEx", "RPriceEx",    "NPriceInc",         "RPriceInc"};
        QStringList cells;
        for (const char* c : columns)
            cells.append(QString::fromLatin1(c));
        // All output is built in memory and written only after a clean read, so a failed read
        // prints no partial table.
        QByteArray out = csvLine(cells) + '\n';
        for (prod.first(); !prod.atEnd(); prod.next()) {
            cells = {prod.text(field::ProductCode), prod.text(field::ProductName)};
            // The first two columns are printed as text; from index 2 on, each value goes through
            // sixDecimals.
            for (size_t i = 2; i < std::size(columns); ++i)
                cells.append(sixDecimals(prod.value(QString::fromLatin1(columns[i]))));
            out += csvLine(cells) + '\n';
        }
        if (!prod.errorString().isEmpty())
            return fail(prod.errorString());
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
        return 0;
    });
}

int backup(Session& s, const QStringList& args)
{
    CommandLine line(QStringLiteral("usage: backup LIST"));
    if (!line.parse(args))
        return line.failError();
    if (line.arguments().size() != 1)
        return line.failUsage();
    QString error;
    // selectList only picks the list; the backup works on that selection.
    if (!s.data().selectList(line.arguments().first(), &error))
        return fail(error);
    // The error text is either the collected errors joined by spaces or a fixed text when none was
    // collected.
    if (!s.ops().backUpPriceList(true))
        return fail(s.messages().errors().isEmpty() ? QStringLiteral("Error - BackUp Not Completed")
                                                    : s.messages().errors().join(QLatin1Char(' ')));
    return 0;
}

// restore LIST: the list's backups, newest first; restore LIST BACKUP: puts that one back, after a backup of the
// list as it is.
int restore(Session& s, const QStringList& args)
{
    CommandLine line(QStringLiteral("usage: restore LIST [BACKUP]"));
    if (!line.parse(args))
        return line.failError();
    if (line.arguments().isEmpty() || line.arguments().size() > 2)
        return line.failUsage();
    QString error;
    if (!s.data().selectList(line.arguments().first(), &error))
        return fail(error);
    // The backups are read once and used both for the listing and for the name match.
    const QList<BackupArchive> backups = s.ops().backups();
    if (line.arguments().size() == 1) {
        std::printf("%s\n",
                    csvLine({QStringLiteral("Backup"), QStringLiteral("Date"), QStringLiteral("Size")}).constData());
        for (const BackupArchive& b : backups) {
            std::printf("%s\n", csvLine({b.fileName, b.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                         QString::number(b.size)})
                                    .constData());
        }
        return 0;
    }
    const QString wanted = line.arguments()[1];
    // Names match case-insensitively, with or without ".zip", so Backup1 finds backup1.ZIP.
    const auto chosen = std::find_if(backups.begin(), backups.end(), [&](const BackupArchive& b) {
        return b.fileName.compare(wanted, Qt::CaseInsensitive) == 0 ||
               b.fileName.compare(wanted + QStringLiteral(".zip"), Qt::CaseInsensitive) == 0;
    });
    // The message points to the listing form of the same command.
    if (chosen == backups.end())
        return fail(QStringLiteral("the list \"%1\" has no backup \"%2\"; \"restore %1\" lists its backups")
                        .arg(line.arguments().first(), wanted));
    if (!s.ops().restorePriceList(*chosen, true))
        return fail(s.messages().errors().isEmpty() ? QStringLiteral("Error - Restore Not Completed")
                                                    : s.messages().errors().join(QLatin1Char(' ')));
    return 0;
}

} // namespace

// Selects the list, then runs openPriceList with callbacks: the first is called only if the open
// asks for an option method and answers with method, and the third runs body and keeps its status.
// The result is body's status when the open finished Done, and otherwise 1 with a message.
int withOpenList(PriceListStore& data, ListOperations& ops, const QString& list, int method, ListOperations::Hold hold,
                 const std::function<int()>& body)
{
    QString error;
    if (!data.selectList(list, &error))
        return fail(error);
    bool asked = false;
    // The status stays 1 if the body never ran.
    int status = 1;
    const auto result = ops.openPriceList(
        [&] {
            asked = true;
            return method;
        },
        nullptr, [&] { status = body(); }, &error, hold);
    if (result == ListOperations::Result::Done)
        return status;
    // An option method was asked for and none was given, so the message says how to choose one
    // instead of giving the open's own error.
    if (asked && method == 0)
        return fail(QStringLiteral("the list \"%1\" has the older layout and must be upgraded: give "
                                   "--option-method 1 (one option set per title) or 2 (one per product)")
                        .arg(list));
    return fail(error);
}

int runListCommand(const QString& programDir, const QString& command, const QStringList& args)
{
    // Plain function pointers keyed by command name; value() returns nullptr for a name not in the
    // table.
    static const QHash<QString, int (*)(Session&, const QStringList&)> commands{
        {QStringLiteral("lists"), &lists},   {QStringLiteral("new"), &newList},     {QStringLiteral("prices"), &prices},
        {QStringLiteral("backup"), &backup}, {QStringLiteral("restore"), &restore},
    };
    const auto handler = commands.value(command);
    if (!handler)
        return fail(QStringLiteral("unknown command \"%1\"").arg(command));
    Session session(programDir);
    // Set before start, so it is already in place when the registry is opened.
    session.data().setLockPurpose(command);
    QString error;
    if (!session.start(&error))
        return fail(error);
    return handler(session, args);
}

// Must name the same commands as the table in runListCommand; run in Cli.cpp uses this test to
// route a command here.
bool isListCommand(const QString& command)
{
    return command == QLatin1String("lists") || command == QLatin1String("new") || command == QLatin1String("prices") ||
           command == QLatin1String("backup") || command == QLatin1String("restore");
}

} // namespace zt::cli
