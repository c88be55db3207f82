// The shop generation window as the holder of every setting: one control per key of the catalogue, creation,
// Save and Open through their dialogs, and information files from elsewhere.
#include "ShopWindowFixture.h"

#include "core/base/IniFile.h"
#include "core/pricelist/ListSchema.h"
#include "core/settings/ShopSettingKeys.h"
#include "gui/shop/ColourDisplay.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTextEdit>

using namespace zt;
using zt::test::child;
using zt::test::ShopWindowTest;
using zt::test::whenModal;

namespace {

const SettingDef& def(int entry)
{
    // The entry number indexes the setting catalogue directly.
    return ShopSettingKeys::entries()[size_t(entry)];
}

// A value for each setting that differs from its default and from every other setting's value.
SettingControls::Value distinctValue(int entry)
{
    const SettingDef& d = def(entry);
    SettingControls::Value v;
    switch (d.kind) {
    case SettingKind::Text:
        // Display columns 1 to 5 get the defaults in reverse: column 1 takes the default text of
        // the entry at position 4 of the display order list, and column 5 that of position 0.
        if (d.role == SettingDef::Role::DisplayOrder) {
            v.text =
                ShopSettingKeys::entries()[size_t(ShopSettingKeys::displayOrderEntries()[size_t(5 - d.displayColumn)])]
                    .defaultText; // the columns reversed
        } else if (d.maxLength > 0) {
            // Length-limited boxes get a short number. For example, entry 42 gives "42.25".
            v.text = QString::number(entry % 100) + QStringLiteral(".25");
        } else {
            // Other text gets the key and the entry number. For example, key PTitle at entry 3
            // gives "PTitle value 3".
            v.text = QStringLiteral("%1 value %2").arg(d.key).arg(entry);
        }
        break;
    case SettingKind::Colour:
        // One system colour among them: it is stored as a negative number.
        v.number = entry % 97 == 0 ? qint64(0x8000000Fu) : qint64((quint32(entry) * 2654435761u) & 0xFFFFFFu);
        break;
    // The next item after the default, wrapping round. For example, default 2 of 3 items gives 0.
    case SettingKind::Index: v.number = (d.defaultNumber + 1) % d.indexItems.size(); break;
    case SettingKind::Flag: v.number = d.defaultNumber ? 0 : 1; break;
    case SettingKind::Lines:
        // The empty middle line checks that blank lines survive a save and an open.
        v.lines = {QStringLiteral("first line of %1").arg(d.section), QString(), QStringLiteral("third %1").arg(entry)};
        break;
    }
    return v;
}

// Sets a value through the control that holds it, as a user would; colours through the window's colour store (the
// dialogs that choose them have tests of their own).
void setThroughControl(ShopGenerationWindow& window, int entry, const SettingControls::Value& v)
{
    const SettingDef& d = def(entry);
    // The test stops here with the setting's name if the entry has no control.
    QWidget* control = window.controls().control(entry);
    ASSERT_NE(control, nullptr) << d.name().toStdString();
    // All five display-order entries share one list. Each one writes its own row, displayColumn -
    // 1.
    if (d.role == SettingDef::Role::DisplayOrder) {
        static_cast<QListWidget*>(control)->item(d.displayColumn - 1)->setText(v.text);
        return;
    }
    switch (d.kind) {
    case SettingKind::Text: static_cast<QLineEdit*>(control)->setText(v.text); break;
    // Colours go through the window's colour store.
    case SettingKind::Colour: window.controls().setColour(entry, quint32(v.number)); break;
    case SettingKind::Index:
        // A radio-group setting clicks the button whose id is the value; otherwise the value is a
        // combo index.
        if (QButtonGroup* group = window.controls().group(entry))
            group->button(int(v.number))->click();
        else
            static_cast<QComboBox*>(control)->setCurrentIndex(int(v.number));
        break;
    case SettingKind::Flag: static_cast<QCheckBox*>(control)->setChecked(v.number != 0); break;
    case SettingKind::Lines: static_cast<QPlainTextEdit*>(control)->setPlainText(v.lines.join(u'\n')); break;
    }
}

// Chooses a file in the next file dialog (or cancels it when path is empty).
void answerFileDialog(const QString& path)
{
    // Registers an answer for the next modal dialog. It must be called before the call that opens
    // the dialog.
    whenModal([path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << "not a file dialog: " << modal->metaObject()->className();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

} // namespace

TEST_F(ShopWindowTest, EverySettingHasOneControlAndTheNamedControlsAreThere)
{
    auto window = newWindow();
    QSet<QWidget*> holders;
    // Version entries must have no control. Every other entry must have one, and a control that is
    // not a colour or display-order holder may belong to only one entry.
    for (size_t i = 0; i < ShopSettingKeys::entries().size(); ++i) {
        const SettingDef& d = def(int(i));
        if (d.role == SettingDef::Role::Version) {
            EXPECT_FALSE(window->controls().isBound(int(i)));
            continue;
        }
        QWidget* control = window->controls().control(int(i));
        ASSERT_NE(control, nullptr) << d.name().toStdString();
        // A value control holds one setting; a caption box holds its text and its colours; the list, five.
        if (d.kind != SettingKind::Colour && d.role != SettingDef::Role::DisplayOrder) {
            EXPECT_FALSE(holders.contains(control)) << d.name().toStdString();
            holders.insert(control);
        }
    }
    // Controls the rules and the other windows refer to by name, and the kind each has.
    const struct {
        const char* name;
        const char* className;
    } named[] = {
        {"pages", "QTabWidget"},
        {"txtShopPTitle", "QLineEdit"},
        {"txtShopCompany", "QLineEdit"},
        {"memShopAbout", "QPlainTextEdit"},
        {"memShopPostal", "QPlainTextEdit"},
        {"txtShopRDir", "QLineEdit"},
        {"txtShopBGImage", "QLineEdit"},
        {"txtShopHtml6", "QLineEdit"},
        {"txtShopBGCol", "zt::ColourBox"},
        {"txtNavNBGImage", "QLineEdit"},
        {"txtNavRAVLnkCol", "zt::ColourBox"},
        {"txtSpecPic", "QLineEdit"},
        {"txtSpecNBGCol", "zt::ColourBox"},
        {"memSpecNAbout", "QPlainTextEdit"},
        {"memSpecRAbout", "QPlainTextEdit"},
        {"txtSpecRHtml2", "QLineEdit"},
        {"txtCOutNOIHead", "QLineEdit"},
        {"memCOutNOInfo", "QPlainTextEdit"},
        {"memCOutROInfo", "QPlainTextEdit"},
        {"txtCOutNPDCol", "zt::ColourBox"},
        {"txtCOutRHtml4", "QLineEdit"},
        {"txtCOrdNPDCaps", "QLineEdit"},
        {"memCOrdNSendMsg", "QPlainTextEdit"},
        {"memCRtnRCompMsg", "QPlainTextEdit"},
        {"txtCRtnRBGImage", "QLineEdit"},
        {"cboCGIScriptName", "QComboBox"},
        {"cboCGIOpenMail", "QComboBox"},
        {"lblCGIOpenMail", "QLabel"},
        {"txtCGIScriptPath", "QLineEdit"},
        {"txtCGIPerl", "QLineEdit"},
        {"txtCGISendMail", "QLineEdit"},
        {"txtCGIEmail", "QLineEdit"},
        {"txtCGIUserName", "QLineEdit"},
        {"txtCGIResponseURL", "QLineEdit"},
        {"txtCGIPathToOrderFile", "QLineEdit"},
        {"chkOtherShowEx", "QCheckBox"},
        {"chkOtherRCreate", "QCheckBox"},
        {"txtOtherSHRate", "QLineEdit"},
        {"lstOtherDispOrder", "QListWidget"},
        {"cboAltCatDisplayType", "QComboBox"},
        {"radNavFrameStyle", "QButtonGroup"},
        {"spdNavPaste", "QPushButton"},
        {"spdNavAccept", "QPushButton"},
        {"spdNavCancel", "QPushButton"},
        {"spdCOutPaste", "QPushButton"},
        {"spdCOutAccept", "QPushButton"},
        {"spdCOutCancel", "QPushButton"},
        {"chkNNav1", "QCheckBox"},
        {"chkRNav19", "QCheckBox"},
        {"chkNCOut1", "QCheckBox"},
        {"chkRCOut19", "QCheckBox"},
        {"cmdGenerate", "QPushButton"},
        {"cmdCancel", "QPushButton"},
        {"cmdSave", "QPushButton"},
        {"cmdOpen", "QPushButton"},
        {"btnHelp", "QPushButton"},
        {"richShop", "QTextEdit"},
        {"richRtnR", "QTextEdit"},
        {"grdNPDet", "QTableView"},
        {"grdRDMeth", "QTableView"},
    };
    for (const auto& n : named) {
        // One name may be held by several objects, so the check passes if any of them inherits the
        // class named. Namespaced classes are matched by their qualified name.
        const QList<QObject*> found = window->findChildren<QObject*>(QString::fromLatin1(n.name));
        ASSERT_FALSE(found.isEmpty()) << n.name;
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](QObject* o) { return o->inherits(n.className); }))
            << n.name << " is not a " << n.className;
    }
    // The nine pages in order.
    const QStringList pages = {"Shop File",      "Navigation Frame",     "Category Frames",
                               "Checkout Frame", "Complete Order Frame", "Cgi Script Setup",
                               "Other Details",  "Alternative Settings", "Publish"};
    // The tab count and each tab's text must match the list above, in order.
    ASSERT_EQ(window->pages()->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(window->pages()->tabText(i), pages.at(i));
    // 57 colour slots, each with its button; 11 previews.
    for (int slot = 1; slot <= ShopColours::kSlotCount; ++slot) {
        EXPECT_NE(window->slotBox(slot), nullptr) << slot;
        EXPECT_NE(window->slotButton(slot), nullptr) << slot;
    }
    for (int set = 0; set < ShopColours::kSetCount; ++set)
        EXPECT_NE(window->preview(set), nullptr) << set;
}

TEST_F(ShopWindowTest, CreationLoadsTheListDefaultsSetsTheCaptionAndFillsTheHelpPanes)
{
    // Saved as the list's Default.If2 before the window exists, so creating the window must load
    // it.
    ShopSettings defaults;
    defaults.setText(u"Shop/PTitle", QStringLiteral("From Default.If2"));
    defaults.setIndex(u"CAlternative/NavFrameStyle", 4);
    ASSERT_TRUE(defaults.save(listFile(QStringLiteral("Default.If2")), nullptr));

    auto window = newWindow();
    // The caption names the loaded file. The [*] placeholder shows no mark because loading leaves
    // the window unmodified.
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Default.If2[*] - Shop - Zantrove 2001 v2.0 - HTML PriceList Generation"));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(child<QLineEdit>(window.get(), QStringLiteral("txtShopPTitle"))->text(),
              QStringLiteral("From Default.If2"));
    EXPECT_EQ(window->controls().group(ShopSettingKeys::find(u"NavFrameStyle"))->checkedId(), 4);
    const auto* script = child<QTextEdit>(window.get(), QStringLiteral("memCGIHelp"));
    const auto* other = child<QTextEdit>(window.get(), QStringLiteral("memOtherHelp"));
    ASSERT_TRUE(script && other);
    // Both help panes must be filled with real text, and with different text.
    EXPECT_FALSE(script->toPlainText().isEmpty());
    EXPECT_NE(script->toPlainText(), QStringLiteral("No Help Topic Available"));
    EXPECT_NE(other->toPlainText(), QStringLiteral("No Help Topic Available"));
    EXPECT_NE(script->toPlainText(), other->toPlainText());
    EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();

    // The picture and insert dialogs start in the list's folders when the window shows.
    window->show();
    // The dialogs' folders are set when the window shows. Paths are compared in canonical form, so
    // that two spellings of the same folder match.
    EXPECT_EQ(QDir(window->imageDialog()->directory()).canonicalPath(),
              QDir(listFile(QStringLiteral("image files"))).canonicalPath());
    EXPECT_EQ(QDir(window->insertDialog()->directory()).canonicalPath(),
              QDir(listFile(QStringLiteral("html inserts"))).canonicalPath());
    window->hide();
}

TEST_F(ShopWindowTest, WithoutADefaultFileEveryControlShowsItsSettingsDefault)
{
    // The fixture's Default.If2 must exist to be removed. With it gone, every bound control must
    // hold its catalogue default, and a Lines setting must be empty.
    ASSERT_TRUE(QFile::remove(listFile(QStringLiteral("Default.If2"))));
    auto window = newWindow();
    const ShopSettings defaults;
    const auto& entries = ShopSettingKeys::entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const SettingDef& d = entries[i];
        if (!window->controls().isBound(int(i)))
            continue;
        SCOPED_TRACE(d.name().toStdString());
        const SettingControls::Value v = window->controls().value(int(i));
        switch (d.kind) {
        case SettingKind::Text: EXPECT_EQ(v.text, d.defaultText); break;
        case SettingKind::Lines: EXPECT_TRUE(v.lines.isEmpty()); break;
        default: EXPECT_EQ(v.number, d.defaultNumber); break;
        }
    }
    // The max-cart default shows as the combo text 15.
    EXPECT_EQ(child<QComboBox>(window.get(), QStringLiteral("cboNavNMaxCart"))->currentText(), QStringLiteral("15"));
    EXPECT_EQ(child<QLineEdit>(window.get(), QStringLiteral("txtShopRDir"))->text(), QStringLiteral("tradeacc"));
}

TEST_F(ShopWindowTest, EverySettingSetInTheWindowComesBackAfterSaveAndOpenInANewWindow)
{
    auto window = newWindow();
    const auto& entries = ShopSettingKeys::entries();
    // Every bound setting gets its own non-default value through its control, so a swapped or
    // dropped setting shows up after the round trip.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (window->controls().isBound(int(i)))
            setThroughControl(*window, int(i), distinctValue(int(i)));
    }
    const QString path = dir.file(QStringLiteral("Everything.If2"));
    answerFileDialog(path);
    window->saveSettingsAs();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();

    // A new window loads Default.If2 first; the saved file is then opened over it, and the file's
    // raw text is also read back.
    auto reopened = newWindow();
    answerFileDialog(path);
    reopened->openSettings();
    EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();
    IniFile file;
    ASSERT_TRUE(file.load(path));
    for (size_t i = 0; i < entries.size(); ++i) {
        const SettingDef& d = entries[i];
        SCOPED_TRACE(d.name().toStdString());
        if (d.role == SettingDef::Role::Version) {
            // The version is not bound to any control, but the save still writes v2.0.
            EXPECT_EQ(file.readString(d.section, d.key), QStringLiteral("v2.0"));
            continue;
        }
        const SettingControls::Value want = distinctValue(int(i));
        const SettingControls::Value got = reopened->controls().value(int(i));
        // Checkout inserts are written to the file, but opening a file leaves them as the new
        // window had them, which here is empty.
        if (d.role == SettingDef::Role::CheckoutInsert) {
            // Saved, but opening a file leaves the checkout inserts as the window had them.
            EXPECT_EQ(file.readString(d.section, d.key), want.text);
            EXPECT_EQ(got.text, QString());
            continue;
        }
        switch (d.kind) {
        case SettingKind::Text: EXPECT_EQ(got.text, want.text); break;
        case SettingKind::Lines: EXPECT_EQ(got.lines, want.lines); break;
        default: EXPECT_EQ(got.number, want.number); break;
        }
    }
    // The order script choice is stored as its index number.
    EXPECT_EQ(file.readString(u"CGI", u"ScriptName"),
              QString::number(distinctValue(ShopSettingKeys::find(u"ScriptName")).number));
}

TEST_F(ShopWindowTest, CancellingSaveSaysSoAndCancellingOpenChangesNothing)
{
    auto window = newWindow();
    auto* title = child<QLineEdit>(window.get(), QStringLiteral("txtShopPTitle"));
    title->setText(QStringLiteral("Unsaved"));
    // A cancelled Save dialog gives this one message.
    answerFileDialog(QString());
    window->saveSettingsAs();
    EXPECT_EQ(messages.log, QStringList{QStringLiteral("message: Info Has Not Been Saved")});
    messages.log.clear();
    questions.answers = {ThreeWayQuestion::Answer::No}; // the changes are not saved first
    answerFileDialog(QString());
    // The edited title makes the window ask its three-way question before opening. No skips
    // saving, the file dialog is then cancelled, and the title must be unchanged.
    window->openSettings();
    ASSERT_EQ(messages.log.size(), 1);
    EXPECT_TRUE(messages.log.first().startsWith(QStringLiteral("question3: ")));
    EXPECT_EQ(title->text(), QStringLiteral("Unsaved"));
}

TEST_F(ShopWindowTest, SaveDialogStartsInTheListFolderAndAddsTheExtension)
{
    auto window = newWindow();
    QString startFolder;
    QString filter;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        startFolder = dialog->directory().canonicalPath();
        filter = dialog->selectedNameFilter();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save Information File"));
        // A bare name with no extension is chosen in the list folder. The save must add .IF2, in
        // that case, and use the If2 filter.
        dialog->selectFile(QDir(listFile(QString())).filePath(QStringLiteral("Summer")));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    window->saveSettingsAs();
    EXPECT_EQ(startFolder, QDir(listFile(QString())).canonicalPath());
    EXPECT_EQ(filter, QStringLiteral("Price List Info File (*.If2)"));
    EXPECT_TRUE(QFileInfo::exists(listFile(QStringLiteral("Summer.IF2"))));
}

TEST_F(ShopWindowTest, AFileFromElsewhereOpensWithDefaultsAndSavingKeepsWhatThisProgramDoesNotUse)
{
    const QString path = dir.file(QStringLiteral("Foreign.If2"));
    const QByteArray longValue(5000, 'x');
    // A file with a leading comment, a foreign section, an unknown key, out-of-range and
    // non-numeric values, an over-long value, an empty value and a gap in the numbered lines.
    zt::test::writeFile(path, "; written by another tool\r\n"
                              "[Vendor Extras]\r\nColour Scheme=Ocean\r\n"
                              "[Shop]\r\nPTitle=  Foreign Shop  \r\nFile=7\r\nLogoPos=two\r\nReqPW=yes\r\n"
                              "BGCol=12abc\r\nUnknownKey=kept\r\nMetaDesc=" +
                                  longValue +
                                  "\r\n"
                                  "[CAlternative]\r\nNavFrameStyle=99\r\n"
                                  "[Frame]\r\nNHeight=\r\n"
                                  "[Shop About]\r\nL0=one\r\nL2=after a gap\r\n");
    auto window = newWindow();
    answerFileDialog(path);
    window->openSettings();
    EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();
    const ShopSettings s = window->settings();
    // Trace: the title comes back trimmed; File=7, outside the list, leaves no item chosen (-1);
    // LogoPos=two and ReqPW=yes take their defaults; BGCol=12abc reads as 16777215; the 5000
    // characters are cut to 2047; NavFrameStyle=99 comes back as 5.
    EXPECT_EQ(s.text(u"Shop/PTitle"), QStringLiteral("Foreign Shop"));
    EXPECT_EQ(s.index(u"Shop/File"), -1); // outside the list: nothing chosen
    EXPECT_EQ(child<QComboBox>(window.get(), QStringLiteral("cboShopFile"))->currentIndex(), -1);
    EXPECT_EQ(s.index(u"Shop/LogoPos"), 1); // not a number: the default
    EXPECT_EQ(window->controls().group(ShopSettingKeys::find(u"Shop/LogoPos"))->checkedId(), 1);
    EXPECT_TRUE(s.flag(u"Shop/ReqPW")); // not a number: the default
    EXPECT_EQ(s.colour(u"Shop/BGCol"), 16777215u);
    EXPECT_EQ(s.text(u"Shop/MetaDesc").size(), 2047); // read as far as the INI layer reads
    EXPECT_EQ(s.index(u"CAlternative/NavFrameStyle"), 5);
    EXPECT_EQ(s.text(u"Frame/NHeight"), QString());            // present but empty stays empty
    EXPECT_EQ(s.text(u"Frame/RHeight"), QStringLiteral("20")); // missing: the default
    // L1 is missing, so only L0 is read and L2 is dropped.
    EXPECT_EQ(s.lines(u"Shop About"), QStringList{QStringLiteral("one")});

    // Writing over the same file must keep the foreign section, the unknown key and the leading
    // comment. The unchosen File is written as -1.
    ASSERT_TRUE(window->saveInfoFile(path)); // over the file: the save dialog would ask first
    IniFile saved;
    ASSERT_TRUE(saved.load(path));
    EXPECT_EQ(saved.readString(u"Vendor Extras", u"Colour Scheme"), QStringLiteral("Ocean"));
    EXPECT_EQ(saved.readString(u"Shop", u"UnknownKey"), QStringLiteral("kept"));
    EXPECT_TRUE(zt::test::readFile(path).startsWith("; written by another tool"));
    EXPECT_EQ(saved.readString(u"Shop", u"PTitle"), QStringLiteral("Foreign Shop"));
    EXPECT_EQ(saved.readString(u"Shop", u"File"), QStringLiteral("-1"));
}

TEST_F(ShopWindowTest, AFileThatCannotBeReadOrWrittenIsReportedAndTheWindowKeepsItsValues)
{
    auto window = newWindow();
    auto* title = child<QLineEdit>(window.get(), QStringLiteral("txtShopPTitle"));
    title->setText(QStringLiteral("Kept"));
    // A folder cannot be read as a file. Loading it must fail with one error and leave the edited
    // title in place.
    EXPECT_FALSE(window->loadInfoFile(dir.path())); // a folder
    ASSERT_EQ(messages.log.size(), 1);
    EXPECT_TRUE(messages.log.first().startsWith(QStringLiteral("error: ")));
    EXPECT_EQ(title->text(), QStringLiteral("Kept"));
    messages.log.clear();
    // Saving into a folder that does not exist must fail with one error.
    EXPECT_FALSE(window->saveInfoFile(dir.file(QStringLiteral("no such folder/x.If2"))));
    ASSERT_EQ(messages.log.size(), 1);
    EXPECT_TRUE(messages.log.first().startsWith(QStringLiteral("error: ")));
}
