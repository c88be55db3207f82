/*
 * Parses CSV text in one pass, where the quoted and wasQuoted flags decide how each character is
 * read and two lambdas close cells and records. The line counter also advances on breaks inside
 * quoted fields, so each record keeps the line it starts on.
 */
#include "Csv.h"

namespace zt::assets {

bool parseCsv(const QString& text, QList<CsvRecord>* records, QString* error)
{
    records->clear();
    CsvRecord record;
    QString cell;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the current field was quoted (only a separator may follow)
    // Set by a comma, a quote or any text, so a blank line adds no record while a line holding
    // only "," adds two empty cells.
    bool recordHasText = false;
    int line = 1;
    record.line = 1;

    auto endCell = [&] {
        record.cells.append(cell);
        cell.clear();
        wasQuoted = false;
    };
    auto endRecord = [&] {
        endCell();
        if (recordHasText)
            records->append(record);
        record = CsvRecord();
        recordHasText = false;
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside quotes adds one quote, so "a""b" gives a"b.
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    cell.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else if (c == u'\r') {
                // A line break inside a field is kept as a plain "\n".
                if (i + 1 < n && text.at(i + 1) == u'\n')
                    ++i;
                cell.append(u'\n');
                ++line;
            } else {
                if (c == u'\n')
                    ++line;
                cell.append(c);
            }
            continue;
        }
        if (c == u',') {
            endCell();
            recordHasText = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            endRecord();
            ++line;
            // The next record starts on the line after this break.
            record.line = line;
        } else if (wasQuoted) {
            *error = QStringLiteral("line %1: text after the closing quote of a field").arg(line);
            return false;
        } else if (c == u'"') {
            if (!cell.isEmpty()) {
                *error = QStringLiteral("line %1: a quote inside an unquoted field").arg(line);
                return false;
            }
            quoted = true;
            recordHasText = true;
        } else {
            cell.append(c);
            recordHasText = true;
        }
    }
    if (quoted) {
        *error = QStringLiteral("line %1: a quoted field is not closed").arg(record.line);
        return false;
    }
    // Closes a last record that has no final line break; an empty text gives no records.
    endRecord();
    return true;
}

} // namespace zt::assets
