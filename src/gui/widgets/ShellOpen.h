#pragma once

#include <QString>

namespace zt {

enum class ShowMode { Normal, Maximised };

// Asks the desktop to open a document with its default action: file is resolved against
// folder (a native path) unless it is absolute. parameters and the window state are hints
// the desktop may not support; the result is not examined, as the callers expect.
void shellOpenFile(const QString& file, const QString& parameters, const QString& folder, ShowMode mode);

} // namespace zt
