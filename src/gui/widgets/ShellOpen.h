#pragma once

#include <QString>

namespace zt {

enum class ShowMode { Normal, Maximised };

// Asks the desktop to open a document with its default action: file is resolved against
// folder (a native path) unless it is absolute. parameters and the window state are hints
// the desktop may not support. False when the desktop could not start a program for it.
bool shellOpenFile(const QString& file, const QString& parameters, const QString& folder, ShowMode mode);

class UserMessages;

// Opens a page in the web browser as shellOpenFile does; when no browser can be started, says so and names the
// file to open by hand.
bool openInBrowser(const QString& file, const QString& folder, ShowMode mode, UserMessages& messages);

} // namespace zt
