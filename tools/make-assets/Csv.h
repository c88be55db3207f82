#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zt::assets {

// One record of a CSV text and the line on which it starts (from 1).
struct CsvRecord {
    int line = 0;
    QStringList cells;
};

// Splits CSV text (RFC 4180: comma separated, fields in double quotes may hold commas,
// line breaks and doubled quotes) into records. Empty lines are skipped. Line breaks
// inside quoted fields are kept as "\n". Returns false with a message naming the line
// when a quoted field is not closed or a quote stands inside an unquoted field.
bool parseCsv(const QString& text, QList<CsvRecord>* records, QString* error);

} // namespace zt::assets
