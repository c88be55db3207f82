#include "gui/widgets/ShellOpen.h"

#include "core/base/UserMessages.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace zt {

namespace {

QString fullPath(const QString& file, const QString& folder)
{
    return QDir::cleanPath(QDir::isAbsolutePath(file) ? file : QDir(folder).filePath(file));
}

} // namespace

bool shellOpenFile(const QString& file, const QString& parameters, const QString& folder, ShowMode mode)
{
    // The desktop's open-document call takes neither arguments nor a window state.
    Q_UNUSED(parameters);
    Q_UNUSED(mode);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fullPath(file, folder)));
}

bool openInBrowser(const QString& file, const QString& folder, ShowMode mode, UserMessages& messages)
{
    if (shellOpenFile(file, QString(), folder, mode))
        return true;
    messages.error(QStringLiteral("The web browser could not be started. Open this file in a web browser by "
                                  "hand:\n\n%1")
                       .arg(QDir::toNativeSeparators(fullPath(file, folder))));
    return false;
}

} // namespace zt
