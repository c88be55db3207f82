/*
 * Provides layout helpers and ShopForm, which builds one settings page as a grid row by row.
 * Column 0 holds hidden copy-mode check boxes, column 1 right-aligned labels, column 2 the
 * controls (the stretching column) and column 3 the colour previews. Each adder resolves its key
 * to a ShopSettingKeys entry, names the control from a kind, the prefix and the key's last part,
 * binds it through the context's SettingControls and advances the row. A "{S}" in a key becomes
 * the form's side letter. finish is called after the last row.
 */
#include "gui/shop/ShopForm.h"

#include "core/pricelist/Paths.h"
#include "core/settings/ShopSettingKeys.h"
#include "gui/shop/ColourDisplay.h"
#include "gui/shop/SettingControls.h"
#include "gui/shop/ShopColours.h"
#include "gui/shop/ShopCopyModes.h"
#include "gui/widgets/HelpPane.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

namespace zt {

namespace {

const QString kHelpHeading = QStringLiteral(" Help on:  Other Details");

// Puts the bare name of the file the user picks into box; cancelling leaves it as it is.
void pickFile(QFileDialog* dialog, QLineEdit* box)
{
    // The dialog is shared by every pick button of its kind, so the previous choice is cleared
    // before it opens.
    dialog->selectFile(QString());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    // Only the file name is kept, e.g. a pick of "C:/img/logo.gif" stores "logo.gif".
    box->setText(QFileInfo(dialog->selectedFiles().constFirst()).fileName());
}

} // namespace

QString sided(const QString& text, ShopSide side)
{
    QString t = text;
    t.replace(QLatin1String("{S}"), QString(sideLetter(side)));
    return t;
}

int settingEntry(QStringView name, ShopSide side)
{
    return ShopSettingKeys::find(name, side);
}

QString sideCaption(ShopSide side)
{
    return side == ShopSide::Retail ? QStringLiteral("Retail") : QStringLiteral("ReSeller");
}

int sideIndex(ShopSide side)
{
    return side == ShopSide::Retail ? 0 : 1;
}

bool leavesBox(const QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // Focus lost by switching windows or opening a popup is not treated as leaving the box.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

QScrollArea* scrolled(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setWidget(content);
    // Resizable, so the content takes the scroll area's width and scrolls only vertically.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QWidget* helpPanel(const Paths& paths, int topic, const QString& name)
{
    auto* panel = new QWidget;
    auto* title = new QLabel(kHelpHeading, panel);
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    title->setPalette(pal);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    auto* pane = new HelpPane(panel);
    pane->setObjectName(name);
    loadHelpTopic(paths, topic, pane);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(pane, 1);
    return panel;
}

ShopForm::ShopForm(ShopPageContext& context, const QString& namePrefix, const QString& keySection, ShopSide s)
    : ctx(context), page(new QWidget), grid(new QGridLayout(page)), prefix(namePrefix), section(keySection), side(s)
{
    grid->setColumnStretch(2, 1);
    grid->setVerticalSpacing(4);
}

int ShopForm::entryOf(QStringView key) const
{
    // A key containing '/' is a full name; a bare key gets the form's section, e.g. "Title" in
    // section "Shop" becomes "Shop/Title". An unknown key stops debug builds at the assert;
    // otherwise -1 is returned.
    const QString name = key.contains(QLatin1Char('/')) ? key.toString() : section + QLatin1Char('/') + key.toString();
    const int e = ShopSettingKeys::find(sided(name, side), side);
    Q_ASSERT_X(e >= 0, "ShopForm", qPrintable(QStringLiteral("unknown setting ") + name));
    return e;
}

QString ShopForm::nameOf(const char* kind, QStringView key) const
{
    // e.g. kind "txt", prefix "Shop" and key "Shop/Title" give "txtShopTitle"; only the part after
    // the last '/' is used.
    return QString::fromLatin1(kind) + prefix + sided(key.toString().section(QLatin1Char('/'), -1), side);
}

QLabel* ShopForm::label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, page);
    l->setBuddy(buddy);
    return l;
}

void ShopForm::put(const QString& text, QWidget* control, QWidget* buddy)
{
    if (!text.isEmpty())
        grid->addWidget(label(text, buddy ? buddy : control), row, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(control, row, 2);
    ++row;
}

void ShopForm::putRow(const QString& text, const QList<QWidget*>& widgets, QWidget* buddy)
{
    auto* cell = new QWidget(page);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets) {
        widget->setParent(cell);
        // Plain line edits share the spare width, while colour boxes and other widgets keep their
        // natural size.
        layout->addWidget(widget, qobject_cast<QLineEdit*>(widget) && !qobject_cast<ColourBox*>(widget) ? 1 : 0);
    }
    layout->addStretch(0);
    put(text, cell, buddy ? buddy : widgets.value(0));
}

QLineEdit* ShopForm::makeText(QStringView key, const QString& name)
{
    auto* box = new QLineEdit(page);
    box->setObjectName(name.isEmpty() ? nameOf("txt", key) : name);
    ctx.controls.bindText(entryOf(key), box);
    return box;
}

QLineEdit* ShopForm::text(const QString& text, QStringView key, const QString& name)
{
    QLineEdit* box = makeText(key, name);
    const QString bare = key.toString().section(QLatin1Char('/'), -1);
    // Keys ending in "BGImage" or named "Pic" get an image picker, and keys containing "Html" an
    // insert-file picker.
    const bool image = bare.endsWith(QLatin1String("BGImage")) || bare == QLatin1String("Pic");
    const bool insert = bare.contains(QLatin1String("Html"));
    if (image || insert) {
        auto* pick = new QPushButton(QStringLiteral("..."), page);
        // The button's name is the box's name with its first three characters replaced, e.g.
        // "txtShopX" gives "spdPickShopX".
        pick->setObjectName(QStringLiteral("spdPick") + box->objectName().mid(3));
        pick->setToolTip(QStringLiteral("Select File"));
        pick->setAutoDefault(false);
        pick->setFixedWidth(pick->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
        QFileDialog* dialog = image ? ctx.imageDialog : ctx.insertDialog;
        // The box is the connection's context, so the click handler goes away with the box.
        QObject::connect(pick, &QPushButton::clicked, box, [dialog, box] { pickFile(dialog, box); });
        putRow(text, {box, pick}, box);
    } else {
        put(text, box);
    }
    return box;
}

QPlainTextEdit* ShopForm::memo(const QString& text, QStringView linesSection, const QString& name, int lines)
{
    auto* box = new QPlainTextEdit(page);
    box->setObjectName(name);
    box->setTabChangesFocus(true);
    // High enough for the given number of text lines plus 12 pixels of frame.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * lines + 12);
    // Looked up by the name as given: neither the form's section nor the side letter is applied.
    const int e = ShopSettingKeys::find(linesSection, side);
    Q_ASSERT(e >= 0);
    ctx.controls.bindLines(e, box);
    // Top-aligned, so the label sits at the memo's first line rather than its middle.
    grid->addWidget(label(text, box), row, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(box, row, 2);
    ++row;
    return box;
}

QCheckBox* ShopForm::check(const QString& text, QStringView key)
{
    auto* box = new QCheckBox(text, page);
    box->setObjectName(nameOf("chk", key));
    ctx.controls.bindFlag(entryOf(key), box);
    // The check box carries its own text, so no column-1 label is added.
    grid->addWidget(box, row++, 2);
    return box;
}

QComboBox* ShopForm::combo(const QString& text, QStringView key, const QString& name)
{
    auto* box = new QComboBox(page);
    box->setObjectName(name.isEmpty() ? nameOf("cbo", key) : name);
    ctx.controls.bindIndex(entryOf(key), box);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    putRow(text, {box});
    return box;
}

QButtonGroup* ShopForm::radio(const QString& text, QStringView key, const QString& name, int columns)
{
    const int e = entryOf(key);
    auto* group = new QButtonGroup(page);
    group->setObjectName(name);
    auto* box = new QWidget(page);
    box->setObjectName(name);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Button ids equal item positions so the bound index matches the list. Buttons fill rows left
    // to right, e.g. six items in four columns give rows of four and two.
    const QStringList items = ShopSettingKeys::entries()[size_t(e)].indexItems;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), box);
        button->setObjectName(name + QString::number(i));
        group->addButton(button, i);
        layout->addWidget(button, i / columns, i % columns);
    }
    ctx.controls.bindIndex(e, group);
    // The label focuses the first button.
    put(text, box, group->button(0));
    return group;
}

ColourBox* ShopForm::colour(const QString& text, QStringView key, int slot)
{
    const int e = entryOf(key);
    QString name = nameOf("txt", key);
    if (name.endsWith(QLatin1String("BG")))
        name.chop(2); // Spec/NBGColBG is the box txtSpecNBGCol
    auto* box = new ColourBox(page);
    box->setObjectName(name);
    ctx.controls.bindColourBox(e, box);
    auto* button = new QPushButton(QStringLiteral("Select Color"), page);
    button->setObjectName(QStringLiteral("spdColor%1").arg(slot));
    button->setAutoDefault(false);
    ShopColours& colours = ctx.colours;
    // Each colour button opens the chooser for its own slot only.
    QObject::connect(button, &QPushButton::clicked, &colours, [&colours, slot] { colours.chooseSlotColour(slot); });
    colours.addSlot(slot, e, box, button);
    // The label's buddy is the colour button rather than the colour box.
    putRow(text, {box, button}, button);
    return box;
}

QLineEdit* ShopForm::display(const QString& text, const QString& key, const QString& shown)
{
    auto* box = new QLineEdit(shown, page);
    box->setReadOnly(true);
    box->setObjectName(nameOf("txt", key));
    // Read-only and not bound to a setting; ShopColours gets it under the full sided name of the
    // key.
    ctx.colours.addDisplayBox(sided(section + QLatin1Char('/') + key, side), box);
    put(text, box);
    return box;
}

QWidget* ShopForm::colourSetPanel(int set)
{
    // The first colour row is remembered so that the preview panel can span exactly the role rows
    // added below.
    const int firstRow = row;
    for (int role = 0; role < ColourSet::kCount; ++role) {
        const QString key = ShopColours::keyName(set, role).section(QLatin1Char('/'), 1);
        // Slots are numbered consecutively per set: the set's first slot plus the role.
        colour(ShopColours::roleLabel(role), key, ShopColours::firstSlot(set) + role);
    }
    auto* panel = new QWidget(page);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 0, 0, 0);
    auto* preview = new QTextEdit(panel);
    preview->setObjectName(ShopColours::previewName(set));
    ColourPreview::setUp(preview, ColourSet{});
    auto* button = new QPushButton(QStringLiteral("Select Page Colors"), panel);
    button->setObjectName(QStringLiteral("spdPageColors%1").arg(set));
    button->setAutoDefault(false);
    ShopColours& colours = ctx.colours;
    QObject::connect(button, &QPushButton::clicked, &colours, [&colours, set] { colours.choosePageColours(set); });
    colours.addPreview(set, preview, button);
    layout->addWidget(preview);
    layout->addWidget(button);
    layout->addStretch();
    grid->addWidget(panel, firstRow, 3, ColourSet::kCount, 1, Qt::AlignTop);
    return panel;
}

void ShopForm::copyItems(bool checkout, int set)
{
    const auto& items = ShopCopyModes::items(checkout);
    const QString setBackground = ShopColours::keyName(set, ColourSet::Background);
    // Items are numbered from 1 to match the check boxes, so the definition is at item - 1.
    for (int item = 1; item <= ShopCopyModes::kItemCount; ++item) {
        const ShopCopyModes::Item& def = items[size_t(item - 1)];
        const QString label = QString::fromLatin1(def.label);
        const QString first = ShopCopyModes::fullName(section, def.keys.first());
        // An item whose first key, once sided, is the set's background key starts a colour block.
        // It gets five check boxes on consecutive rows, the colour panel instead of one control,
        // and item skips the next four numbers.
        const bool colours = sided(first, side) == setBackground;
        for (int i = item; i <= (colours ? item + 4 : item); ++i) {
            auto* check = new QCheckBox(page);
            check->setObjectName(QStringLiteral("chk%1%2%3")
                                     .arg(sideLetter(side))
                                     .arg(checkout ? QStringLiteral("COut") : QStringLiteral("Nav"))
                                     .arg(i));
            // The boxes start ticked and hidden; a copy mode shows them.
            check->setChecked(true);
            check->setVisible(false);
            check->setToolTip(QStringLiteral("Copy this item"));
            ctx.copyModes.addCheck(checkout, side, i, check);
            grid->addWidget(check, row + i - item, 0);
        }
        if (colours) {
            colourSetPanel(set);
            item += 4;
            continue;
        }
        const int e = settingEntry(first, side);
        // The control follows the setting's kind: an index gets a combo, line lists get a memo
        // tied to the colour set, and two or more text keys share one row of boxes.
        switch (ShopSettingKeys::entries()[size_t(e)].kind) {
        case SettingKind::Index: combo(label, def.keys.first()); break;
        case SettingKind::Lines:
            ctx.colours.addDependent(set, memo(label, first, QStringLiteral("memCOut%1OInfo").arg(sideLetter(side))));
            break;
        default:
            if (def.keys.size() > 1 &&
                ShopSettingKeys::entries()[size_t(settingEntry(ShopCopyModes::fullName(section, def.keys.at(1)), side))]
                        .kind == SettingKind::Text) {
                QList<QWidget*> boxes;
                for (const QString& key : def.keys)
                    boxes << makeText(key);
                putRow(label, boxes);
            } else {
                QLineEdit* box = text(label, def.keys.first());
                // On the checkout pages the first item's box also follows the colour set.
                if (checkout && item == 1)
                    ctx.colours.addDependent(set, box);
            }
            break;
        }
    }
}

void ShopForm::heading(const QString& text)
{
    // Section headings span the label and control columns.
    grid->addWidget(zt::heading(text, page), row++, 1, 1, 2);
}

void ShopForm::finish()
{
    // The stretch goes below the last row used, so finish must come after every other adder.
    grid->setRowStretch(row, 1);
}

} // namespace zt
