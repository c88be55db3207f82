// Copying between the retail and reseller pages of the shop generation window: the two item copy modes and the
// section copy buttons.
#include "ShopWindowFixture.h"

#include "core/settings/ShopSettingKeys.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace zt;
using Answer = zt::ThreeWayQuestion::Answer;
using zt::test::child;
using zt::test::ShopWindowTest;

namespace {

// Looks a push button up by object name. A missing one records a non-fatal failure carrying the
// name, and the null pointer is still returned.
QPushButton* button(ShopGenerationWindow& w, const char* name)
{
    auto* b = child<QPushButton>(&w, QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Every setting of one side made different from the other side's, so that a copy shows.
void makeSidesDiffer(ShopGenerationWindow& w, ShopSide side)
{
    // Walks the definitions by index because the controls are addressed by that same index. Only
    // sided settings of the given side that have a bound control are changed, so the other side
    // keeps its values.
    const auto& entries = ShopSettingKeys::entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const SettingDef& d = entries[i];
        if (!d.sided || d.side != side || !w.controls().isBound(int(i)))
            continue;
        SettingControls::Value v = w.controls().value(int(i));
        switch (d.kind) {
        // Text becomes the key and the index, for example "RHProd" followed by its index. A later
        // test reads this back to tell which way a copy went.
        case SettingKind::Text: v.text = QStringLiteral("%1 %2").arg(d.key).arg(i); break;
        // Keeps the colour within 24 bits and ties it to the index; for example, index 10 gives
        // 79190.
        case SettingKind::Colour: v.number = qint64(i * 7919 % 0xFFFFFF); break;
        case SettingKind::Index: { // unlike the other side's choice
            // Builds the twin's name by swapping the side letter after the slash for the other
            // side's letter. It then takes the choice after the twin's, wrapping at the end: with
            // three items and the twin at 2, this gives 0.
            QString twin = d.name();
            twin.replace(QStringLiteral("/%1").arg(sideLetter(side)),
                         QStringLiteral("/%1").arg(
                             sideLetter(side == ShopSide::Retail ? ShopSide::Reseller : ShopSide::Retail)));
            v.number = (w.controls().value(ShopSettingKeys::find(twin)).number + 1) % d.indexItems.size();
            break;
        }
        case SettingKind::Flag: v.number = !v.number; break;
        case SettingKind::Lines: v.lines = {QStringLiteral("line of %1").arg(d.section)}; break;
        }
        w.controls().setValue(int(i), v);
    }
}

bool same(const SettingControls::Value& a, const SettingControls::Value& b)
{
    // Compares all three fields whatever the setting's kind.
    return a.text == b.text && a.number == b.number && a.lines == b.lines;
}

// Names ("Section/Key" with the side letter) of the reseller settings that equal their retail setting.
QStringList copiedToReseller(ShopGenerationWindow& w)
{
    // Visits reseller settings only and keeps each whose value matches its retail twin. After a
    // retail-to-reseller copy the list names what was copied; after the reverse copy it names what
    // reached the retail side.
    QStringList names;
    for (const SettingDef& d : ShopSettingKeys::entries()) {
        if (!d.sided || d.side != ShopSide::Reseller)
            continue;
        QString retailName = d.name();
        const qsizetype slash = retailName.indexOf(u'/');
        // The side letter is the first letter of the key, or in the section of a Lines setting.
        if (d.kind == SettingKind::Lines)
            retailName.replace(QStringLiteral(" R"), QStringLiteral(" N"));
        else if (slash >= 0 && retailName.mid(slash + 1).startsWith(u'R'))
            retailName[slash + 1] = u'N';
        // A non-Lines setting in a two-word section carries the letter in the section too, so both
        // letters are swapped: "COut RAbout/ROInfoTxt" becomes "COut NAbout/NOInfoTxt".
        if (d.section.contains(u' ') && d.kind != SettingKind::Lines)
            retailName.replace(QStringLiteral(" R"), QStringLiteral(" N"));
        // A reseller setting whose derived retail name is not found gives a negative index and is
        // left out.
        const int r = ShopSettingKeys::find(retailName);
        const int s = ShopSettingKeys::find(d.name());
        if (r >= 0 && same(w.controls().value(r), w.controls().value(s)))
            names << d.name();
    }
    return names;
}

} // namespace

TEST_F(ShopWindowTest, NavigationCopyModeLocksThePagesAndCopiesOnlyTheTickedItemsOnYes)
{
    auto window = newWindow();
    // Shown so the tab bars have real geometry for the mouse clicks below.
    window->show();
    makeSidesDiffer(*window, ShopSide::Retail);
    // Before copy mode, only paste is enabled on this page and the item ticks are hidden.
    window->pages()->setCurrentIndex(1);
    EXPECT_TRUE(button(*window, "spdNavPaste")->isEnabled());
    EXPECT_FALSE(button(*window, "spdNavAccept")->isEnabled());
    EXPECT_FALSE(button(*window, "spdNavCancel")->isEnabled());
    EXPECT_FALSE(window->copyCheck(false, ShopSide::Retail, 1)->isVisibleTo(window.get()));

    // Paste enters copy mode. Accept and cancel take over, and every command button and the title
    // field checked below stay disabled until the mode ends.
    button(*window, "spdNavPaste")->click();
    EXPECT_TRUE(window->copyModeActive());
    EXPECT_FALSE(button(*window, "spdNavPaste")->isEnabled());
    EXPECT_TRUE(button(*window, "spdNavAccept")->isEnabled());
    EXPECT_TRUE(button(*window, "spdNavCancel")->isEnabled());
    for (const char* name : {"cmdGenerate", "cmdPublish", "cmdCancel", "cmdSave", "cmdSaveAs", "cmdOpen", "btnHelp"})
        EXPECT_FALSE(button(*window, name)->isEnabled()) << name;
    EXPECT_FALSE(child<QWidget>(window.get(), QStringLiteral("txtNavNPTitle"))->isEnabled());
    // All 19 retail item ticks start ticked. All but item 19 are then unticked, so only that item
    // can be copied.
    for (int item = 1; item <= 19; ++item) {
        QCheckBox* check = window->copyCheck(false, ShopSide::Retail, item);
        EXPECT_TRUE(check->isVisibleTo(window.get()) && check->isEnabled() && check->isChecked()) << item;
        check->setChecked(item == 19);
    }
    // Neither the main page nor the side can be changed by the user.
    QTabBar* mainTabs = window->pages()->tabBar();
    // The click goes through the tab bar as a user's would. Page 1 must stay current, and the side
    // must stay at index 0.
    QTest::mouseClick(mainTabs, Qt::LeftButton, {}, mainTabs->tabRect(0).center());
    EXPECT_EQ(window->pages()->currentIndex(), 1);
    QTabBar* sideTabs = window->navSides()->tabBar();
    QTest::mouseClick(sideTabs, Qt::LeftButton, {}, sideTabs->tabRect(1).center());
    EXPECT_EQ(window->navSides()->currentIndex(), 0);

    // Cancel keeps the mode; Yes copies the view-cart title alone and leaves the mode.
    questions.answers = {Answer::Cancel, Answer::Yes};
    button(*window, "spdNavAccept")->click();
    EXPECT_TRUE(window->copyModeActive());
    // After Cancel, no Frame setting of the reseller side matches its retail twin yet.
    EXPECT_TRUE(copiedToReseller(*window).filter(QStringLiteral("Frame/")).isEmpty());
    button(*window, "spdNavAccept")->click();
    EXPECT_EQ(messages.log, (QStringList{"question3: Apply Retail Values to ReSeller Page",
                                         "question3: Apply Retail Values to ReSeller Page"}));
    // Exactly one Frame setting now matches its retail twin: the one brought by item 19.
    EXPECT_EQ(copiedToReseller(*window).filter(QStringLiteral("Frame/")), QStringList{"Frame/RView"});
    EXPECT_FALSE(window->copyModeActive());
    EXPECT_TRUE(button(*window, "spdNavPaste")->isEnabled());
    EXPECT_TRUE(button(*window, "cmdGenerate")->isEnabled());
    EXPECT_TRUE(child<QWidget>(window.get(), QStringLiteral("txtNavNPTitle"))->isEnabled());
    EXPECT_FALSE(window->copyCheck(false, ShopSide::Retail, 19)->isVisibleTo(window.get()));
    // With the mode over, the same click now changes the main page.
    QTest::mouseClick(mainTabs, Qt::LeftButton, {}, mainTabs->tabRect(0).center());
    EXPECT_EQ(window->pages()->currentIndex(), 0);
    // The ticks stay for the next use.
    EXPECT_FALSE(window->copyCheck(false, ShopSide::Retail, 1)->isChecked());
    EXPECT_TRUE(window->copyCheck(false, ShopSide::Retail, 19)->isChecked());
    window->hide();
}

TEST_F(ShopWindowTest, CopyingTheNavigationBackgroundGivesTheOtherSideItsColourAndPreview)
{
    auto window = newWindow();
    // The reseller side is changed and made current, so this copy goes from reseller to retail.
    makeSidesDiffer(*window, ShopSide::Reseller);
    window->navSides()->setCurrentIndex(1);
    // Entering and applying are driven by calls rather than buttons, so the window need not be
    // shown. No answer is queued, so the question gets Yes.
    window->enterCopyMode(false);
    // Only items 4, 10 and 17 are ticked. Between them they carry the background colour, the
    // instruction texts and colours, and the three added texts, but not the text colour or the
    // page title checked at the end.
    for (int item = 1; item <= 19; ++item)
        window->copyCheck(false, ShopSide::Reseller, item)->setChecked(item == 4 || item == 10 || item == 17);
    window->applyCopy(false); // Yes
    EXPECT_EQ(messages.log, QStringList{"question3: Apply ReSeller Values to Retail Page"});
    EXPECT_EQ(window->colourSet(ShopColours::NavRetail).colours[ColourSet::Background],
              window->colourSet(ShopColours::NavReseller).colours[ColourSet::Background]);
    EXPECT_NE(window->colourSet(ShopColours::NavRetail).colours[ColourSet::Text],
              window->colourSet(ShopColours::NavReseller).colours[ColourSet::Text]);
    // The retail navigation preview must show the copied background as displayColour renders it,
    // so the copy refreshes the preview as well.
    EXPECT_EQ(ColourPreview::background(window->preview(ShopColours::NavRetail)),
              displayColour(window->colourSet(ShopColours::NavReseller).colours[ColourSet::Background]));
    const ShopSettings s = window->settings();
    // Keys with {S} are read for each side through the side argument; the other checks name each
    // side's setting by its letter.
    for (const char* key : {"Frame/{S}Instruct", "Frame/{S}Added1", "Frame/{S}Added2", "Frame/{S}Added3"})
        EXPECT_EQ(s.text(QString::fromLatin1(key), ShopSide::Retail),
                  s.text(QString::fromLatin1(key), ShopSide::Reseller))
            << key;
    EXPECT_EQ(s.colour(u"Frame/NInstructTxt"), s.colour(u"Frame/RInstructTxt"));
    EXPECT_EQ(s.colour(u"Frame/NInstructBG"), s.colour(u"Frame/RInstructBG"));
    EXPECT_NE(s.text(u"Frame/NPTitle"), s.text(u"Frame/RPTitle"));
}

TEST_F(ShopWindowTest, AnsweringNoOrLeavingEndsTheCopyModeWithoutCopying)
{
    auto window = newWindow();
    makeSidesDiffer(*window, ShopSide::Retail);
    window->enterCopyMode(false);
    // No ends the mode just as Yes does, but copies nothing.
    questions.answers = {Answer::No};
    window->applyCopy(false);
    EXPECT_FALSE(window->copyModeActive());
    window->enterCopyMode(false);
    // The cancel button leaves without a question, so only the question from applyCopy is logged.
    button(*window, "spdNavCancel")->click();
    EXPECT_FALSE(window->copyModeActive());
    EXPECT_EQ(messages.log, QStringList{"question3: Apply Retail Values to ReSeller Page"}); // leaving asks nothing
    EXPECT_TRUE(copiedToReseller(*window).filter(QStringLiteral("Frame/")).isEmpty());
}

TEST_F(ShopWindowTest, CheckoutCopyIsOfferedOnOtherDetailsOnlyAndCopiesItsNineteenItems)
{
    auto window = newWindow();
    makeSidesDiffer(*window, ShopSide::Reseller);
    QPushButton* paste = button(*window, "spdCOutPaste");
    // The button follows the sub-page of whichever checkout side is current: only index 3 enables
    // it.
    EXPECT_FALSE(paste->isEnabled());
    window->checkoutPages(ShopSide::Retail)->setCurrentIndex(3);
    EXPECT_TRUE(paste->isEnabled());
    window->checkoutPages(ShopSide::Retail)->setCurrentIndex(0); // "Personal Details"
    EXPECT_FALSE(paste->isEnabled());
    window->checkoutSides()->setCurrentIndex(1);
    EXPECT_FALSE(paste->isEnabled()); // the reseller side shows its own first sub-page
    window->checkoutPages(ShopSide::Reseller)->setCurrentIndex(3);
    EXPECT_TRUE(paste->isEnabled());

    // In copy mode, the reseller side's other three sub-pages and the retail side tab are
    // disabled, which keeps the view on the page being copied.
    paste->click();
    EXPECT_TRUE(window->copyModeActive());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(window->checkoutPages(ShopSide::Reseller)->isTabEnabled(i));
    EXPECT_FALSE(window->checkoutSides()->isTabEnabled(0));
    button(*window, "spdCOutAccept")->click(); // Yes
    EXPECT_EQ(messages.log, QStringList{"question3: Apply ReSeller Values to Retail Page"});
    // Reseller settings were changed and then copied to retail, so the reseller settings matching
    // their twins are the copied ones. The filter keeps names containing "COut", and both lists
    // are sorted so their order does not matter.
    QStringList copied = copiedToReseller(*window).filter(QStringLiteral("COut"));
    copied.sort();
    // There are 27 settings. The two in the "COut RAbout" section carry the side letter in the
    // section name as well.
    QStringList expected = {"COut RAbout",        "COut RAbout/ROInfoTxt", "COut/RALnkCol",    "COut/RBGCol",
                            "COut/RBGImage",      "COut/RCancel",          "COut/RCancelBG",   "COut/RClear",
                            "COut/RClearBG",      "COut/RComplete",        "COut/RCompleteBG", "COut/RHtml1",
                            "COut/RHtml2",        "COut/RHtml3",           "COut/RHtml4",      "COut/RLnkCol",
                            "COut/RNoneSelected", "COut/ROIHead",          "COut/ROIHeadTxt",  "COut/RTaxNo",
                            "COut/RTaxTitle",     "COut/RTaxYes",          "COut/RToOrder",    "COut/RToOrderBG",
                            "COut/RToOrderTxt",   "COut/RTxtCol",          "COut/RVLnkCol"};
    expected.sort();
    EXPECT_EQ(copied, expected);
    EXPECT_TRUE(paste->isEnabled()); // still on "Other Details"
    EXPECT_TRUE(window->checkoutSides()->isTabEnabled(0));
}

TEST_F(ShopWindowTest, SectionCopyButtonsAskAndCopyTheirSectionOnYesOnly)
{
    // Each case gives a button, its exact question text and the reseller settings that must match
    // retail after Yes.
    struct Case {
        const char* button;
        const char* question;
        QStringList copied; // reseller names
    };
    // orderBoxes adds ten keys to the eleven grid keys, 21 in all, for the two colour buttons.
    const QStringList orderGrid = {"HCode",  "HQty",   "HProd", "HEx",      "HTax", "HTotal",
                                   "CapSub", "CapTax", "CapSH", "CapTotal", "Title"};
    const QStringList orderBoxes = orderGrid + QStringList{"DCode",  "DQty",   "DProd",  "DEx",   "DTax",
                                                           "DTotal", "DetSub", "DetTax", "DetSH", "DetTotal"};
    // Builds "Section/R" plus key plus suffix; for example, ("Spec", {"Title"}, "Txt") gives
    // "Spec/RTitleTxt".
    auto names = [](const char* section, const QStringList& keys, const char* suffix) {
        QStringList out;
        for (const QString& k : keys)
            out << QStringLiteral("%1/R%2%3").arg(QLatin1String(section), k, QLatin1String(suffix));
        return out;
    };
    const Case cases[] = {
        {"spdSpecNText", "Apply the Text Values to the ReSeller Page?",
         names("Spec", {"Title", "HCode", "HQty", "HProd", "HEx", "HInc", "DAdd"}, "")},
        {"spdSpecNColors", "Apply the Text Colors to the ReSeller Page?",
         names("Spec", {"Title", "HCode", "HQty", "HProd", "HEx", "HInc", "DCode", "DProd", "DEx", "DInc"}, "Txt")},
        {"spdSpecNBgColors", "Apply the Background Colors to the ReSeller Page?",
         names("Spec", {"Title", "HCode", "HQty", "HProd", "HEx", "HInc", "DCode", "DProd", "DEx", "DInc", "DAdd"},
               "BG")},
        {"spdCOrdNText", "Apply Grid Text Values to ReSeller Page?", names("COrd", orderGrid, "")},
        {"spdCOrdNColors", "Apply Grid Text Colors to ReSeller Page?", names("COrd", orderBoxes, "Txt")},
        {"spdCOrdNBgColors", "Apply Grid Background Colors to ReSeller Page?", names("COrd", orderBoxes, "BG")},
        {"spdCOrdNPD",
         "Apply Section to ReSeller Page?",
         {"COrd/RPDHead", "COrd/RPDHeadTxt", "COrd/RPDCapsTxt", "COrd/RPDValuesTxt"}},
        {"spdCOrdNButtons", "Apply Button Settings to ReSeller Page?",
         names("COrd",
               {"SBMsg", "SBMsgTxt", "SBMsgBG", "SBTitle", "SBTitleBG", "CBMsg", "CBMsgTxt", "CBMsgBG", "CBTitle",
                "CBTitleBG"},
               "")},
        {"spdCOrdNSendMsg", "Apply Send Order Message to ReSeller Page?", {"COrd RSend", "COrd RSend/RSendMsgTxt"}},
        {"spdCRtnNText", "Apply Grid Text Values to ReSeller Page?", names("CRtn", orderGrid, "")},
        {"spdCRtnNBgColors", "Apply Grid Background Colors to ReSeller Page?", names("CRtn", orderBoxes, "BG")},
        {"spdCRtnNPD",
         "Apply Section to ReSeller Page?",
         {"CRtn/RPDHead", "CRtn/RPDHeadTxt", "CRtn/RPDCaps", "CRtn/RPDValues"}},
        {"spdCRtnNButtons", "Apply Button Settings to ReSeller Page?",
         names("CRtn", {"LBMsg", "LBMsgTxt", "LBMsgBG", "LBTitle", "LBTitleBG", "RtnPage"}, "")},
        {"spdCRtnNCompMsg", "Apply Complete Order Message to ReSeller Page?", {"CRtn RComp", "CRtn RComp/RCompMsgTxt"}},
    };
    for (const Case& c : cases) {
        // Question texts repeat between sections, so the button name labels any failure.
        SCOPED_TRACE(c.button);
        // A fresh window per case keeps earlier copies from counting. The log is cleared because
        // the previous case's questions are still in it.
        auto window = newWindow();
        makeSidesDiffer(*window, ShopSide::Retail);
        messages.log.clear();
        // One answer per press: No and Cancel must both leave the reseller side untouched, and
        // only the third press, answered Yes, copies.
        questions.answers = {Answer::No, Answer::Cancel, Answer::Yes};
        for (int press = 0; press < 3; ++press) {
            button(*window, c.button)->click();
            if (press < 2) {
                EXPECT_TRUE(copiedToReseller(*window).isEmpty());
            }
        }
        const QString q = QString::fromLatin1(c.question);
        EXPECT_EQ(messages.log, (QStringList{"question3: " + q, "question3: " + q, "question3: " + q}));
        QStringList copied = copiedToReseller(*window);
        QStringList expected = c.copied;
        copied.sort();
        expected.sort();
        EXPECT_EQ(copied, expected);
    }
}

TEST_F(ShopWindowTest, ResellerSectionButtonsAskWithRetailAndCopyTheOtherWay)
{
    auto window = newWindow();
    makeSidesDiffer(*window, ShopSide::Reseller);
    // No answers are queued, so both questions get Yes.
    button(*window, "spdSpecRText")->click();
    button(*window, "spdCRtnRColors")->click();
    EXPECT_EQ(messages.log, (QStringList{"question3: Apply the Text Values to the Retail Page?",
                                         "question3: Apply Grid Text Colors to Retail Page?"}));
    const ShopSettings s = window->settings();
    EXPECT_EQ(s.text(u"Spec/NHProd"), s.text(u"Spec/RHProd"));
    // The retail text now holds what makeSidesDiffer gave the reseller setting, its key and index,
    // which shows the copy went from reseller to retail.
    EXPECT_EQ(s.text(u"Spec/NHProd"), QStringLiteral("RHProd %1").arg(ShopSettingKeys::find(u"Spec/RHProd")));
    EXPECT_EQ(s.colour(u"CRtn/NDetTotalTxt"), s.colour(u"CRtn/RDetTotalTxt"));
}
