#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace zt {

class Paths;

// The image open dialog of the product editor and of the tools that set a product's
// thumbnail: title "Image File to Use", GIF and JPEG files. It starts in the open list's
// "image files" folder; `currentListDir` is that list's folder relative to the program folder
// ("Price Lists\List 1\", PriceListStore::currentListDir()). Returns the chosen file's bare name
// (no folder; the file is not copied anywhere), or an empty text when the user cancels.
QString pickThumbnail(const Paths& paths, const QString& currentListDir, QWidget* parent);

// The insert-file dialog of the category editor: title "Html Insert File to Use", HTML, text
// or all files; starts in the list's "html inserts" folder. Bare name, or empty on cancel.
QString pickInsertFile(const Paths& paths, const QString& currentListDir, QWidget* parent);

// An open-file dialog with this title and name filters (Qt form, "Text (*.txt)") starting in
// startDir; returns the chosen file's name without its folder, or empty when cancelled.
// The dialog is Qt's own (not the desktop's), so it behaves the same everywhere and can be
// driven by tests; its object name is "pickFileDialog".
QString pickBareFileName(const QString& title, const QStringList& filters, const QString& startDir, QWidget* parent);

} // namespace zt
