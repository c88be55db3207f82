/*
 * Copies shop settings between the retail and reseller sides in two ways. An item copy mode on the
 * navigation (mode 0) or checkout (mode 1) page shows a tick box per item, locks the rest of the
 * window and, on apply, copies the ticked items to the other side; m_mode holds the active mode,
 * or -1 when none, so only one mode runs at a time. Section copy buttons copy a fixed group of
 * keys after a yes, no or cancel question. Both paths resolve names through the catalogue for each
 * side and move values with SettingControls value and setValue. addCheck, setPanel, setTabs and
 * modeButtons must all run before a mode can be entered.
 */
#include "gui/shop/ShopCopyModes.h"

#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettingKeys.h"
#include "gui/shop/SettingControls.h"
#include "gui/shop/ThreeWayQuestion.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <utility>

namespace zt {
namespace {

ShopSide other(ShopSide side)
{
    return side == ShopSide::Retail ? ShopSide::Reseller : ShopSide::Retail;
}

int sideIndex(ShopSide side)
{
    return side == ShopSide::Retail ? 0 : 1;
}

// The catalogue entry of a name ("{S}" stands for the side letter).
int entry(const QString& name, ShopSide side)
{
    return ShopSettingKeys::find(name, side);
}

// Turns the literal key names into a QStringList, keeping their order.
QStringList keys(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* k : list)
        out << QString::fromLatin1(k);
    return out;
}

// Appends suffix to each key: "{S}Title" with "Txt" gives "{S}TitleTxt".
QStringList withSuffix(const QStringList& list, const char* suffix)
{
    QStringList out;
    for (const QString& k : list)
        out << k + QLatin1String(suffix);
    return out;
}

// Item numbers start at 1, so tick box n copies the keys of items[n - 1]; all keys of an item are
// copied together. Keys without '/' or ' ' are read in the "Frame" section.
const std::vector<ShopCopyModes::Item>& navItems()
{
    static const std::vector<ShopCopyModes::Item> items = {
        {"Page Title:", keys({"{S}PTitle"})},
        {"Max Cart Items:", keys({"{S}MaxCart"})},
        {"BG Image:", keys({"{S}BGImage"})},
        {"BG Color:", keys({"{S}BGCol"})},
        {"Text Color:", keys({"{S}TxtCol"})},
        {"Link Color:", keys({"{S}LnkCol"})},
        {"VLink Color:", keys({"{S}VLnkCol"})},
        {"ALink Color:", keys({"{S}AVLnkCol"})},
        {"Frame Height %:", keys({"{S}Height"})},
        {"Instructions:", keys({"{S}Instruct", "{S}InstructTxt", "{S}InstructBG"})},
        {"Goto Prices Title:", keys({"{S}Goto"})},
        {"Checkout Title:", keys({"{S}CheckOut", "{S}CheckOutBG"})},
        {"Empty Bag Title:", keys({"{S}Empty"})},
        {"Leave Shop Title:", keys({"{S}Leave"})},
        {"\"Cart is Full\"", keys({"{S}Full"})},
        {"Qty Must be >= 1:", keys({"{S}Qty"})},
        {"\"x\"  \"-\"  \"Add\"", keys({"{S}Added1", "{S}Added2", "{S}Added3"})},
        {"\"Cart is Empty\":", keys({"{S}IsEmpty"})},
        {"View Cart Title:", keys({"{S}View"})},
    };
    return items;
}

// Read like navItems, with keys in the "COut" section; a key holding a space, such as "COut
// {S}About", is already a full name.
const std::vector<ShopCopyModes::Item>& checkoutItems()
{
    static const std::vector<ShopCopyModes::Item> items = {
        {"Order Info Heading:", keys({"{S}OIHead", "{S}OIHeadTxt"})},
        {"Order Information:", keys({"COut {S}About", "COut {S}About/{S}OInfoTxt"})},
        {"To Order Text:", keys({"{S}ToOrder", "{S}ToOrderTxt", "{S}ToOrderBG"})},
        {"Html Insert 1:", keys({"{S}Html1"})},
        {"Html Insert 2:", keys({"{S}Html2"})},
        {"Html Insert 3:", keys({"{S}Html3"})},
        {"Html Insert 4:", keys({"{S}Html4"})},
        {"Complete Title:", keys({"{S}Complete", "{S}CompleteBG"})},
        {"Clear Title:", keys({"{S}Clear", "{S}ClearBG"})},
        {"Cancel Title:", keys({"{S}Cancel", "{S}CancelBG"})},
        {"Sales Tax Title:", keys({"{S}TaxTitle"})},
        {"Yes/No", keys({"{S}TaxYes", "{S}TaxNo"})},
        {"None Selected", keys({"{S}NoneSelected"})},
        {"BG Image:", keys({"{S}BGImage"})},
        {"BG Color:", keys({"{S}BGCol"})},
        {"Text Color:", keys({"{S}TxtCol"})},
        {"Link Color:", keys({"{S}LnkCol"})},
        {"VLink Color:", keys({"{S}VLnkCol"})},
        {"ALink Color:", keys({"{S}ALnkCol"})},
    };
    return items;
}

// The section copy buttons: the page's section, the button's caption, the question asked on the retail side (the
// reseller side asks it with "Retail" for "ReSeller") and the settings copied.
struct SectionCopyDef {
    QStringView section;
    const char* caption;
    const char* name; // of the button, after "spd" + prefix + side letter
    const char* question;
    QStringList keys;
};

// 0..2 category, 3..8 complete order, 9..14 order confirmation.
const std::vector<SectionCopyDef>& sectionCopies()
{
    // Built once, on first use, by an immediately called lambda; the order of the push_back calls
    // fixes the copy numbers that callers pass.
    static const std::vector<SectionCopyDef> copies = [] {
        const QStringList catTexts =
            keys({"{S}Title", "{S}HCode", "{S}HQty", "{S}HProd", "{S}HEx", "{S}HInc", "{S}DAdd"});
        const QStringList catBoxes = keys({"{S}Title", "{S}HCode", "{S}HQty", "{S}HProd", "{S}HEx", "{S}HInc",
                                           "{S}DCode", "{S}DProd", "{S}DEx", "{S}DInc"});
        const QStringList gridTexts = keys({"{S}Title", "{S}HCode", "{S}HQty", "{S}HProd", "{S}HEx", "{S}HTax",
                                            "{S}HTotal", "{S}CapSub", "{S}CapTax", "{S}CapSH", "{S}CapTotal"});
        // The grid boxes are the text boxes plus the detail value boxes; only the boxes have
        // colour keys, which is why the Text copies use gridTexts.
        const QStringList gridBoxes =
            gridTexts + keys({"{S}DCode", "{S}DQty", "{S}DProd", "{S}DEx", "{S}DTax", "{S}DTotal", "{S}DetSub",
                              "{S}DetTax", "{S}DetSH", "{S}DetTotal"});
        std::vector<SectionCopyDef> c;
        c.push_back({ShopSettingKeys::kCategorySection, "Text", "Text", "Apply the Text Values to the ReSeller Page?",
                     catTexts});
        c.push_back({ShopSettingKeys::kCategorySection, "Colors", "Colors",
                     "Apply the Text Colors to the ReSeller Page?", withSuffix(catBoxes, "Txt")});
        // DAdd has a text but no other colour keys, so only its background is added here.
        c.push_back({ShopSettingKeys::kCategorySection, "Bg Colors", "BgColors",
                     "Apply the Background Colors to the ReSeller Page?",
                     withSuffix(catBoxes, "BG") << QStringLiteral("{S}DAddBG")});
        // Each section adds six copies: text, text colours, background colours, the PD group, the
        // buttons and the message.
        for (QStringView section : {QStringView(u"COrd"), QStringView(u"CRtn")}) {
            const bool confirmation = section == u"CRtn";
            c.push_back({section, "Text", "Text", "Apply Grid Text Values to ReSeller Page?", gridTexts});
            c.push_back({section, "Colors", "Colors", "Apply Grid Text Colors to ReSeller Page?",
                         withSuffix(gridBoxes, "Txt")});
            c.push_back({section, "Bg Colors", "BgColors", "Apply Grid Background Colors to ReSeller Page?",
                         withSuffix(gridBoxes, "BG")});
            c.push_back({section, "Apply", "PD", "Apply Section to ReSeller Page?",
                         confirmation ? keys({"{S}PDHead", "{S}PDHeadTxt", "{S}PDCaps", "{S}PDValues"})
                                      : keys({"{S}PDHead", "{S}PDHeadTxt", "{S}PDCapsTxt", "{S}PDValuesTxt"})});
            c.push_back(
                {section, "Apply", "Buttons", "Apply Button Settings to ReSeller Page?",
                 confirmation
                     ? keys({"{S}LBMsg", "{S}LBMsgTxt", "{S}LBMsgBG", "{S}LBTitle", "{S}LBTitleBG", "{S}RtnPage"})
                     : keys({"{S}SBMsg", "{S}SBMsgTxt", "{S}SBMsgBG", "{S}CBMsg", "{S}CBMsgTxt", "{S}CBMsgBG",
                             "{S}SBTitle", "{S}SBTitleBG", "{S}CBTitle", "{S}CBTitleBG"})});
            c.push_back({section, "Apply", confirmation ? "CompMsg" : "SendMsg",
                         confirmation ? "Apply Complete Order Message to ReSeller Page?"
                                      : "Apply Send Order Message to ReSeller Page?",
                         confirmation ? keys({"CRtn {S}Comp", "CRtn {S}Comp/{S}CompMsgTxt"})
                                      : keys({"COrd {S}Send", "COrd {S}Send/{S}SendMsgTxt"})});
        }
        return c;
    }();
    return copies;
}

} // namespace

const std::vector<ShopCopyModes::Item>& ShopCopyModes::items(bool checkout)
{
    return checkout ? checkoutItems() : navItems();
}

// A key holding '/' or ' ' is a full name and is returned unchanged; otherwise the section is put
// in front: "COrd" and "{S}Title" give "COrd/{S}Title".
QString ShopCopyModes::fullName(const QString& section, const QString& key)
{
    if (key.contains(QLatin1Char('/')) || key.contains(QLatin1Char(' ')))
        return key;
    return section + QLatin1Char('/') + key;
}

ShopCopyModes::ShopCopyModes(SettingControls& controls, ThreeWayQuestion& questions)
    : m_controls(controls), m_questions(questions)
{
}

// No range check: item must lie in 1 to kItemCount; index 0 of each row stays unused.
void ShopCopyModes::addCheck(bool checkout, ShopSide side, int item, QCheckBox* check)
{
    m_checks[checkout ? 1 : 0][size_t(sideIndex(side))][size_t(item)] = check;
}

void ShopCopyModes::setPanel(bool checkout, ShopSide side, QWidget* panel)
{
    m_panels[checkout ? 1 : 0][size_t(sideIndex(side))] = panel;
}

void ShopCopyModes::setTabs(QTabWidget* pages, QTabWidget* navSides, QTabWidget* checkoutSides,
                            const std::array<QTabWidget*, 2>& checkoutPages)
{
    m_pages = pages;
    m_navSides = navSides;
    m_checkoutSides = checkoutSides;
    m_checkoutPages = checkoutPages;
}

// Outside 1 to kItemCount the result is nullptr.
QCheckBox* ShopCopyModes::check(bool checkout, ShopSide side, int item) const
{
    if (item < 1 || item > kItemCount)
        return nullptr;
    return m_checks[checkout ? 1 : 0][size_t(sideIndex(side))][size_t(item)];
}

QHBoxLayout* ShopCopyModes::modeButtons(bool checkout, const QString& prefix, QWidget* page)
{
    const int mode = checkout ? 1 : 0;
    // The item copy mode of the navigation (0) or checkout (1) page: paste to the other side, apply, leave.
    auto* buttons = new QHBoxLayout;
    // The three buttons are parented to page; the layout itself is returned without a parent for
    // the caller to install.
    m_paste[mode] = new QPushButton(QStringLiteral("Copy Items to the Other Side"), page);
    m_paste[mode]->setObjectName(QStringLiteral("spd") + prefix + QStringLiteral("Paste"));
    m_accept[mode] = new QPushButton(QStringLiteral("Apply Ticked Items"), page);
    m_accept[mode]->setObjectName(QStringLiteral("spd") + prefix + QStringLiteral("Accept"));
    m_cancel[mode] = new QPushButton(QStringLiteral("Leave Copy Mode"), page);
    m_cancel[mode]->setObjectName(QStringLiteral("spd") + prefix + QStringLiteral("Cancel"));
    // Apply and Leave stay disabled until setMode enters this mode.
    m_accept[mode]->setEnabled(false);
    m_cancel[mode]->setEnabled(false);
    for (QPushButton* b : {m_paste[mode], m_accept[mode], m_cancel[mode]}) {
        // With autoDefault off, Enter in an editor of the page does not press these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    if (checkout)
        m_paste[mode]->setEnabled(false); // until a page with items to copy shows
    // Each button carries its page's mode, and enter, apply and leave ignore it unless that mode
    // fits the current state.
    connect(m_paste[mode], &QPushButton::clicked, this, [this, checkout] { enter(checkout); });
    connect(m_accept[mode], &QPushButton::clicked, this, [this, checkout] { apply(checkout); });
    connect(m_cancel[mode], &QPushButton::clicked, this, [this, checkout] { leave(checkout); });
    return buttons;
}

// copy indexes sectionCopies() and must be in range; the button name is "spd", prefix, the side
// letter and the copy's name.
QPushButton* ShopCopyModes::sectionCopyButton(int copy, ShopSide side, const QString& prefix)
{
    const SectionCopyDef& def = sectionCopies()[size_t(copy)];
    auto* button = new QPushButton(QString::fromLatin1(def.caption));
    button->setObjectName(QStringLiteral("spd") + prefix + QString(sideLetter(side)) + QString::fromLatin1(def.name));
    button->setAutoDefault(false);
    // The tooltip names the target, which is always the side opposite the button's.
    button->setToolTip(side == ShopSide::Retail ? QStringLiteral("Apply to Reseller")
                                                : QStringLiteral("Apply to Retail"));
    connect(button, &QPushButton::clicked, this, [this, copy, side] { runSectionCopy(copy, side); });
    return button;
}

// Groups three consecutive copies from first, the Text, Colors and Bg Colors of one grid: first is
// 0, 3 or 9.
QWidget* ShopCopyModes::gridCopyButtons(int first, ShopSide side, const QString& prefix)
{
    auto* box = new QGroupBox(side == ShopSide::Retail ? QStringLiteral("Apply to Reseller")
                                                       : QStringLiteral("Apply to Retail"));
    auto* layout = new QHBoxLayout(box);
    for (int copy = first; copy < first + 3; ++copy)
        layout->addWidget(sectionCopyButton(copy, side, prefix));
    return box;
}

void ShopCopyModes::copyEntries(const QStringList& names, ShopSide from)
{
    // Each name must exist on both sides; the assert checks this only in debug builds. setValue on
    // the target triggers the edited callback.
    for (const QString& name : names) {
        const int source = entry(name, from);
        const int target = entry(name, other(from));
        Q_ASSERT(source >= 0 && target >= 0);
        m_controls.setValue(target, m_controls.value(source));
    }
}

void ShopCopyModes::runSectionCopy(int copy, ShopSide from)
{
    const SectionCopyDef& def = sectionCopies()[size_t(copy)];
    QString question = QString::fromLatin1(def.question);
    // The questions are written for the retail side, so on the reseller side the target word is
    // swapped.
    if (from == ShopSide::Reseller)
        question.replace(QLatin1String("ReSeller"), QLatin1String("Retail"));
    // Both No and Cancel copy nothing.
    if (m_questions.ask(question) != ThreeWayQuestion::Answer::Yes)
        return;
    QStringList names;
    for (const QString& key : def.keys)
        names << fullName(def.section.toString(), key);
    copyEntries(names, from);
}

void ShopCopyModes::judgeCheckoutPasteButton()
{
    // While a mode is active setMode owns this button, so it is not touched here.
    if (m_mode >= 0)
        return;
    // currentIndex is -1 when the side tabs are empty, which leaves pages null and the button
    // disabled.
    const int side = m_checkoutSides->currentIndex();
    QTabWidget* pages = side >= 0 ? m_checkoutPages[size_t(side)] : nullptr;
    // Paste is enabled only while the last sub-page of the shown checkout side is current, the
    // page the checkout items live on.
    m_paste[1]->setEnabled(pages && pages->currentIndex() == pages->count() - 1);
}

void ShopCopyModes::setMode(int mode, ShopSide side)
{
    const bool on = mode >= 0;
    // Leaving (mode -1) acts on the mode still recorded, and does nothing when no mode is active.
    const int which = on ? mode : m_mode;
    if (which < 0)
        return;
    // m_mode is set before the end of this method so that judgeCheckoutPasteButton, called when
    // leaving, sees -1 and runs.
    m_mode = mode;
    m_side = side;
    QWidget* panel = m_panels[size_t(which)][size_t(sideIndex(side))];
    const auto& checks = m_checks[size_t(which)][size_t(sideIndex(side))];
    // Only direct children of the panel are switched, and the tick boxes are left out, so they
    // stay usable while the rest is disabled.
    for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (std::find(checks.begin(), checks.end(), child) == checks.end())
            child->setEnabled(!on);
    }
    for (int item = 1; item <= kItemCount; ++item)
        checks[size_t(item)]->setVisible(on);
    for (QWidget* button : m_windowButtons)
        button->setEnabled(!on);
    m_accept[size_t(which)]->setEnabled(on);
    m_cancel[size_t(which)]->setEnabled(on);

    // The main page and the side (and, on the checkout page, the sub-page) stay as they are meanwhile.
    const int ownPage = m_pages->indexOf(which == 0 ? m_navSides->parentWidget() : m_checkoutSides->parentWidget());
    std::vector<std::pair<QTabWidget*, int>> locked = {{m_pages, ownPage}};
    if (which == 0) {
        locked.push_back({m_navSides, sideIndex(side)});
    } else {
        QTabWidget* pages = m_checkoutPages[size_t(sideIndex(side))];
        locked.push_back({m_checkoutSides, sideIndex(side)});
        // On the checkout side the last sub-page is kept, as it holds the item tick boxes.
        locked.push_back({pages, pages->count() - 1});
    }
    for (const auto& [tabs, keep] : locked) {
        // Entering moves each tab set to its kept page; leaving leaves the current page and just
        // enables every tab again.
        if (on)
            tabs->setCurrentIndex(keep);
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabEnabled(i, !on || i == keep);
    }
    // The navigation paste button simply follows the mode; the checkout one is re-judged from the
    // tabs on leaving.
    if (which == 0)
        m_paste[0]->setEnabled(!on);
    else if (on)
        m_paste[1]->setEnabled(false);
    else
        judgeCheckoutPasteButton();
}

void ShopCopyModes::enter(bool checkout)
{
    // Ignored while any mode is active, including the other page's.
    if (m_mode >= 0)
        return;
    QTabWidget* sides = checkout ? m_checkoutSides : m_navSides;
    // The side is taken from the current side tab: index 1 is the reseller side, any other index
    // the retail side.
    setMode(checkout ? 1 : 0, sides->currentIndex() == 1 ? ShopSide::Reseller : ShopSide::Retail);
}

void ShopCopyModes::leave(bool checkout)
{
    // Leaves only the mode its own button belongs to.
    if (m_mode != (checkout ? 1 : 0))
        return;
    setMode(-1, m_side);
}

void ShopCopyModes::apply(bool checkout)
{
    const int mode = checkout ? 1 : 0;
    if (m_mode != mode)
        return;
    const ShopSide from = m_side;
    const QString question = from == ShopSide::Retail ? QStringLiteral("Apply Retail Values to ReSeller Page")
                                                      : QStringLiteral("Apply ReSeller Values to Retail Page");
    const ThreeWayQuestion::Answer answer = m_questions.ask(question);
    // Cancel keeps the copy mode open; No leaves it without copying; Yes copies and then leaves.
    if (answer == ThreeWayQuestion::Answer::Cancel)
        return;
    if (answer == ThreeWayQuestion::Answer::Yes) {
        const auto& list = items(checkout);
        const QString section = checkout ? QStringLiteral("COut") : QStringLiteral("Frame");
        for (int item = 1; item <= kItemCount; ++item) {
            // The tick boxes read are those of the source side, the side the mode was entered on.
            if (!m_checks[size_t(mode)][size_t(sideIndex(from))][size_t(item)]->isChecked())
                continue;
            QStringList names;
            for (const QString& key : list[size_t(item - 1)].keys)
                names << fullName(section, key);
            copyEntries(names, from);
        }
    }
    setMode(-1, from);
}

} // namespace zt
