/*
 * Builds the fixed-size modal editor for one shipping range: a "Range To" box and six cost boxes A
 * to F, each tied to the field of the same name. The range box has its own RowFields, so
 * saveAndClose can skip it while setRangeToVisible(false) hides it, and the row's RangeTo is then
 * left untouched. Both sets are loaded from the row at construction. Ok stores them and accepts,
 * Cancel only rejects, and the caller keeps or discards the row on that result.
 */
#include "gui/catalogue/ShippingRangeEditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// CustomizeWindowHint without a close-button hint gives a title bar with no close button.
ShippingRangeEditor::ShippingRangeEditor(zt::Table& ranges, zt::UserMessages& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_fields(ranges, messages), m_rangeField(ranges, messages)
{
    using Kind = zt::RowFields::Kind;
    setObjectName(QStringLiteral("shippingRangeEditor"));
    setWindowTitle(QStringLiteral("S&H Range Details"));
    setModal(true);

    m_panel = new QGroupBox(QStringLiteral("+"), this);
    m_panel->setObjectName(QStringLiteral("rangeToPanel"));
    m_rangeToBox = new QLineEdit(m_panel);
    m_rangeToBox->setObjectName(QStringLiteral("rangeToEdit"));
    m_rangeToBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* rangeLabel = new QLabel(QStringLiteral("&Range To:"), m_panel);
    rangeLabel->setObjectName(QStringLiteral("rangeToLabel"));
    rangeLabel->setBuddy(m_rangeToBox);
    auto* panelLayout = new QHBoxLayout(m_panel);
    panelLayout->addWidget(rangeLabel);
    panelLayout->addWidget(m_rangeToBox);
    m_rangeField.addBox(m_rangeToBox, QStringLiteral("RangeTo"), QStringLiteral("Range To"), Kind::Whole);

    auto* costs = new QGroupBox(QStringLiteral("Costs"), this);
    auto* costGrid = new QGridLayout(costs);
    // Example: i = 4 gives letter E and object name "dbE", with its label at row 1, column 2 and
    // its box at column 3. So A to C fill the left pair of columns and D to F the right pair.
    for (int i = 0; i < 6; ++i) {
        const QString letter(QLatin1Char(static_cast<char>('A' + i)));
        m_costs[i] = new QLineEdit(costs);
        m_costs[i]->setObjectName(QStringLiteral("db") + letter);
        m_costs[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* label = new QLabel(QLatin1Char('&') + letter, costs);
        label->setBuddy(m_costs[i]);
        costGrid->addWidget(label, i % 3, (i / 3) * 2);
        costGrid->addWidget(m_costs[i], i % 3, (i / 3) * 2 + 1);
        m_fields.addBox(m_costs[i], letter, letter, Kind::TwoPlaces);
    }

    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setToolTip(QStringLiteral("Cancel Changes"));
    // Only Ok is the default button, so Enter in any box runs saveAndClose.
    m_cancelButton->setAutoDefault(false);
    m_okButton = new QPushButton(QStringLiteral("&Ok"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setToolTip(QStringLiteral("Accept and Update Changes"));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &ShippingRangeEditor::saveAndClose);
    connect(m_cancelButton, &QPushButton::clicked, this, &ShippingRangeEditor::cancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    layout->addWidget(costs);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_rangeField.load();
    m_fields.load();
    m_rangeToBox->setFocus();
}

void ShippingRangeEditor::setRangeToVisible(bool visible)
{
    m_rangeToVisible = visible;
    m_rangeToBox->setVisible(visible);
    // The label is found by the object name set in the constructor. The panel itself stays
    // visible, so its "+" caption still shows.
    m_panel->findChild<QLabel*>(QStringLiteral("rangeToLabel"))->setVisible(visible);
    if (!visible)
        m_costs[0]->setFocus();
}

void ShippingRangeEditor::saveAndClose()
{
    // RangeTo is stored before the costs. If a cost box then refuses, RangeTo is already in the
    // row buffer, and a later Cancel leaves it to the caller to discard.
    if (m_rangeToVisible && !m_rangeField.store())
        return;
    if (!m_fields.store())
        return;
    accept();
}

void ShippingRangeEditor::cancel()
{
    reject();
}
