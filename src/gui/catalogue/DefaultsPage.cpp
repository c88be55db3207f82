/*
 * Builds the four-tab defaults page and drives it. The constructor creates each tab's widgets,
 * then refresh fills the read-only labels and check boxes from the store's registry row, and
 * offerApplyValues sets up the apply tool's boxes. Each of the three edit buttons builds a
 * RegistryDialog subclass over the registry table and hands it to runRegistryDialog. That method
 * puts the row into edit state, runs the dialog modally, finishes the edit by the dialog's result
 * and then redisplays the row. The Apply and Convert buttons check their selectors, ask for
 * confirmation and call ApplyTool over the whole store. Afterwards they emit productsChanged,
 * except when a tax rate is refused.
 */
#include "gui/catalogue/DefaultsPage.h"

#include "core/base/UserMessages.h"
#include "core/catalogue/ApplyTool.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "gui/catalogue/ApplyValuesDialog.h"
#include "gui/catalogue/DefaultRatesDialog.h"
#include "gui/catalogue/WeightUnitsDialog.h"
#include "gui/widgets/TableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zt {
namespace {

namespace AT = ApplyTool;

// Help files sent out through helpTopicRequested. The default-rates and apply-values dialogs both
// use the first one.
const QString kDefRatesHelp = QStringLiteral("hlpMainDefRates.rtf");
const QString kIntSetHelp = QStringLiteral("hlpMainIntSet.rtf");

// Starts with no current item, so the tools' checks can tell that nothing was picked yet.
// AdjustToContents sizes the box to its longest item text.
QComboBox* selector(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    return b;
}

// A check box for display only. Mouse events pass through it and it never takes focus, so the user
// can't toggle it by mouse or keyboard, while setChecked from refresh still shows the registry
// value.
QCheckBox* readOnlyCheck(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

// The tabs are built before refresh, so every label that refresh writes already exists.
// offerApplyValues runs last to disable the scope and value boxes while the field selector has no
// item.
DefaultsPage::DefaultsPage(PriceListStore& data, UserMessages& messages, QWidget* parent)
    : QWidget(parent), m_data(data), m_messages(messages)
{
    setObjectName(QStringLiteral("DefaultsPage"));
    m_subPages = new QTabWidget(this);
    m_subPages->setObjectName(QStringLiteral("defaultsPages"));
    m_subPages->addTab(makeDefaultRatesPage(), QStringLiteral("Default Rates"));
    m_subPages->addTab(makeApplyValuesPage(), QStringLiteral("Apply Values"));
    m_subPages->addTab(makeOtherToolsPage(), QStringLiteral("Other Tools"));
    m_subPages->addTab(makeIntSettingsPage(), QStringLiteral("International Settings"));
    // Tab changes are forwarded directly to this page's own subPageChanged signal.
    connect(m_subPages, &QTabWidget::currentChanged, this, &DefaultsPage::subPageChanged);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_subPages);
    refresh();
    offerApplyValues();
}

DefaultsPage::~DefaultsPage() = default;

// Precondition: group's layout must already be a QFormLayout, because the static_cast is
// unchecked. Every caller sets one before its first addValue.
QLabel* DefaultsPage::addValue(QWidget* group, const QString& caption, const char* name)
{
    auto* value = new QLabel(group);
    value->setObjectName(QString::fromLatin1(name));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setMinimumWidth(90);
    static_cast<QFormLayout*>(group->layout())->addRow(caption, value);
    return value;
}

QWidget* DefaultsPage::makeDefaultRatesPage()
{
    auto* page = new QWidget(m_subPages);
    page->setObjectName(QStringLiteral("defaultRatesTab"));

    auto* defaults = new QGroupBox(QStringLiteral("Default Values"), page);
    defaults->setObjectName(QStringLiteral("defaultValuesBox"));
    auto* defaultsLayout = new QHBoxLayout(defaults);
    auto* general = new QWidget(defaults);
    general->setLayout(new QFormLayout);
    m_defTax = addValue(general, QStringLiteral("Tax Rate:"), "dbDefTax");
    m_defWeight = addValue(general, QStringLiteral("Weight:"), "dbDefWeight");
    m_defQWeight = addValue(general, QStringLiteral("Qty / Weight:"), "dbDefQWeight");
    m_defQType = addValue(general, QStringLiteral("Qty Type:"), "dbDefQType");
    // Makes the quantity type label at least as wide as the text "6 Digit Quantity" plus 8 pixels,
    // so a name of that length fits.
    m_defQType->setMinimumWidth(m_defQType->fontMetrics().horizontalAdvance(QStringLiteral("6 Digit Quantity")) + 8);
    auto* markUps = new QGroupBox(QStringLiteral("Mark Up Rates"), defaults);
    markUps->setLayout(new QFormLayout);
    m_defNMUp = addValue(markUps, QStringLiteral("Normal:"), "dbDefNMUp");
    m_defRMUp = addValue(markUps, QStringLiteral("ReSeller:"), "dbDefRMUp");
    auto* ship = new QGroupBox(QStringLiteral("S/H Table to Use"), defaults);
    ship->setLayout(new QFormLayout);
    m_defNShip = addValue(ship, QStringLiteral("Retail:"), "dbDefNShip");
    m_defRShip = addValue(ship, QStringLiteral("ReSeller:"), "dbDefRShip");
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(markUps);
    rightColumn->addWidget(ship);
    defaultsLayout->addWidget(general, 1);
    defaultsLayout->addLayout(rightColumn, 1);
    m_editDefaultRatesButton = pushButton(page, "spdEditDefValues", QStringLiteral("&Edit Default Rates"),
                                          QStringLiteral("Edit Default Rates"));
    connect(m_editDefaultRatesButton, &QPushButton::clicked, this, &DefaultsPage::editDefaultRates);

    auto* applyTo = new QGroupBox(QStringLiteral("Apply to - Default Values"), page);
    applyTo->setObjectName(QStringLiteral("applyValuesBox"));
    // Kept in a variable because rows that hold other widgets, the special check boxes and Display
    // Both, are added to it directly alongside the addValue rows.
    auto* applyLayout = new QFormLayout;
    applyTo->setLayout(applyLayout);
    m_apThumb = addValue(applyTo, QStringLiteral("ThumbNail:"), "dbApThumb");
    m_apBuyPrice = addValue(applyTo, QStringLiteral("Buy Price:"), "dbApBuyPrice");
    m_apUrl = addValue(applyTo, QStringLiteral("URL Addr:"), "dbApURLAddr");
    m_apUrl->setWordWrap(true);
    auto* specials = new QWidget(applyTo);
    auto* specialsLayout = new QHBoxLayout(specials);
    specialsLayout->setContentsMargins(0, 0, 0, 0);
    m_apNSpec = readOnlyCheck(specials, "dbApNSpec", QStringLiteral("Retail"));
    m_apRSpec = readOnlyCheck(specials, "dbApRSpec", QStringLiteral("ReSeller"));
    specialsLayout->addWidget(m_apNSpec);
    specialsLayout->addWidget(m_apRSpec);
    specialsLayout->addStretch();
    applyLayout->addRow(QStringLiteral("Current Special:"), specials);
    m_apBoth = readOnlyCheck(applyTo, "dbApBoth", QStringLiteral("Display Both"));
    // An empty caption puts Display Both in the field column, under the special check boxes.
    applyLayout->addRow(QString(), m_apBoth);
    m_editApplyValuesButton = pushButton(page, "spdEditApValues", QStringLiteral("Edit &Apply to Values"),
                                         QStringLiteral("Edit Default - Apply to Values"));
    connect(m_editApplyValuesButton, &QPushButton::clicked, this, &DefaultsPage::editApplyValues);

    auto* layout = new QGridLayout(page);
    layout->addWidget(defaults, 0, 0);
    layout->addWidget(applyTo, 0, 1);
    layout->addWidget(m_editDefaultRatesButton, 1, 0, Qt::AlignLeft);
    layout->addWidget(m_editApplyValuesButton, 1, 1, Qt::AlignLeft);
    // Row 2 is empty and takes the spare height, keeping the groups and buttons at the top of the
    // tab.
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    return page;
}

QWidget* DefaultsPage::makeApplyValuesPage()
{
    auto* page = new QWidget(m_subPages);
    page->setObjectName(QStringLiteral("applyValuesTab"));
    // Field and scope start with no item. The value box is a plain combo box whose items,
    // editability and enabled state are set for each field by offerApplyValues.
    m_applyFieldChoice = selector(page, "cboApply", AT::itemTexts());
    m_applyScopeChoice = selector(page, "cboApplyFor", AT::scopeTexts());
    m_applyValueChoice = new QComboBox(page);
    m_applyValueChoice->setObjectName(QStringLiteral("applyValueEdit"));
    m_applyValueChoice->setMinimumWidth(220);
    m_applyButton = pushButton(page, "spdApply", QStringLiteral("&Apply"), QStringLiteral("Apply the Value"));
    // A change in either selector rebuilds the value box. Changing the field also re-reads the
    // preset from the registry.
    connect(m_applyFieldChoice, &QComboBox::currentIndexChanged, this, &DefaultsPage::offerApplyValues);
    connect(m_applyScopeChoice, &QComboBox::currentIndexChanged, this, &DefaultsPage::offerApplyValues);
    connect(m_applyButton, &QPushButton::clicked, this, &DefaultsPage::applyValue);

    auto* layout = new QGridLayout(page);
    const struct {
        const char* caption;
        QWidget* box;
    } rows[] = {{"Set the", m_applyFieldChoice}, {"for", m_applyScopeChoice}, {"to", m_applyValueChoice}};
    // One grid row per label and buddy box. After the loop, row is 3, so the Apply button goes
    // under the last box and row 4 takes the spare height.
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromLatin1(r.caption), page);
        label->setBuddy(r.box);
        layout->addWidget(label, row, 0);
        layout->addWidget(r.box, row, 1);
        ++row;
    }
    layout->addWidget(m_applyButton, row, 1, Qt::AlignLeft);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(row + 1, 1);
    return page;
}

QWidget* DefaultsPage::makeOtherToolsPage()
{
    auto* page = new QWidget(m_subPages);
    page->setObjectName(QStringLiteral("otherToolsTab"));
    // The conversion item index is later passed to ApplyTool as a flag: item 0 gives true, and any
    // other item gives false.
    m_shortDescriptionChoice = selector(page, "cboApShortDesc", AT::conversionTexts());
    m_conversionScopeChoice = selector(page, "cboToolsApplyFor", AT::scopeTexts());
    m_convertButton = pushButton(page, "spdToolsApply", QStringLiteral("&Apply"), QStringLiteral("Convert"));
    connect(m_convertButton, &QPushButton::clicked, this, &DefaultsPage::convertShortDescriptions);

    auto* layout = new QGridLayout(page);
    auto* descLabel = new QLabel(QStringLiteral("Short Description"), page);
    descLabel->setBuddy(m_shortDescriptionChoice);
    auto* forLabel = new QLabel(QStringLiteral("For"), page);
    forLabel->setBuddy(m_conversionScopeChoice);
    layout->addWidget(descLabel, 0, 0);
    layout->addWidget(m_shortDescriptionChoice, 0, 1);
    layout->addWidget(forLabel, 1, 0);
    layout->addWidget(m_conversionScopeChoice, 1, 1);
    layout->addWidget(m_convertButton, 2, 1, Qt::AlignLeft);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(3, 1);
    return page;
}

QWidget* DefaultsPage::makeIntSettingsPage()
{
    auto* page = new QWidget(m_subPages);
    page->setObjectName(QStringLiteral("weightUnitsTab"));
    auto* group = new QGroupBox(QStringLiteral("Weight Units"), page);
    group->setObjectName(QStringLiteral("weightUnitsBox"));
    group->setLayout(new QFormLayout);
    m_baseUnitSymbol = addValue(group, QStringLiteral("Base Unit Symbol:"), "dbBWght");
    m_majorUnitSymbol = addValue(group, QStringLiteral("Major Unit Symbol:"), "dbMWght");
    m_baseUnitsPerMajor = addValue(group, QStringLiteral("Base Units per Major:"), "dbBPerMWght");
    m_editWeightUnitsButton =
        pushButton(page, "spdEditWeights", QStringLiteral("&Edit Weight Units"), QStringLiteral("Edit Weight Units"));
    connect(m_editWeightUnitsButton, &QPushButton::clicked, this, &DefaultsPage::editWeightUnits);
    auto* layout = new QGridLayout(page);
    layout->addWidget(group, 0, 0);
    layout->addWidget(m_editWeightUnitsButton, 1, 0, Qt::AlignLeft);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    return page;
}

// Does nothing when the store has no registry table or the table's slot() is negative, so the
// labels keep whatever they showed before.
void DefaultsPage::refresh()
{
    const Table* reg = m_data.registry();
    if (!reg || reg->slot() < 0)
        return;
    m_defTax->setText(AT::rateText(reg->number(field::DefaultTaxRate)));
    m_defWeight->setText(AT::numberText(reg->number(field::DefaultWeight)));
    m_defQWeight->setText(AT::numberText(reg->number(field::DefaultQuantityWeight)));
    // The quantity type and the two shipping tables are shown from the text fields CQtyType,
    // CNShip and CRShip, not from the integer fields the rates dialog writes.
    m_defQType->setText(reg->text(u"CQtyType"));
    m_defNMUp->setText(AT::rateText(reg->number(field::DefaultRetailMarkup)));
    m_defRMUp->setText(AT::rateText(reg->number(field::DefaultResellerMarkup)));
    m_defNShip->setText(reg->text(u"CNShip"));
    m_defRShip->setText(reg->text(u"CRShip"));
    m_apThumb->setText(reg->text(field::ApplyThumbnail));
    m_apBuyPrice->setText(AT::moneyText(reg->number(field::ApplyBuyPrice)));
    m_apUrl->setText(reg->text(field::ApplyUrlAddress));
    m_apNSpec->setChecked(reg->logical(field::ApplyRetailSpecial));
    m_apRSpec->setChecked(reg->logical(field::ApplyResellerSpecial));
    m_apBoth->setChecked(reg->logical(field::ApplyDisplayBoth));
    m_baseUnitSymbol->setText(reg->text(field::BaseWeightUnit));
    m_majorUnitSymbol->setText(reg->text(field::MajorWeightUnit));
    m_baseUnitsPerMajor->setText(AT::numberText(reg->number(field::BaseUnitsPerMajor)));
}

// setCurrentIndex(-1) emits currentIndexChanged only when the index actually changes.
// offerApplyValues is therefore also called directly, so the scope and value boxes are disabled in
// every case.
void DefaultsPage::resetApplySelector()
{
    m_applyFieldChoice->setCurrentIndex(-1);
    offerApplyValues();
}

// Precondition: the store has a registry table, since it is dereferenced directly. A row left in
// any state other than Browse is cancelled first, so unposted changes are dropped and the dialog
// starts from the row as stored. If edit fails, the error is shown and the dialog never opens.
void DefaultsPage::runRegistryDialog(RegistryDialog& dialog)
{
    Table& reg = *m_data.registry();
    if (reg.state() != Table::State::Browse) // the dialog works on the row as it stood
        reg.cancel();
    if (!reg.edit()) {
        m_messages.error(reg.errorString());
        return;
    }
    // finishRowEdit is told whether exec returned Accepted. The page then redisplays the row and
    // rebuilds the apply value box, whose preset is read from the registry and may just have
    // changed.
    zt::finishRowEdit(reg, dialog.exec() == QDialog::Accepted, m_messages);
    refresh();
    offerApplyValues();
}

void DefaultsPage::editDefaultRates()
{
    Table& reg = *m_data.registry();
    DefaultRatesDialog dialog(reg, m_messages, this);
    // The lambda turns the dialog's generic help request into this page's signal with the topic
    // file. The connection is dropped when the dialog, which lives only in this stack frame, is
    // destroyed.
    connect(&dialog, &RegistryDialog::helpRequested, this, [this] { emit helpTopicRequested(kDefRatesHelp); });
    runRegistryDialog(dialog);
}

void DefaultsPage::editApplyValues()
{
    Table& reg = *m_data.registry();
    ApplyValuesDialog dialog(reg, m_messages, m_data.paths().programDir(), m_data.currentListDir(), this);
    connect(&dialog, &RegistryDialog::helpRequested, this, [this] { emit helpTopicRequested(kDefRatesHelp); });
    runRegistryDialog(dialog);
}

void DefaultsPage::editWeightUnits()
{
    Table& reg = *m_data.registry();
    WeightUnitsDialog dialog(reg, m_messages, this);
    connect(&dialog, &RegistryDialog::helpRequested, this, [this] { emit helpTopicRequested(kIntSetHelp); });
    runRegistryDialog(dialog);
}

// Enables the boxes step by step: scope only once a field is chosen, and value only once a scope
// is chosen too. List fields get a fixed, non-editable list with the registry's preset item
// selected, and the box stays enabled. Other fields show the registry's preset as read-only text
// in a disabled box, and applyValue then takes their value from the registry rather than from this
// box.
void DefaultsPage::offerApplyValues()
{
    const int item = m_applyFieldChoice->currentIndex();
    if (item < 0) {
        m_applyScopeChoice->setEnabled(false);
        m_applyValueChoice->setEnabled(false);
        return;
    }
    m_applyScopeChoice->setEnabled(true);
    if (m_applyScopeChoice->currentIndex() < 0) {
        m_applyValueChoice->setEnabled(false);
        return;
    }
    const Table& reg = *m_data.registry();
    // Cleared before the editability is switched, so items from the previously chosen field never
    // remain.
    m_applyValueChoice->clear();
    if (AT::isListItem(item)) {
        m_applyValueChoice->setEditable(false);
        m_applyValueChoice->addItems(AT::valueList(item));
        m_applyValueChoice->setCurrentIndex(AT::presetIndex(item, reg));
        m_applyValueChoice->setEnabled(true);
    } else {
        m_applyValueChoice->setEditable(true);
        // setEditable(true) creates the line edit, so lineEdit() is non-null here.
        m_applyValueChoice->lineEdit()->setReadOnly(true);
        m_applyValueChoice->setEditText(AT::presetText(item, reg));
        m_applyValueChoice->setEnabled(false);
    }
}

// Checks in order the field, the scope and, for list fields only, the value. It stops at the first
// missing choice with its own message, and nothing is applied until the user confirms.
void DefaultsPage::applyValue()
{
    const int item = m_applyFieldChoice->currentIndex();
    if (item < 0) {
        m_messages.error(QStringLiteral("Must first Select Something to Apply to"));
        return;
    }
    const int scope = m_applyScopeChoice->currentIndex();
    if (scope < 0) {
        m_messages.error(QStringLiteral("Must first Select which Products to Apply for"));
        return;
    }
    const bool list = AT::isListItem(item);
    if (list && m_applyValueChoice->currentIndex() < 0) {
        m_messages.error(QStringLiteral("Must first Select a Value to Apply"));
        return;
    }
    if (!m_messages.confirm(QStringLiteral("Really Apply the ") + m_applyFieldChoice->currentText() +
                                QStringLiteral(" to ") + m_applyScopeChoice->currentText() + QStringLiteral("?"),
                            QStringLiteral("Apply")))
        return;
    // List fields pass the chosen item index to boundValue. Other fields pass -1, so their value
    // is derived from the registry row alone.
    const QVariant value = AT::boundValue(item, *m_data.registry(), list ? m_applyValueChoice->currentIndex() : -1);
    QString error;
    // The scope's item index is cast straight to AT::Scope, so the order of scopeTexts has to
    // follow that enum.
    const AT::Result result = AT::apply(m_data, item, value, static_cast<AT::Scope>(scope), &error);
    // A refused tax rate returns without emitting productsChanged. A failure and a success both
    // emit it before showing their message.
    switch (result) {
    case AT::Result::RegionalTaxRefused:
        m_messages.error(QStringLiteral("Can't Apply Tax Rate when using Regional Taxation"));
        return;
    case AT::Result::Failed:
        emit productsChanged();
        m_messages.error(error);
        return;
    case AT::Result::Done:
        emit productsChanged();
        m_messages.information(QStringLiteral("Value Applied"));
        return;
    }
}

// Follows the same order as applyValue: conversion, then scope, then confirmation. productsChanged
// is emitted whatever the result, and any result other than Done shows the error text that
// ApplyTool filled in.
void DefaultsPage::convertShortDescriptions()
{
    const int conversion = m_shortDescriptionChoice->currentIndex();
    if (conversion < 0) {
        m_messages.error(QStringLiteral("Must first Select either Uppercase or Lowercase conversion"));
        return;
    }
    const int scope = m_conversionScopeChoice->currentIndex();
    if (scope < 0) {
        m_messages.error(QStringLiteral("Must first Select which to Apply for"));
        return;
    }
    if (!m_messages.confirm(QStringLiteral("Really Convert the Short Description for ") +
                                m_conversionScopeChoice->currentText() + QStringLiteral("?"),
                            QStringLiteral("Convert")))
        return;
    QString error;
    const AT::Result result =
        AT::convertShortDescriptions(m_data, conversion == 0, static_cast<AT::Scope>(scope), &error);
    emit productsChanged();
    if (result != AT::Result::Done) {
        m_messages.error(error);
        return;
    }
    m_messages.information(QStringLiteral("Short Description(s) Converted"));
}

} // namespace zt
