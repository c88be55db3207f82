#pragma once

#include <QString>

class QWidget;

namespace zt {

// Makes a window come back where the user left it: its size, position and maximised state are stored in the
// user's settings (QSettings, "Zantrove/Zantrove 2001", group "windows/<key>") each time it is hidden, and put
// back the first time it is shown. A stored place that no longer fits any screen (a screen taken away) is left
// aside and the window keeps the size it was built with.
void rememberPlacement(QWidget* window, const QString& key);

} // namespace zt
