#pragma once

#include <QString>

class QObject;

namespace zt {

class UserMessages;

// Opens a page in the web browser through the desktop's opener (xdg-open, which starts the user's browser) and
// watches how the opener ends. When it is missing, cannot be started or ends with a failure (status 3: no browser
// is set up), messages.fileError says so and names the file to open by hand. file is resolved against folder (a
// native path) unless it is absolute. The outcome of a started opener comes while the event loop runs, and is said
// only while context (the window that asked, which must not outlive messages) is there; closing that window does
// not stop the opener. False when there is no opener to start.
bool openInBrowser(const QString& file, const QString& folder, UserMessages& messages, QObject* context);

// How many openers started here are still running or not yet reported on: a test waits for them to end.
int openersRunning();

} // namespace zt
