#include "gui/widgets/ShellOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace zt {

void shellOpenFile(const QString& file, const QString& parameters, const QString& folder, ShowMode mode)
{
    // The desktop's open-document call takes neither arguments nor a window state.
    Q_UNUSED(parameters);
    Q_UNUSED(mode);
    const QString path = QDir::isAbsolutePath(file) ? file : QDir(folder).filePath(file);
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(path)));
}

} // namespace zt
