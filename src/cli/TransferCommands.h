#pragma once

#include <QStringList>

namespace zt::cli {

// export-products and import-products: a list's products to and from a spreadsheet file.
bool isTransferCommand(const QString& command);
int runTransferCommand(const QString& programDir, const QString& command, const QStringList& args);

} // namespace zt::cli
