/*
 * Tests CategoryEditor and OptionSetEditor on their own, without the catalogue window. Each test
 * puts a table row into edit or append state, as the window does, then builds the editor on the
 * store so that it works on that row. It types and clicks, then checks the recorded messages, the
 * dialog's result and visibility, and the row's fields. At the end the row is cancelled, so no
 * case leaves changes for the next one.
 */
#include "CatalogueUiSupport.h"

#include "gui/catalogue/CategoryEditor.h"
#include "gui/catalogue/OptionSetEditor.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest/QTest>

namespace zt::test {
namespace {

using CategoryEditorsTest = OpenList;

// The category editor on a row put into the state the catalogue window gives it.
TEST_F(CategoryEditorsTest, CategoryNamesMustBeGivenAndUnique)
{
    // Cases include a row's own name, another row's name with blanks around it, a blank name, and
    // a new name for both new and existing rows.
    const struct {
        int row; // -1: a new row
        const char* name;
        const char* refusal; // nullptr: asks "Update Changes?" and accepts
    } cases[] = {
        {1, "Accessories", nullptr},                // its own name
        {1, "Knitwear", "Category Already Exists"}, // another's name
        {1, "  Knitwear  ", "Category Already Exists"},
        {-1, "Knitwear", "Category Already Exists"}, // Knitwear has CATID 0, as a new row binds
        {-1, "   ", "Category Must have a Name"},
        {-1, "Candles", nullptr},
    };
    for (const auto& c : cases) {
        // Failures inside the loop are labelled with the case's name.
        SCOPED_TRACE(c.name);
        Table& cats = categories();
        // A new row is appended and an existing one moved to and put in edit; the editor is built
        // after this so it binds to that row.
        ASSERT_TRUE(c.row < 0 ? cats.append() : (cats.moveTo(c.row) && cats.edit()));
        CategoryEditor editor(*data, messages);
        // Selecting everything first makes the typed name replace the row's current name instead
        // of adding to it.
        editor.nameBox()->selectAll();
        QTest::keyClicks(editor.nameBox(), QLatin1String(c.name));
        messages.log.clear();
        // The yes answers "Update Changes?" in the accepting cases; the refusing cases never ask
        // it.
        messages.answers = {true};
        // Shown before the click, so isVisible tells whether a refusal kept the editor open.
        editor.show();
        editor.acceptButton()->click();
        if (c.refusal) {
            EXPECT_EQ(messages.log, QStringList{QStringLiteral("error: ") + QLatin1String(c.refusal)});
            EXPECT_TRUE(editor.isVisible());
        } else {
            EXPECT_EQ(messages.log, QStringList{QStringLiteral("question: Update Changes?")});
            EXPECT_EQ(editor.result(), QDialog::Accepted);
        }
        // The name is in the row as typed (the field does not keep trailing blanks).
        QString typed = QString::fromLatin1(c.name);
        // For example, "  Knitwear  " is expected as "  Knitwear" with its leading blanks kept,
        // and "   " as an empty name.
        while (typed.endsWith(QLatin1Char(' ')))
            typed.chop(1);
        EXPECT_EQ(cats.text(u"CATEGORY"), typed);
        // Cancelled so the next case starts from the table as it was.
        cats.cancel();
    }
}

TEST_F(CategoryEditorsTest, CategoryCancelAsksAndPickersStoreBareNames)
{
    // The file sits outside the list's folders, so the row getting only "top.htm" shows that the
    // directory part is dropped.
    TempFolder elsewhere;
    writeFile(elsewhere.file(QStringLiteral("top.htm")), "<p>");
    Table& cats = categories();
    ASSERT_TRUE(cats.moveTo(0) && cats.edit());
    CategoryEditor editor(*data, messages);
    editor.show();
    // Without a close button, the editor can only be left through Cancel or Escape, and both of
    // these ask first.
    EXPECT_FALSE(editor.windowFlags() & Qt::WindowCloseButtonHint);
    // Armed before the click below, which opens the file dialog as a modal.
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Html Insert File to Use"));
        dialog->selectFile(elsewhere.file(QStringLiteral("top.htm")));
        static_cast<QDialog*>(dialog)->accept();
    });
    // The picker writes the bare name both to the box and to the RHTML1 field of the row.
    editor.findChild<QPushButton*>(QStringLiteral("spdRHtml1"))->click();
    EXPECT_EQ(editor.resellerInsert1Box()->text(), QStringLiteral("top.htm"));
    EXPECT_EQ(cats.text(u"RHTML1"), QStringLiteral("top.htm"));
    // A name longer than the field is refused with a message and the row keeps its value.
    const QString longName = QString(41, QLatin1Char('n')) + QStringLiteral(".gif");
    writeFile(elsewhere.file(longName), "GIF89a");
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(elsewhere.file(longName));
        static_cast<QDialog*>(dialog)->accept();
    });
    editor.findChild<QPushButton*>(QStringLiteral("spdCatPic"))->click();
    EXPECT_EQ(messages.last(), QStringLiteral("error: Picture can hold at most 40 characters; this text has 45."));
    EXPECT_EQ(cats.text(u"PICFILE"), QString());
    EXPECT_EQ(editor.pictureBox()->text(), QString());

    // A no to the discard question keeps the editor open with the row unchanged.
    messages.answers = {false};
    editor.cancelButton()->click();
    EXPECT_TRUE(editor.isVisible());
    messages.answers = {true};
    // Escape asks the same question; this time the yes closes the editor as rejected.
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(messages.log.count(QStringLiteral("question [Discard Changes]: Really Cancel Changes?")), 2);
    cats.cancel();
}

TEST_F(CategoryEditorsTest, OptionSetTitleMustNotBeBlankAndClosingAsks)
{
    Table& sets = optionSets();
    // A new row, as the window prepares one for Add.
    ASSERT_TRUE(sets.append());
    OptionSetEditor editor(*data, messages);
    editor.show();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Maintain Selectable Option Sets"));
    EXPECT_FALSE(editor.helpPane()->toPlainText().isEmpty());
    EXPECT_EQ(editor.optionsBox()->lineWrapMode(), QPlainTextEdit::NoWrap);
    // A title of only blanks counts as blank.
    QTest::keyClicks(editor.titleBox(), QStringLiteral("  "));
    editor.updateButton()->click();
    EXPECT_EQ(messages.log, QStringList{QStringLiteral("error: Error - Display Title cannot be Blank!")});

    // Closing the window also asks, and the no keeps it open.
    messages.answers = {false};
    editor.close();
    EXPECT_TRUE(editor.isVisible());

    editor.titleBox()->selectAll();
    QTest::keyClicks(editor.titleBox(), QStringLiteral("Colour")); // a title another set has
    editor.optionsBox()->setPlainText(QStringLiteral("Red\nBlue"));
    messages.log.clear();
    editor.updateButton()->click(); // no question
    EXPECT_TRUE(messages.log.isEmpty());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // The title and the option lines are written to the row as given; cancel then discards the
    // row.
    EXPECT_EQ(sets.text(u"DISPTITLE"), QStringLiteral("Colour"));
    EXPECT_EQ(sets.text(u"OPTIONS"), QStringLiteral("Red\nBlue"));
    sets.cancel();
}

} // namespace
} // namespace zt::test
