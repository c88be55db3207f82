/*
 * Checks the two file pickers. Each opens a QFileDialog, answered by whenModal, with its own
 * title, starting in the open list's "image files" or "html inserts" folder. Each returns only the
 * chosen file's name, without its path. A cancelled dialog gives an empty string.
 */
#include "CatalogueUiSupport.h"

#include "gui/catalogue/ThumbnailPicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace zt::test {
namespace {

using ThumbnailPickerTest = OpenList;

TEST_F(ThumbnailPickerTest, StartsInTheListsImageFolderAndReturnsOnlyTheChosenFilesName)
{
    // A file outside the list's folders shows that such a file is accepted and that only its name
    // comes back.
    TempFolder elsewhere;
    writeFile(elsewhere.file(QStringLiteral("Red Jumper.JPG")), "jpeg");
    QString title, startDir;
    QStringList filters;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        startDir = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        dialog->selectFile(elsewhere.file(QStringLiteral("Red Jumper.JPG")));
        static_cast<QDialog*>(dialog)->accept();
    });
    // nullptr gives the dialog no parent window.
    const QString chosen = pickThumbnail(data->paths(), data->currentListDir(), nullptr);
    EXPECT_EQ(chosen, QStringLiteral("Red Jumper.JPG"));
    EXPECT_EQ(title, QStringLiteral("Image File to Use"));
    // Comparing canonical paths makes the check hold even if the temp folder is reached through a
    // symbolic link.
    EXPECT_EQ(QFileInfo(startDir).canonicalFilePath(),
              QFileInfo(data->listPath(QStringLiteral("image files"))).canonicalFilePath());
    EXPECT_EQ(filters, QStringList{QStringLiteral("Gif's & Jpegs (*.gif *.jpg *.jpeg)")});
    // Nothing is copied into the list.
    EXPECT_TRUE(QDir(data->listPath(QStringLiteral("image files"))).entryList(QDir::Files).isEmpty());
}

TEST_F(ThumbnailPickerTest, CancelGivesAnEmptyName)
{
    // Rejecting the dialog is what Cancel does.
    whenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_TRUE(pickThumbnail(data->paths(), data->currentListDir(), nullptr).isEmpty());
}

TEST_F(ThumbnailPickerTest, InsertPickerStartsInTheListsInsertFolder)
{
    // The insert folder needs a file in it for the dialog to select.
    writeFile(data->listPath(QStringLiteral("html inserts/top.htm")), "<p>top</p>");
    QString title, startDir;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        startDir = dialog->directory().absolutePath();
        dialog->selectFile(QDir(startDir).filePath(QStringLiteral("top.htm")));
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(pickInsertFile(data->paths(), data->currentListDir(), nullptr), QStringLiteral("top.htm"));
    EXPECT_EQ(title, QStringLiteral("Html Insert File to Use"));
    EXPECT_EQ(QFileInfo(startDir).canonicalFilePath(),
              QFileInfo(data->listPath(QStringLiteral("html inserts"))).canonicalFilePath());
}

} // namespace
} // namespace zt::test
