/*
 * Keeps the shop window's colour controls in step with the colour settings held by
 * SettingControls, which hold every value. The pages register colour slots, previews, dependent
 * boxes and display boxes while they are built; bindCaptionColours runs once all pages exist and
 * ties each remaining colour key to its caption box, then gives those boxes their menus. Colours
 * picked in the dialogs are written back through SettingControls, while refresh repaints previews,
 * caption boxes and the checkout title boxes from the current values. Slots are numbered from 1,
 * so the slot arrays keep index 0 unused.
 */
#include "gui/shop/ShopColours.h"

#include "core/base/ShopSide.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettingKeys.h"
#include "gui/shop/ColourSetDialog.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>

namespace zt {
namespace {

// Replaces every "{S}" in text with the letter of side; a text without "{S}" comes back unchanged.
QString sided(const QString& text, ShopSide side)
{
    QString t = text;
    t.replace(QLatin1String("{S}"), QString(sideLetter(side)));
    return t;
}

// The catalogue entry of a name ("{S}" stands for the side letter).
int entry(QStringView name, ShopSide side = ShopSide::Retail)
{
    return ShopSettingKeys::find(name, side);
}

// The settings of the colour sets, a page's sets sharing them: background, text, link, visited link, active link.
const QStringView kSetKeys[][ColourSet::kCount] = {
    {setting::ShopBackgroundColour, setting::ShopTextColour, setting::ShopLinkColour, setting::ShopVisitedLinkColour,
     setting::ShopActiveLinkColour},
    {setting::NavBackgroundColour, setting::NavTextColour, setting::NavLinkColour, setting::NavVisitedLinkColour,
     setting::NavActiveLinkColour},
    {setting::CategoryBackgroundColour, setting::CategoryTextColour, setting::CategoryLinkColour,
     setting::CategoryVisitedLinkColour, setting::CategoryActiveLinkColour},
    {setting::CheckoutBackgroundColour, setting::CheckoutTextColour, setting::CheckoutLinkColour,
     setting::CheckoutVisitedLinkColour, setting::CheckoutActiveLinkColour},
    {setting::OrderBackgroundColour, setting::OrderTextColour, setting::OrderLinkColour,
     setting::OrderVisitedLinkColour, setting::OrderActiveLinkColour},
    {setting::ConfirmationBackgroundColour, setting::ConfirmationTextColour, setting::ConfirmationLinkColour,
     setting::ConfirmationVisitedLinkColour, setting::ConfirmationActiveLinkColour},
};
// The first slot of each colour set; slots 36 and 37 are the checkout "Title Colors:" boxes.
const int kFirstSlot[ShopColours::kSetCount] = {1, 6, 11, 16, 21, 26, 31, 38, 43, 48, 53};
const char* const kRoleLabels[ColourSet::kCount] = {
    "BG Color:", "Text Color:", "Link Color:", "VLink Color:", "ALink Color:"};
const char* const kPreviewNames[ShopColours::kSetCount] = {
    "richShop",   "richNavN",  "richNavR",  "richCatN", "richCatR", "richCheckN",
    "richCheckR", "richCompN", "richCompR", "richRtnN", "richRtnR",
};

} // namespace

// Set 0 uses row 0 of kSetKeys; later sets pair up as retail and reseller of rows 1 to 5. For
// example set 4 (CatReseller) gives row (4 - 1) / 2 + 1 = 2, the category keys, and (4 - 1) % 2 =
// 1 selects the reseller side.
QString ShopColours::keyName(int set, int role)
{
    const auto& keys = kSetKeys[set == 0 ? 0 : (set - 1) / 2 + 1];
    const ShopSide side = set > 0 && (set - 1) % 2 == 1 ? ShopSide::Reseller : ShopSide::Retail;
    return sided(keys[role].toString(), side);
}

// No range check: set must lie in 0 to kSetCount - 1.
int ShopColours::firstSlot(int set)
{
    return kFirstSlot[set];
}

QString ShopColours::roleLabel(int role)
{
    return QString::fromLatin1(kRoleLabels[role]);
}

QString ShopColours::previewName(int set)
{
    return QString::fromLatin1(kPreviewNames[set]);
}

// Every slot starts with entry -1, which chooseSlotColour reads as an unregistered slot and
// ignores.
ShopColours::ShopColours(SettingControls& controls, QColorDialog* dialog, QWidget* window)
    : m_controls(controls), m_dialog(dialog), m_window(window)
{
    m_slotEntries.fill(-1);
}

// No range check: slot must lie in 1 to kSlotCount, since the arrays hold kSlotCount + 1 items.
void ShopColours::addSlot(int slot, int entry, ColourBox* box, QPushButton* button)
{
    m_slots[size_t(slot)] = box;
    m_slotButtons[size_t(slot)] = button;
    m_slotEntries[size_t(slot)] = entry;
}

void ShopColours::addPreview(int set, QTextEdit* preview, QPushButton* pageColoursButton)
{
    m_previews[size_t(set)] = preview;
    m_pageColoursButtons[size_t(set)] = pageColoursButton;
}

void ShopColours::addDependent(int set, QWidget* box)
{
    m_dependents[size_t(set)].push_back(box);
}

// Keyed in lower case, so bindCaptionColours matches a catalogue name whatever its letter case.
void ShopColours::addDisplayBox(const QString& name, QWidget* box)
{
    m_displayBoxes.insert(name.toLower(), box);
}

ColourBox* ShopColours::slotBox(int slot) const
{
    return slot >= 1 && slot <= kSlotCount ? m_slots[size_t(slot)] : nullptr;
}

QPushButton* ShopColours::slotButton(int slot) const
{
    return slot >= 1 && slot <= kSlotCount ? m_slotButtons[size_t(slot)] : nullptr;
}

QTextEdit* ShopColours::preview(int set) const
{
    return set >= 0 && set < kSetCount ? m_previews[size_t(set)] : nullptr;
}

QPushButton* ShopColours::pageColoursButton(int set) const
{
    return set >= 0 && set < kSetCount ? m_pageColoursButtons[size_t(set)] : nullptr;
}

// Each of the five roles is read from the setting named by keyName, so the result always reflects
// the current control values.
ColourSet ShopColours::colourSet(int set) const
{
    ColourSet s;
    for (int role = 0; role < ColourSet::kCount; ++role)
        s.colours[size_t(role)] = m_controls.colour(entry(keyName(set, role)));
    return s;
}

// The text and background colour keys of caption boxes, found from the catalogue: a colour key of a Lines
// section belongs to its multi-line box; "...Txt" is the text colour and "...BG" the background of the box of the
// key without the suffix; the bare caption and value colours of the order confirmation are text colours.
void ShopColours::bindCaptionColours()
{
    const auto& entries = ShopSettingKeys::entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const SettingDef& d = entries[i];
        // Colour keys already bound, such as those of colour boxes, are skipped, so only caption
        // colours are left to place.
        if (d.kind != SettingKind::Colour || m_controls.isBound(int(i)))
            continue;
        QString base = d.key;
        SettingControls::CaptionRole role = SettingControls::CaptionRole::Text;
        QWidget* box = nullptr;
        // A colour key in a Lines section colours that section's multi-line box and keeps the Text
        // role.
        if (ShopSettingKeys::lookup(d.section) && ShopSettingKeys::lookup(d.section)->kind == SettingKind::Lines) {
            box = m_controls.control(ShopSettingKeys::find(d.section));
        } else {
            // For example key "RDCodeBG" in section "Spec" becomes base "RDCode", name
            // "Spec/RDCode" and the Background role; a key without either suffix keeps its name
            // and the Text role.
            if (base.endsWith(QLatin1String("Txt"))) {
                base.chop(3);
            } else if (base.endsWith(QLatin1String("BG"))) {
                base.chop(2);
                role = SettingControls::CaptionRole::Background;
            }
            const QString name = d.section + QLatin1Char('/') + base;
            // Display boxes are tried first because they have no text setting of their own; the
            // catalogue control is the fallback.
            box = m_displayBoxes.value(name.toLower());
            if (!box)
                box = m_controls.control(ShopSettingKeys::find(name));
        }
        Q_ASSERT_X(box, "ShopColours", qPrintable(QStringLiteral("no box for ") + d.name()));
        if (box)
            m_controls.bindCaptionColour(int(i), box, role);
    }
    // Must run after the binding loop, since the menus are built from the caption boxes bound
    // here.
    addCaptionMenus();
}

void ShopColours::addCaptionMenus()
{
    for (QWidget* box : m_controls.captionBoxes()) {
        // The menu is parented to its box, so it is deleted with the box.
        auto* menu = new QMenu(box);
        menu->setObjectName(QStringLiteral("pop") + box->objectName());
        QAction* text = menu->addAction(QStringLiteral("Text Color"));
        text->setObjectName(QStringLiteral("textColourAction"));
        connect(text, &QAction::triggered, this,
                [this, box] { chooseCaptionColour(box, SettingControls::CaptionRole::Text); });
        // Background Color is offered only when the box has a background key; Text Color is always
        // offered, and stored outside the settings when there is no key.
        if (m_controls.captionEntry(box, SettingControls::CaptionRole::Background) >= 0) {
            QAction* back = menu->addAction(QStringLiteral("Background Color"));
            back->setObjectName(QStringLiteral("backgroundColourAction"));
            connect(back, &QAction::triggered, this,
                    [this, box] { chooseCaptionColour(box, SettingControls::CaptionRole::Background); });
        }
        m_captionMenus.insert(box, menu);
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, [box, menu](const QPoint& at) {
            QWidget* origin = box;
            // A scroll area reports the click position in its viewport's coordinates, so the
            // viewport maps it to the screen.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(box))
                origin = area->viewport();
            menu->popup(origin->mapToGlobal(at));
        });
        box->setToolTip(QStringLiteral("Right-click to choose its colors"));
    }
}

// Linear search over all sets; the first set holding box wins, and -1 means the box is in no set.
int ShopColours::setOfDependent(const QWidget* box) const
{
    for (int set = 0; set < kSetCount; ++set) {
        const auto& boxes = m_dependents[size_t(set)];
        if (std::find(boxes.begin(), boxes.end(), box) != boxes.end())
            return set;
    }
    return -1;
}

void ShopColours::refresh()
{
    // All sets are computed before any box is painted because dependent boxes need the background
    // of their own set.
    std::array<ColourSet, kSetCount> sets;
    for (int set = 0; set < kSetCount; ++set) {
        sets[size_t(set)] = colourSet(set);
        if (m_previews[size_t(set)])
            ColourPreview::paint(m_previews[size_t(set)], sets[size_t(set)]);
    }
    const QPalette app = QApplication::palette();
    const auto pageBackground = [&](const QWidget* box) {
        const int set = setOfDependent(box);
        return set >= 0 ? displayColour(sets[size_t(set)].colours[ColourSet::Background]) : app.color(QPalette::Base);
    };
    for (QWidget* box : m_controls.captionBoxes()) {
        const int text = m_controls.captionEntry(box, SettingControls::CaptionRole::Text);
        const int back = m_controls.captionEntry(box, SettingControls::CaptionRole::Background);
        // Text colour falls back from the setting to a colour chosen without a key, then to the
        // application's text colour.
        const QColor fg = text >= 0 ? displayColour(m_controls.colour(text))
                                    : m_unstoredTextColours.value(box, app.color(QPalette::Text));
        // Background falls back from the setting to the page background of the box's set, then to
        // the application's base colour.
        const QColor bg = back >= 0 ? displayColour(m_controls.colour(back)) : pageBackground(box);
        paintTextBox(box, fg, bg);
    }
    // The click text is a link on the shop page; the e-mail and method titles of the checkout take its title colour.
    if (QWidget* click = m_controls.control(entry(setting::InfoClickText)))
        paintTextBox(click, displayColour(sets[ShopSet].colours[ColourSet::Link]),
                     displayColour(sets[ShopSet].colours[ColourSet::Background]));
    // Runs after the caption loop, so these title boxes end up in the side's label colour whatever
    // was painted before.
    for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
        const QColor title = displayColour(m_controls.colour(entry(setting::DetailsLabelColour, side)));
        for (QStringView key :
             {setting::DetailsEmailTitle, setting::PaymentMethodsTitle, setting::DeliveryMethodsTitle}) {
            QWidget* box = m_controls.control(entry(key, side));
            paintTextBox(box, title, pageBackground(box));
        }
    }
}

// Unregistered slots and slots out of range get entry -1 and open no dialog.
void ShopColours::chooseSlotColour(int slot)
{
    const int e = slot >= 1 && slot <= kSlotCount ? m_slotEntries[size_t(slot)] : -1;
    if (e < 0)
        return;
    // The dialog is preset with the shown colour; the accepted colour is converted back to its
    // stored form before it is written.
    m_dialog->setCurrentColor(displayColour(m_controls.colour(e)));
    if (m_dialog->exec() != QDialog::Accepted)
        return;
    m_controls.setColour(e, storedColour(m_dialog->selectedColor()));
}

void ShopColours::chooseCaptionColour(QWidget* box, SettingControls::CaptionRole role)
{
    // Not preset: the dialog shows the colour last chosen in it.
    if (m_dialog->exec() != QDialog::Accepted)
        return;
    const QColor chosen = m_dialog->selectedColor();
    // A box with a key of this role stores the colour as a setting, and setColour reports the
    // change through coloursChanged.
    const int e = m_controls.captionEntry(box, role);
    if (e >= 0) {
        m_controls.setColour(e, storedColour(chosen));
        return;
    }
    // Without a key only a text colour is kept, in m_unstoredTextColours; nothing else reports
    // that change, so refresh is called here.
    if (role == SettingControls::CaptionRole::Text) {
        m_unstoredTextColours.insert(box, chosen);
        refresh();
    }
}

void ShopColours::choosePageColours(int set)
{
    // The dialog gets every set, not only the one being changed, together with the index of the
    // target set.
    ColourSetDialog::Sets sets;
    for (int i = 0; i < kSetCount; ++i)
        sets[size_t(i)] = colourSet(i);
    ColourSetDialog dialog(sets, set, m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ColourSet chosen = dialog.chosenSet();
    // Only the five keys of set are written; the other sets are left as they were.
    for (int role = 0; role < ColourSet::kCount; ++role)
        m_controls.setColour(entry(keyName(set, role)), chosen.colours[size_t(role)]);
}

} // namespace zt
