/*
 * Ties widgets on the shop pages to entries of the ShopSettingKeys table by entry index. Each bind
 * call records one Binding of a kind, and value and setRaw read and write the widget according to
 * that kind. store copies every bound entry into ShopSettings, and show does the reverse with
 * m_quiet set, so the widgets' change signals report nothing until one coloursChanged and one
 * edited call at the end. Caption colours keep their value in the Binding rather than in a widget,
 * and all display-order entries share one list widget, each reading the row of its displayColumn.
 */
#include "gui/shop/SettingControls.h"

#include "core/settings/ShopSettingKeys.h"
#include "core/settings/ShopSettings.h"
#include "gui/shop/ColourDisplay.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace zt {

namespace {

// entry indexes the settings table directly and must lie inside it.
const SettingDef& def(int entry)
{
    return ShopSettingKeys::entries()[size_t(entry)];
}

void selectInGroup(QButtonGroup* group, int id)
{
    QAbstractButton* button = group->button(id);
    if (button) {
        button->setChecked(true);
        return;
    }
    // No item: every button clear.
    const bool exclusive = group->exclusive();
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(exclusive);
}

} // namespace

QStringList linesOf(const QPlainTextEdit* box)
{
    const QString text = box->toPlainText();
    // Empty text gives an empty list, not one empty line. setLines joins with the same separator,
    // so ["a", "b"] round-trips through "a\nb", while a list of one empty line comes back empty.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

void setLines(QPlainTextEdit* box, const QStringList& lines)
{
    box->setPlainText(lines.join(QLatin1Char('\n')));
}

SettingControls::Binding& SettingControls::binding(int entry)
{
    // The table grows to the full entry count on the first bind and never again, so Binding
    // references from earlier calls stay valid.
    if (m_bindings.size() < ShopSettingKeys::entries().size())
        m_bindings.resize(ShopSettingKeys::entries().size());
    Q_ASSERT(entry >= 0 && size_t(entry) < m_bindings.size());
    // Every bind goes through here, so in debug builds binding a setting twice asserts.
    Q_ASSERT_X(m_bindings[size_t(entry)].kind == Kind::None, "SettingControls", "a setting bound twice");
    return m_bindings[size_t(entry)];
}

const SettingControls::Binding* SettingControls::find(int entry) const
{
    // Returns null for entries that are out of range or unbound, and every reader treats them as
    // absent.
    if (entry < 0 || size_t(entry) >= m_bindings.size() || m_bindings[size_t(entry)].kind == Kind::None)
        return nullptr;
    return &m_bindings[size_t(entry)];
}

void SettingControls::bindText(int entry, QLineEdit* box)
{
    Binding& b = binding(entry);
    b.kind = Kind::LineEdit;
    b.widget = box;
    // textChanged also fires on the setText in setRaw, which is why show sets m_quiet.
    QObject::connect(box, &QLineEdit::textChanged, box, [this] { notifyEdited(); });
    // A non-positive maxLength leaves the box's own limit in place.
    if (def(entry).maxLength > 0)
        box->setMaxLength(def(entry).maxLength);
}

void SettingControls::bindLines(int entry, QPlainTextEdit* box)
{
    Binding& b = binding(entry);
    b.kind = Kind::Memo;
    b.widget = box;
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [this] { notifyEdited(); });
}

void SettingControls::bindFlag(int entry, QCheckBox* box)
{
    Binding& b = binding(entry);
    b.kind = Kind::Check;
    b.widget = box;
    QObject::connect(box, &QCheckBox::toggled, box, [this] { notifyEdited(); });
}

void SettingControls::bindIndex(int entry, QComboBox* box)
{
    Binding& b = binding(entry);
    b.kind = Kind::Combo;
    b.widget = box;
    // Items come from the setting's definition only when the combo is empty, so a combo filled by
    // its page keeps its own list.
    if (box->count() == 0)
        box->addItems(def(entry).indexItems);
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [this] { notifyEdited(); });
}

void SettingControls::bindIndex(int entry, QButtonGroup* group)
{
    Binding& b = binding(entry);
    b.kind = Kind::Radio;
    b.group = group;
    // widget is the button with id 0, or null when there is none; the value itself is read from
    // the group's checkedId.
    b.widget = group->button(0);
    QObject::connect(group, &QButtonGroup::idToggled, group, [this] { notifyEdited(); });
}

void SettingControls::bindColourBox(int entry, ColourBox* box)
{
    Binding& b = binding(entry);
    b.kind = Kind::Colour;
    b.widget = box;
    // The default colour is set before connecting, so binding raises no edited notice.
    box->setColour(quint32(def(entry).defaultNumber));
    QObject::connect(box, &ColourBox::colourChanged, box, [this] { notifyEdited(); });
}

void SettingControls::bindCaptionColour(int entry, QWidget* box, CaptionRole role)
{
    Binding& b = binding(entry);
    b.kind = Kind::Caption;
    b.widget = box;
    b.role = role;
    // A caption colour has no widget of its own: the number lives in the Binding and changes only
    // through setRaw.
    b.colour = def(entry).defaultNumber;
    auto it = m_captionEntries.find(box);
    if (it == m_captionEntries.end()) {
        // A box can carry two caption colours, one per role. A new box starts with -1 for both and
        // is remembered in m_captionBoxes in binding order.
        it = m_captionEntries.insert(box, {-1, -1});
        m_captionBoxes.push_back(box);
    }
    (role == CaptionRole::Text ? it->first : it->second) = entry;
}

void SettingControls::bindDisplayOrder(QListWidget* list)
{
    m_displayOrder = list;
    const QAbstractItemModel* model = list->model();
    // The model signals catch drags and the in-place setText of the move buttons as well as
    // inserts and removals, so any change to the list marks the settings edited.
    QObject::connect(model, &QAbstractItemModel::rowsMoved, list, [this] { notifyEdited(); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list, [this] { notifyEdited(); });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, [this] { notifyEdited(); });
    QObject::connect(model, &QAbstractItemModel::dataChanged, list, [this] { notifyEdited(); });
    for (int entry : ShopSettingKeys::displayOrderEntries()) {
        Binding& b = binding(entry);
        b.kind = Kind::DisplayOrder;
        b.widget = list;
        // Each display-order entry adds one row with its default text, in the order
        // displayOrderEntries gives.
        list->addItem(def(entry).defaultText);
    }
}

bool SettingControls::isBound(int entry) const
{
    return find(entry) != nullptr;
}

QWidget* SettingControls::control(int entry) const
{
    const Binding* b = find(entry);
    return b ? b->widget : nullptr;
}

QButtonGroup* SettingControls::group(int entry) const
{
    const Binding* b = find(entry);
    return b ? b->group : nullptr;
}

int SettingControls::captionEntry(const QWidget* box, CaptionRole role) const
{
    const auto it = m_captionEntries.constFind(box);
    if (it == m_captionEntries.constEnd())
        return -1;
    // Returns -1 when the box is unknown or that role was never bound.
    return role == CaptionRole::Text ? it->first : it->second;
}

SettingControls::Value SettingControls::value(int entry) const
{
    // An unbound entry returns this Value untouched.
    Value v;
    const Binding* b = find(entry);
    if (!b)
        return v;
    switch (b->kind) {
    case Kind::None: break;
    case Kind::LineEdit: v.text = static_cast<QLineEdit*>(b->widget)->text(); break;
    case Kind::Memo: v.lines = linesOf(static_cast<QPlainTextEdit*>(b->widget)); break;
    // A check becomes 1 or 0; combos and radio groups give -1 when nothing is selected.
    case Kind::Check: v.number = static_cast<QCheckBox*>(b->widget)->isChecked() ? 1 : 0; break;
    case Kind::Combo: v.number = static_cast<QComboBox*>(b->widget)->currentIndex(); break;
    case Kind::Radio: v.number = b->group->checkedId(); break;
    case Kind::Colour: v.number = static_cast<ColourBox*>(b->widget)->colour(); break;
    case Kind::Caption: v.number = b->colour; break;
    case Kind::DisplayOrder: {
        // displayColumn counts from 1, so column 3 reads row 2; a missing row reads as empty text.
        const int row = def(entry).displayColumn - 1;
        QListWidgetItem* item = m_displayOrder->item(row);
        v.text = item ? item->text() : QString();
        break;
    }
    }
    return v;
}

void SettingControls::setRaw(int entry, const Value& v)
{
    // find is const, and this non-const method owns m_bindings, so the cast only drops the const
    // that find adds.
    Binding* b = const_cast<Binding*>(find(entry));
    if (!b)
        return;
    switch (b->kind) {
    case Kind::None: break;
    case Kind::LineEdit: static_cast<QLineEdit*>(b->widget)->setText(v.text); break;
    case Kind::Memo: zt::setLines(static_cast<QPlainTextEdit*>(b->widget), v.lines); break;
    case Kind::Check: static_cast<QCheckBox*>(b->widget)->setChecked(v.number != 0); break;
    case Kind::Combo: {
        auto* box = static_cast<QComboBox*>(b->widget);
        // An index outside the items clears the selection; for example, 5 in a three-item combo
        // sets -1.
        box->setCurrentIndex(v.number >= 0 && v.number < box->count() ? int(v.number) : -1);
        break;
    }
    case Kind::Radio: selectInGroup(b->group, int(v.number)); break;
    case Kind::Colour: static_cast<ColourBox*>(b->widget)->setColour(quint32(v.number)); break;
    // Only the low 32 bits are kept, stored as a non-negative number.
    case Kind::Caption: b->colour = qint64(quint32(v.number)); break;
    case Kind::DisplayOrder: {
        const int row = def(entry).displayColumn - 1;
        // The text is trimmed before it goes into the row.
        if (QListWidgetItem* item = m_displayOrder->item(row))
            item->setText(v.text.trimmed());
        break;
    }
    }
}

void SettingControls::setValue(int entry, const Value& value)
{
    setRaw(entry, value);
    // The test uses the setting's kind, not the binding's, so a caption colour also raises
    // coloursChanged.
    if (def(entry).kind == SettingKind::Colour && !m_quiet && coloursChanged)
        coloursChanged();
    // edited follows every setValue unless the controls are quiet.
    notifyEdited();
}

void SettingControls::notifyEdited() const
{
    if (!m_quiet && edited)
        edited();
}

std::vector<SettingControls::Value> SettingControls::values() const
{
    // One Value per table entry; unbound entries stay default.
    std::vector<Value> all(ShopSettingKeys::entries().size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = value(int(i));
    return all;
}

void SettingControls::setColour(int entry, quint32 colour)
{
    Value v;
    v.number = colour;
    setValue(entry, v);
}

void SettingControls::store(ShopSettings& settings) const
{
    const auto& entries = ShopSettingKeys::entries();
    QStringList order;
    for (size_t i = 0; i < entries.size(); ++i) {
        const SettingDef& d = entries[i];
        // Unbound entries are skipped, so store never overwrites settings that no widget shows.
        if (!isBound(int(i)))
            continue;
        const Value v = value(int(i));
        const QString name = d.name();
        if (d.role == SettingDef::Role::DisplayOrder) {
            // Display-order texts are gathered in table order and written once, as one list, after
            // the loop.
            order.append(v.text);
            continue;
        }
        switch (d.kind) {
        case SettingKind::Text: settings.setText(name, v.text); break;
        case SettingKind::Colour: settings.setColour(name, quint32(v.number)); break;
        case SettingKind::Index: settings.setIndex(name, int(v.number)); break;
        case SettingKind::Flag: settings.setFlag(name, v.number != 0); break;
        case SettingKind::Lines: settings.setLines(name, v.lines); break;
        }
    }
    // When no list is bound, the display order in the settings is left alone.
    if (m_displayOrder)
        settings.setDisplayOrder(order);
}

void SettingControls::show(const ShopSettings& settings)
{
    // While quiet, notifyEdited does nothing, so the widgets' change signals fired by each setRaw
    // report nothing.
    m_quiet = true;
    const auto& entries = ShopSettingKeys::entries();
    const QStringList order = settings.displayOrder();
    for (size_t i = 0; i < entries.size(); ++i) {
        const SettingDef& d = entries[i];
        if (!isBound(int(i)))
            continue;
        const QString name = d.name();
        Value v;
        if (d.role == SettingDef::Role::DisplayOrder) {
            // QStringList::value gives an empty string past the end; for example, a four-name
            // order leaves column 6 empty.
            v.text = order.value(d.displayColumn - 1);
        } else {
            switch (d.kind) {
            case SettingKind::Text: v.text = settings.text(name); break;
            case SettingKind::Colour: v.number = settings.colour(name); break;
            case SettingKind::Index: v.number = settings.index(name); break;
            case SettingKind::Flag: v.number = settings.flag(name) ? 1 : 0; break;
            case SettingKind::Lines: v.lines = settings.lines(name); break;
            }
        }
        setRaw(int(i), v);
    }
    m_quiet = false;
    // After the loop each callback fires once, so listeners refresh once per load; coloursChanged
    // runs whenever it is set, even if no colour is bound.
    if (coloursChanged)
        coloursChanged();
    notifyEdited();
}

} // namespace zt
