#pragma once

#include <QByteArray>
#include <QStringList>

namespace zt::cli {

// dump [--fields] FILE: the table as CSV on stdout (RFC 4180 quoting, UTF-8, LF line ends).
int dump(const QStringList& args);

// One CSV line (without its line end) from the given cells.
QByteArray csvLine(const QStringList& cells);

} // namespace zt::cli
