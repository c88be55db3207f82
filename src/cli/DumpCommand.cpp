/*
 * Implements dump: writes one table's rows, or its field definitions, as CSV on stdout through a
 * buffered writer. The file is opened read-only; when its folder looks like a price list's, a
 * shared list lock is held for the whole read. Read errors are checked after the header, after
 * every cell and after the loop, and each one ends the command through fail. Lines already
 * buffered are still written when Output is destroyed.
 */
#include "cli/DumpCommand.h"

#include "cli/Cli.h"
#include "cli/CommandLine.h"
#include "core/pricelist/ListLock.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace zt::cli {
namespace {

// Quotes only when needed: a,b becomes "a,b" and say "hi" becomes "say ""hi"""; text with no
// comma, quote or line break passes unchanged.
QString csvCell(QString text)
{
    // Memo line breaks come as CR LF; the output uses LF throughout.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // A lone CR still left after the CR LF pass is also taken as a line break.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))) {
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

// Collects lines and writes them out in chunks; the destructor flushes whatever is left, so lines
// are not lost on an early return.
class Output {
public:
    ~Output() { flush(); }
    void line(const QByteArray& bytes)
    {
        m_buffer += bytes;
        m_buffer += '\n';
        // Writes once the buffer passes 65536 bytes, which keeps memory flat on large tables.
        if (m_buffer.size() > (1 << 16))
            flush();
    }
    bool flush()
    {
        const bool ok =
            std::fwrite(m_buffer.constData(), 1, m_buffer.size(), stdout) == static_cast<size_t>(m_buffer.size());
        m_buffer.clear();
        // True only if every byte was written and stdout flushed without error; the buffer is
        // cleared either way.
        return ok && std::fflush(stdout) == 0;
    }

private:
    QByteArray m_buffer;
};

} // namespace

QByteArray csvLine(const QStringList& cells)
{
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // The comma goes before every cell but the first, so there is none at the end of the line.
        if (i)
            line += QLatin1Char(',');
        line += csvCell(cells[i]);
    }
    return line.toUtf8();
}

int dump(const QStringList& args)
{
    CommandLine line(QStringLiteral("usage: dump [--fields] FILE"), {QCommandLineOption(QStringLiteral("fields"))});
    if (!line.parse(args))
        return line.failUsage();
    QStringList files = line.arguments();
    // An empty word before the file is passed over.
    while (!files.isEmpty() && files.first().isEmpty())
        files.removeFirst();
    // Exactly one file must remain; none, or two or more, gives the usage line.
    if (files.size() != 1)
        return line.failUsage();
    const bool fieldsOnly = line.isSet(QStringLiteral("fields"));
    const QString file = files.first();

    QString error;
    // A table of a price list's folder is read under the list's lock, so that no writer changes the list meanwhile.
    const QDir folder = QFileInfo(file).absoluteDir();
    std::optional<ListLock> lock;
    // A lock file, or any file of the products table, marks the folder as a list's folder; a table
    // in any other folder is read without a lock.
    if (QFileInfo::exists(folder.filePath(ListLock::FileName)) ||
        !Table::tableFiles(folder.filePath(ListSchema::fileName(ListSchema::ListNameSet, ListTable::Products)))
             .isEmpty()) {
        // A shared lock lets other readers in while it keeps writers out; if it cannot be had,
        // nothing is printed.
        lock = ListLock::acquire(folder.path(), ListLock::Mode::Shared, QStringLiteral("dump"), &error);
        if (!lock)
            return fail(error);
    }
    std::unique_ptr<Table> table = Table::open(file, &error, Table::Access::ReadOnly);
    if (!table)
        return fail(error);

    Output out;
    const FieldList& fields = table->fields();
    if (fieldsOnly) {
        for (const FieldDef& f : fields) {
            out.line(
                csvLine({f.name, QString(QLatin1Char(f.type)), QString::number(f.width), QString::number(f.decimals)}));
        }
        return out.flush() ? 0 : fail(QStringLiteral("cannot write the output"));
    }

    QStringList cells;
    for (const FieldDef& f : fields)
        cells.append(f.name);
    out.line(csvLine(cells));
    // The header is checked separately so that a table that fails at its first read reports its
    // error before any row.
    if (!table->errorString().isEmpty())
        return fail(table->errorString());
    // Each cell is checked as soon as it is read, so a bad field stops the dump at that row.
    for (table->first(); !table->atEnd(); table->next()) {
        cells.clear();
        for (int i = 0; i < fields.size(); ++i) {
            cells.append(table->text(i));
            if (!table->errorString().isEmpty())
                return fail(table->errorString());
        }
        out.line(csvLine(cells));
    }
    if (!table->errorString().isEmpty())
        return fail(table->errorString());
    return out.flush() ? 0 : fail(QStringLiteral("cannot write the output"));
}

} // namespace zt::cli
