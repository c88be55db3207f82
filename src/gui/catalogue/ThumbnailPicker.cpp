#include "gui/catalogue/ThumbnailPicker.h"

#include "core/pricelist/Paths.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace zt {

namespace {

// A list folder's sub-folder, or the list folder itself when the sub-folder is missing
// (a list copied by hand may lack it), or the program folder as a last resort.
QString startFolder(const Paths& paths, const QString& currentListDir, const QString& sub)
{
    const QString wanted = paths.native(currentListDir + sub);
    if (QFileInfo(wanted).isDir())
        return wanted;
    const QString list = paths.native(currentListDir);
    if (!currentListDir.isEmpty() && QFileInfo(list).isDir())
        return list;
    return paths.programDir();
}

} // namespace

QString pickBareFileName(const QString& title, const QStringList& filters, const QString& startDir, QWidget* parent)
{
    QFileDialog dialog(parent, title, startDir);
    dialog.setObjectName(QStringLiteral("pickFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return QString();
    return QFileInfo(files.first()).fileName();
}

QString pickThumbnail(const Paths& paths, const QString& currentListDir, QWidget* parent)
{
    // Qt's filter form of "Gif's & Jpegs (*.gif, *.jpg, *.jpeg)|*.gif;*.jpg;*.jpeg"; the
    // patterns match without regard to letter case.
    return pickBareFileName(QStringLiteral("Image File to Use"), {QStringLiteral("Gif's & Jpegs (*.gif *.jpg *.jpeg)")},
                            startFolder(paths, currentListDir, RelPath::ImageDir), parent);
}

QString pickInsertFile(const Paths& paths, const QString& currentListDir, QWidget* parent)
{
    return pickBareFileName(QStringLiteral("Html Insert File to Use"),
                            {QStringLiteral("Html Files (*.htm *.html)"), QStringLiteral("Text Files (*.txt)"),
                             QStringLiteral("All Files (*)")},
                            startFolder(paths, currentListDir, RelPath::InsertDir), parent);
}

} // namespace zt
