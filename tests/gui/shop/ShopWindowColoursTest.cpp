// Colours of the shop generation window: colour boxes and their dialog, the previews, the boxes painted in their
// page's background, caption colour menus, the colour set copy dialog and the refresh after loading a file.
#include "ShopWindowFixture.h"

#include "core/settings/ShopSettingKeys.h"
#include "gui/shop/ColourDisplay.h"
#include "gui/shop/ColourSetDialog.h"

#include <QAction>
#include <QButtonGroup>
#include <QColorDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

using namespace zt;
using zt::test::child;
using zt::test::ShopWindowTest;
using zt::test::whenModal;

namespace {

// Chooses a colour in the next colour dialog; records the colour it opened with.
void chooseColour(const QColor& colour, QColor* shownFirst = nullptr)
{
    // Arms a handler for the next modal dialog, so this must be called before the click that opens
    // the dialog. The colour and pointer are captured by value because the handler runs later.
    whenModal([colour, shownFirst](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        // Fails with the dialog's class name if something other than a colour dialog appears.
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        if (shownFirst)
            *shownFirst = dialog->currentColor();
        dialog->setCurrentColor(colour);
        // Accepting after setCurrentColor makes the dialog return the new colour.
        dialog->accept();
    });
}

QColor rgb(quint32 stored)
{
    // Turns a stored colour value into the colour shown on screen.
    return displayColour(stored);
}

// The preview painted from a set: background, then the four runs with their colours and underlines.
void expectPreview(const QTextEdit* preview, const ColourSet& set)
{
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->toPlainText(),
              QStringLiteral("Normal Text Color\nLink Color\nVisited Link Color\nActive Link Color"));
    // The preview's background must be the set's Background colour.
    EXPECT_EQ(ColourPreview::background(preview), rgb(set.colours[ColourSet::Background]));
    for (int run = 0; run < 4; ++run) {
        const QTextCharFormat f = ColourPreview::runFormat(preview, run);
        // Run n is drawn in colours[n + 1], the slot after the ones used by the earlier runs.
        EXPECT_EQ(f.foreground().color(), rgb(set.colours[size_t(run + 1)])) << "run " << run;
        // Only run 0, the normal text, is not underlined. The three link runs are underlined.
        EXPECT_EQ(f.fontUnderline(), run > 0) << "run " << run;
    }
}

} // namespace

TEST_F(ShopWindowTest, AColourButtonSetsItsSlotAndRepaintsThatPageOnly)
{
    auto window = newWindow();
    // The reseller navigation set is kept so the test can show that clicking slot 6 leaves it
    // alone.
    const ColourSet resellerBefore = window->colourSet(ShopColours::NavReseller);
    const quint32 before = window->slotBox(6)->colour();
    QColor shown;
    chooseColour(QColor(0x12, 0x34, 0x56), &shown);
    window->slotButton(6)->click(); // retail navigation background
    // The dialog opens on the slot's existing colour, as converted by rgb.
    EXPECT_EQ(shown, rgb(before));  // the dialog opens on the slot's colour
    // Stored values hold red in the low byte: red 0x12, green 0x34 and blue 0x56 are stored as
    // 0x563412.
    EXPECT_EQ(window->slotBox(6)->colour(), 0x563412u);
    // The same value goes into the shop settings under Frame/NBGCol.
    EXPECT_EQ(window->settings().colour(u"Frame/NBGCol"), 0x563412u);
    expectPreview(window->preview(ShopColours::NavRetail), window->colourSet(ShopColours::NavRetail));
    // The retail navigation preview is repainted with the new background.
    EXPECT_EQ(ColourPreview::background(window->preview(ShopColours::NavRetail)), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(window->colourSet(ShopColours::NavReseller).colours, resellerBefore.colours);
    expectPreview(window->preview(ShopColours::NavReseller), resellerBefore);

    // Cancelling the dialog changes nothing.
    whenModal([](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject"); });
    window->slotButton(6)->click();
    // The slot keeps the colour chosen earlier.
    EXPECT_EQ(window->slotBox(6)->colour(), 0x563412u);
}

TEST_F(ShopWindowTest, TheShopBackgroundRepaintsItsDependentBoxesAndTheLinkColourTheClickText)
{
    auto window = newWindow();
    chooseColour(QColor(10, 20, 30));
    // Slot 1 is the shop background.
    window->slotButton(1)->click();
    for (const char* name : {"txtShopCompany", "memShopAbout", "txtShopLeft", "txtShopClick", "txtShopRight",
                             "txtShopPostal", "memShopPostal"}) {
        QWidget* box = child<QWidget>(window.get(), QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        // Each of these seven boxes takes the shop background as its own.
        EXPECT_EQ(boxBackground(box), QColor(10, 20, 30)) << name;
    }
    // The page title box does not take the shop background.
    EXPECT_NE(boxBackground(child<QWidget>(window.get(), QStringLiteral("txtShopPTitle"))), QColor(10, 20, 30));
    chooseColour(QColor(200, 0, 100));
    window->slotButton(3)->click(); // shop link colour
    // The link colour becomes the text colour of the click box.
    EXPECT_EQ(boxTextColour(child<QWidget>(window.get(), QStringLiteral("txtShopClick"))), QColor(200, 0, 100));
}

TEST_F(ShopWindowTest, TheCheckoutTitleColourIsTheTextColourOfTheEmailAndMethodTitles)
{
    auto window = newWindow();
    chooseColour(QColor(0, 128, 0));
    window->slotButton(37)->click(); // reseller "Title Colors:"
    // Green 128 is stored as 0x008000 because it is the middle byte.
    EXPECT_EQ(window->settings().colour(u"COut/RPDCol"), 0x008000u);
    for (const char* name : {"txtCOutRPDEMail", "txtCOutRPMTitle", "txtCOutRDMTitle"})
        EXPECT_EQ(boxTextColour(child<QWidget>(window.get(), QString::fromLatin1(name))), QColor(0, 128, 0)) << name;
    // The retail counterpart of the e-mail box keeps its own text colour.
    EXPECT_NE(boxTextColour(child<QWidget>(window.get(), QStringLiteral("txtCOutNPDEMail"))), QColor(0, 128, 0));
}

TEST_F(ShopWindowTest, CaptionMenusSetTheTextAndBackgroundColoursOfTheirBox)
{
    auto window = newWindow();
    auto actions = [&](const char* name) {
        QStringList texts;
        // Boxes without a caption menu give a null menu, which yields an empty list.
        QMenu* menu = window->captionMenu(child<QWidget>(window.get(), QString::fromLatin1(name)));
        if (menu) {
            for (QAction* a : menu->actions())
                texts << a->text();
        }
        return texts;
    };
    const QStringList textOnly{QStringLiteral("Text Color")};
    const QStringList both{QStringLiteral("Text Color"), QStringLiteral("Background Color")};
    for (const char* name :
         {"txtShopCompany", "txtShopPostal", "txtShopLeft", "txtShopRight", "memShopAbout", "memShopPostal",
          "memSpecNAbout", "memSpecRAbout", "txtCOutNPDTitle", "txtCOutROIHead", "memCOutNOInfo", "txtCOrdNPDHead",
          "txtCOrdRPDCaps", "txtCRtnNPDValues", "memCOrdNSendMsg", "memCRtnRCompMsg"})
        EXPECT_EQ(actions(name), textOnly) << name;
    for (const char* name :
         {"txtShopRetail", "txtShopReseller", "txtNavNInstruct", "txtNavRCheckOut", "txtSpecNTitle", "txtSpecRHInc",
          "txtSpecNDCode", "txtSpecNDAdd", "txtCOutNToOrder", "txtCOutRComplete", "txtCOutNClear", "txtCOutRCancel",
          "txtCOrdNHTotal", "txtCOrdRCapSH", "txtCOrdNDetTotal", "txtCOrdNSBTitle", "txtCRtnRLBMsg", "txtCRtnNDQty"})
        EXPECT_EQ(actions(name), both) << name;
    EXPECT_TRUE(actions("txtShopPTitle").isEmpty()); // no colour of its own

    QWidget* title = child<QWidget>(window.get(), QStringLiteral("txtSpecRTitle"));
    chooseColour(QColor(255, 0, 0));
    // The first action sets the text colour, here red.
    window->captionMenu(title)->actions().at(0)->trigger();
    chooseColour(QColor(0, 0, 255));
    // The second action sets the background, here blue.
    window->captionMenu(title)->actions().at(1)->trigger();
    // The key ending in Txt stores red, 0x0000FF in low-byte-red order. The key ending in BG
    // stores blue, 0xFF0000.
    EXPECT_EQ(window->settings().colour(u"Spec/RTitleTxt"), 0x0000FFu);
    EXPECT_EQ(window->settings().colour(u"Spec/RTitleBG"), 0xFF0000u);
    EXPECT_EQ(boxTextColour(title), QColor(255, 0, 0));
    EXPECT_EQ(boxBackground(title), QColor(0, 0, 255));

    // The menu's dialog is not preset: it shows the colour last chosen in it.
    QColor shown;
    chooseColour(QColor(1, 2, 3), &shown);
    window->captionMenu(child<QWidget>(window.get(), QStringLiteral("memShopAbout")))->actions().at(0)->trigger();
    EXPECT_EQ(shown, QColor(0, 0, 255));
    // Red 1, green 2 and blue 3 are stored as 0x030201.
    EXPECT_EQ(window->settings().colour(u"Shop About/AboutTxt"), 0x030201u);
}

TEST_F(ShopWindowTest, LoadingAFileRepaintsEveryPreviewTheDependentBoxesAndTheClickText)
{
    ShopSettings file;
    file.setColour(u"Shop/BGCol", 0x00112233);
    file.setColour(u"Shop/LnkCol", 0x00445566);
    file.setColour(u"CRtn/RVLnkCol", 0x00778899);
    file.setColour(u"COrd/NBGCol", 0x00ABCDEF);
    // The high byte 0x80 marks the value as a system colour rather than RGB.
    file.setColour(u"Shop/TxtCol", 0x80000008); // a system colour
    const QString path = dir.file(QStringLiteral("Colours.If2"));
    ASSERT_TRUE(file.save(path, nullptr));
    auto window = newWindow();
    ASSERT_TRUE(window->loadInfoFile(path));
    // Every colour set's preview must match its set after the load, not just the sets the file
    // touched.
    for (int set = 0; set < ShopColours::kSetCount; ++set) {
        SCOPED_TRACE(set);
        expectPreview(window->preview(set), window->colourSet(set));
    }
    // The visited-link colour of the reseller return page, read from CRtn/RVLnkCol, goes into that
    // set's VisitedLink slot.
    EXPECT_EQ(window->colourSet(ShopColours::RtnReseller).colours[ColourSet::VisitedLink], 0x00778899u);
    // Slot 2 shows the system colour value unchanged.
    EXPECT_EQ(window->slotBox(2)->colour(), 0x80000008u);
    EXPECT_EQ(boxTextColour(child<QWidget>(window.get(), QStringLiteral("txtShopClick"))), rgb(0x00445566));
    EXPECT_EQ(boxBackground(child<QWidget>(window.get(), QStringLiteral("txtShopCompany"))), rgb(0x00112233));
    EXPECT_EQ(boxBackground(child<QWidget>(window.get(), QStringLiteral("memCOrdNSendMsg"))), rgb(0x00ABCDEF));
    // COrd/NBGCol paints both of these order-page boxes.
    EXPECT_EQ(boxBackground(child<QWidget>(window.get(), QStringLiteral("txtCOrdNPDCaps"))), rgb(0x00ABCDEF));
    EXPECT_EQ(window->settings().colour(u"Shop/TxtCol"), 0x80000008u); // kept as the system colour it is
}

TEST_F(ShopWindowTest, PageColorsCopiesTheChosenSetIntoThePageAndNothingElse)
{
    auto window = newWindow();
    ShopSettings s = window->settings();
    const char* const shopKeys[] = {"Shop/BGCol", "Shop/TxtCol", "Shop/LnkCol", "Shop/VLnkCol", "Shop/ALnkCol"};
    for (int i = 0; i < 5; ++i)
        s.setColour(QString::fromLatin1(shopKeys[i]), quint32(0x010101 * (i + 1)));
    // Pushes the changed settings into the window so the shop set holds these values.
    window->showSettings(s);
    const ColourSet retailCheckout = window->colourSet(ShopColours::CheckRetail);
    // The title colours in slots 36 and 37 are kept so the test can show that copying a set leaves
    // them alone.
    const quint32 titleColours[2] = {window->slotBox(36)->colour(), window->slotBox(37)->colour()};

    // Select without changing the choice: the page keeps its colours.
    const ColourSet before = window->colourSet(ShopColours::CheckReseller);
    int startChoice = -1;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<ColourSetDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The dialog starts on the choice for the page whose button opened it.
        startChoice = dialog->choice();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select Color Set to Use"));
        dialog->selectButton()->click();
    });
    window->pageColoursButton(ShopColours::CheckReseller)->click();
    EXPECT_EQ(startChoice, int(ShopColours::CheckReseller));
    // Selecting the preset choice leaves the page's colours as they were.
    EXPECT_EQ(window->colourSet(ShopColours::CheckReseller).colours, before.colours);

    // "Shop File" into the reseller checkout.
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<ColourSetDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Button 0 is the shop file's set, and the dialog's preview switches to it.
        dialog->pageChoices()->button(0)->click();
        expectPreview(dialog->preview(), window->colourSet(ShopColours::ShopSet));
        dialog->selectButton()->click();
    });
    window->pageColoursButton(ShopColours::CheckReseller)->click();
    EXPECT_EQ(window->colourSet(ShopColours::CheckReseller).colours, window->colourSet(ShopColours::ShopSet).colours);
    expectPreview(window->preview(ShopColours::CheckReseller), window->colourSet(ShopColours::ShopSet));
    // The page's boxes are repainted too: this box takes the shop background, 0x010101.
    EXPECT_EQ(boxBackground(child<QWidget>(window.get(), QStringLiteral("txtCOutROIHead"))), rgb(0x010101));
    EXPECT_EQ(window->colourSet(ShopColours::CheckRetail).colours, retailCheckout.colours);
    EXPECT_EQ(window->slotBox(36)->colour(), titleColours[0]);
    // Neither the retail checkout set nor the title slots change with the copy.
    EXPECT_EQ(window->slotBox(37)->colour(), titleColours[1]);

    // Cancel changes nothing.
    const ColourSet nav = window->colourSet(ShopColours::NavRetail);
    whenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<ColourSetDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->pageChoices()->button(10)->click();
        // Cancelling after picking another choice must not apply it.
        dialog->cancelButton()->click();
    });
    window->pageColoursButton(ShopColours::NavRetail)->click();
    EXPECT_EQ(window->colourSet(ShopColours::NavRetail).colours, nav.colours);
}
