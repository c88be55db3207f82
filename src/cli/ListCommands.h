#pragma once

#include <QStringList>

namespace zt::cli {

// lists, new, prices and backup: the commands that work on the program folder's price lists.
bool isListCommand(const QString& command);
int runListCommand(const QString& programDir, const QString& command, const QStringList& args);

}  // namespace zt::cli
