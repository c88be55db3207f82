#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zt {

// Spreadsheet text files: RFC 4180 records (a cell holding the delimiter, a quote, CR or LF
// is quoted, quotes inside doubled), a header row, CR LF line ends when written; read with
// CR LF or LF line ends and line breaks inside quoted cells.
namespace Csv {

enum class Encoding { Utf8, Windows1252 };

struct Format {
    QChar delimiter = QLatin1Char(',');
    Encoding encoding = Encoding::Utf8;
};

QString encodingName(Encoding encoding); // "UTF-8", "Windows-1252"
QString delimiterName(QChar delimiter);  // "comma", "semicolon"

// Builds a file in memory: UTF-8 files start with a byte order mark, so that spreadsheet
// programs take them as UTF-8 without asking.
class Writer {
public:
    explicit Writer(Format format);
    // Appends one record. False, leaving the file as it was, when a cell holds a character
    // Windows-1252 cannot hold; *error then names the cell (numbered from 1) and the character.
    bool addRecord(const QStringList& cells, QString* error);
    const QByteArray& bytes() const { return m_bytes; }
    void reserve(qsizetype size) { m_bytes.reserve(size); }

private:
    Format m_format;
    QByteArray m_bytes;
    QString m_line;
};

struct Record {
    int line = 0; // the line of the file the record starts on, from 1
    QStringList cells;
};

struct Document {
    Format format; // as read: the delimiter and encoding found or given
    std::vector<Record> records;
};

// What the reader is told; anything not given is found from the file: the encoding from a
// byte order mark, else UTF-8 when the bytes are valid UTF-8, else Windows-1252; the
// delimiter from the first line (the one of comma and semicolon that occurs more often
// outside quotes there, comma when neither does).
struct ReadOptions {
    std::optional<QChar> delimiter;
    std::optional<Encoding> encoding;
    // Lines with nothing on them give no record (else each gives a record of one empty cell).
    bool skipEmptyLines = false;
};

// Reads a whole file's bytes. Fails (with *error naming the line) only on text that is not
// in the given encoding and on a quoted cell that never ends.
bool read(const QByteArray& bytes, const ReadOptions& options, Document* out, QString* error);

} // namespace Csv
} // namespace zt
