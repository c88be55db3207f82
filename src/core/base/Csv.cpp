/*
 * Reads and writes delimited text files with comma or semicolon cells in UTF-8 or Windows-1252.
 * Writer builds each record with quoting and encodes it into one byte buffer, which starts with
 * the UTF-8 mark for UTF-8. read decodes the bytes, chooses the delimiter unless one is given, and
 * splits the text into records that keep the line number each one starts on.
 */
#include "core/base/Csv.h"

#include "core/base/CodePage.h"

#include <QStringDecoder>

namespace zt::Csv {
namespace {

const char kBom[] = "\xEF\xBB\xBF";

bool needsQuotes(const QString& cell, QChar delimiter)
{
    for (QChar c : cell) {
        if (c == delimiter || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    }
    return false;
}

// Counts unquoted commas and semicolons in the first record only; for a first line of a;b;"c,d"
// that gives 2 semicolons and 0 commas, so ';' is chosen, and a tie chooses ','.
QChar detectDelimiter(const QString& text)
{
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
        else if (!quoted && c == QLatin1Char(';'))
            ++semicolons;
    }
    return semicolons > commas ? QLatin1Char(';') : QLatin1Char(',');
}

} // namespace

QString encodingName(Encoding encoding)
{
    return encoding == Encoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
}

QString delimiterName(QChar delimiter)
{
    return delimiter == QLatin1Char(';') ? QStringLiteral("semicolon") : QStringLiteral("comma");
}

Writer::Writer(Format format) : m_format(format)
{
    if (m_format.encoding == Encoding::Utf8)
        m_bytes.append(kBom);
}

bool Writer::addRecord(const QStringList& cells, QString* error)
{
    // m_line is reused for each record, so its buffer is kept between calls.
    m_line.clear();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            m_line.append(m_format.delimiter);
        const QString& cell = cells[i];
        // Quoted cells double their quotes, so say "hi" is written as "say ""hi""".
        if (needsQuotes(cell, m_format.delimiter)) {
            m_line.append(QLatin1Char('"'));
            for (QChar c : cell) {
                if (c == QLatin1Char('"'))
                    m_line.append(QLatin1Char('"'));
                m_line.append(c);
            }
            m_line.append(QLatin1Char('"'));
        } else {
            m_line.append(cell);
        }
    }
    m_line.append(QLatin1String("\r\n"));
    if (m_format.encoding == Encoding::Utf8) {
        m_bytes.append(m_line.toUtf8());
        return true;
    }
    const CodePage& cp = CodePage::windows1252();
    QChar bad;
    // A failed encode leaves m_bytes unchanged, so a refused record adds nothing to the file.
    if (cp.encode(m_line, m_bytes, &bad))
        return true;
    // Names the first cell, counted from 1, that cannot be stored; when no single cell is at
    // fault, the reason for the whole line is given.
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QString reason = cp.checkText(cells[i]);
        if (!reason.isEmpty()) {
            if (error)
                *error = QStringLiteral("cell %1: %2").arg(i + 1).arg(reason);
            return false;
        }
    }
    if (error)
        *error = cp.checkText(m_line);
    return false;
}

bool read(const QByteArray& bytes, const ReadOptions& options, Document* out, QString* error)
{
    auto failed = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    QByteArrayView data(bytes);
    const bool bom = data.startsWith(QByteArrayView(kBom, 3));
    if (bom)
        data = data.sliced(3);

    Encoding encoding = Encoding::Utf8;
    QString text;
    auto decodeUtf8 = [&](bool* ok) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(data);
        *ok = !decoder.hasError();
    };
    // Chooses the decoding: a given encoding is used as it is, a file with the UTF-8 mark must be
    // UTF-8, and otherwise UTF-8 is tried and Windows-1252 is the fallback.
    if (options.encoding) {
        encoding = *options.encoding;
        if (encoding == Encoding::Utf8) {
            bool ok = false;
            decodeUtf8(&ok);
            if (!ok) {
                // Name the first line that is not UTF-8.
                qsizetype good = 0;
                for (qsizetype start = 0; start < data.size();) {
                    qsizetype end = data.indexOf('\n', start);
                    if (end < 0)
                        end = data.size();
                    QStringDecoder probe(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                    (void)QString(probe(data.sliced(start, end - start)));
                    if (probe.hasError())
                        break;
                    ++good;
                    start = end + 1;
                }
                return failed(QStringLiteral("line %1 is not UTF-8 text; choose Windows-1252").arg(good + 1));
            }
        } else {
            text = CodePage::windows1252().decode(data.data(), data.size());
        }
    } else if (bom) {
        bool ok = false;
        decodeUtf8(&ok);
        if (!ok)
            return failed(QStringLiteral("the file starts with the UTF-8 mark but is not UTF-8 text"));
    } else {
        bool ok = false;
        decodeUtf8(&ok);
        if (!ok) {
            encoding = Encoding::Windows1252;
            text = CodePage::windows1252().decode(data.data(), data.size());
        }
    }

    Document doc;
    doc.format.encoding = encoding;
    doc.format.delimiter = options.delimiter ? *options.delimiter : detectDelimiter(text);
    const QChar delimiter = doc.format.delimiter;

    const qsizetype n = text.size();
    const QChar* s = text.constData();
    int line = 1;
    qsizetype i = 0;
    while (i < n) {
        // Blank lines are skipped only on request; otherwise a blank line becomes a record with
        // one empty cell.
        if (options.skipEmptyLines && (s[i] == QLatin1Char('\r') || s[i] == QLatin1Char('\n'))) {
            if (s[i] == QLatin1Char('\r') && i + 1 < n && s[i + 1] == QLatin1Char('\n'))
                ++i;
            ++i;
            ++line;
            continue;
        }
        Record record;
        record.line = line;
        // Reserves room for as many cells as the first record had, or 8 for the first record.
        record.cells.reserve(doc.records.empty() ? 8 : doc.records.front().cells.size());
        QString cell;
        bool endOfRecord = false;
        while (!endOfRecord) {
            cell.clear();
            if (i < n && s[i] == QLatin1Char('"')) {
                // The error names the line where the quote opened, because line may already have
                // moved past newlines inside the cell.
                const int startLine = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = s[i];
                    if (c == QLatin1Char('"')) {
                        if (i + 1 < n && s[i + 1] == QLatin1Char('"')) {
                            cell.append(c);
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    // A newline inside quotes moves line on, with CR LF counted once at its LF, so
                    // the next record gets the right line number.
                    if (c == QLatin1Char('\n') ||
                        (c == QLatin1Char('\r') && (i + 1 >= n || s[i + 1] != QLatin1Char('\n'))))
                        ++line;
                    cell.append(c);
                    ++i;
                }
                if (!closed)
                    return failed(QStringLiteral("line %1: a quoted cell is not closed").arg(startLine));
                // Anything between the closing quote and the delimiter is kept as written.
                while (i < n && s[i] != delimiter && s[i] != QLatin1Char('\r') && s[i] != QLatin1Char('\n'))
                    cell.append(s[i++]);
            } else {
                const qsizetype start = i;
                while (i < n && s[i] != delimiter && s[i] != QLatin1Char('\r') && s[i] != QLatin1Char('\n'))
                    ++i;
                cell = QString(s + start, i - start);
            }
            record.cells.append(cell);
            // A delimiter at the very end adds one more empty cell: "a," gives the cells "a" and
            // "".
            if (i >= n) {
                endOfRecord = true;
            } else if (s[i] == delimiter) {
                ++i;
            } else {
                // CR LF, LF or a lone CR ends the record.
                if (s[i] == QLatin1Char('\r') && i + 1 < n && s[i + 1] == QLatin1Char('\n'))
                    ++i;
                // A final line ending followed by end of text adds no empty record, because the
                // outer loop stops there.
                ++i;
                ++line;
                endOfRecord = true;
            }
        }
        doc.records.push_back(std::move(record));
    }
    *out = std::move(doc);
    return true;
}

} // namespace zt::Csv
