#pragma once

#include <QStringList>

namespace zt::cli {

// generate LIST [--info FILE] [--locale NAME] [--option-method 1|2]: opens the list as the manager does, loads the
// shop settings (FILE, or else the list's "Default.If2"), generates the shop into the list's "Upload Files", then
// closes and packs the list. Messages of the run go to stderr as lines, the finished message to stdout.
// Exit status 0 after a complete run, 1 when it ended on an error.
bool isGenerateCommand(const QString& command);
int runGenerateCommand(const QString& programDir, const QStringList& args);

} // namespace zt::cli
