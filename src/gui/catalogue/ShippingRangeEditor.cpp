#include "gui/catalogue/ShippingRangeEditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ShippingRangeEditor::ShippingRangeEditor(zt::Table& ranges, zt::UserMessages& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_fields(ranges, messages), m_rangeField(ranges, messages)
{
    using Kind = zt::RowFields::Kind;
    setObjectName(QStringLiteral("frmAddModShip"));
    setWindowTitle(QStringLiteral("S&H Range Details"));
    setModal(true);

    m_panel = new QGroupBox(QStringLiteral("+"), this);
    m_panel->setObjectName(QStringLiteral("pnlRangeTo"));
    m_dbRangeTo = new QLineEdit(m_panel);
    m_dbRangeTo->setObjectName(QStringLiteral("dbRangeTo"));
    m_dbRangeTo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* rangeLabel = new QLabel(QStringLiteral("&Range To:"), m_panel);
    rangeLabel->setObjectName(QStringLiteral("lblRangeTo"));
    rangeLabel->setBuddy(m_dbRangeTo);
    auto* panelLayout = new QHBoxLayout(m_panel);
    panelLayout->addWidget(rangeLabel);
    panelLayout->addWidget(m_dbRangeTo);
    m_rangeField.addBox(m_dbRangeTo, QStringLiteral("RangeTo"), QStringLiteral("Range To"), Kind::Whole);

    auto* costs = new QGroupBox(QStringLiteral("Costs"), this);
    auto* costGrid = new QGridLayout(costs);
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

    m_spdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_spdCancel->setObjectName(QStringLiteral("spdCancel"));
    m_spdCancel->setToolTip(QStringLiteral("Cancel Changes"));
    m_spdCancel->setAutoDefault(false);
    m_spdOk = new QPushButton(QStringLiteral("&Ok"), this);
    m_spdOk->setObjectName(QStringLiteral("spdOk"));
    m_spdOk->setToolTip(QStringLiteral("Accept and Update Changes"));
    m_spdOk->setDefault(true);
    connect(m_spdOk, &QPushButton::clicked, this, &ShippingRangeEditor::spdOkClick);
    connect(m_spdCancel, &QPushButton::clicked, this, &ShippingRangeEditor::spdCancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_spdOk);
    buttons->addWidget(m_spdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    layout->addWidget(costs);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_rangeField.load();
    m_fields.load();
    m_dbRangeTo->setFocus();
}

void ShippingRangeEditor::setRangeToVisible(bool visible)
{
    m_rangeToVisible = visible;
    m_dbRangeTo->setVisible(visible);
    m_panel->findChild<QLabel*>(QStringLiteral("lblRangeTo"))->setVisible(visible);
    if (!visible)
        m_costs[0]->setFocus();
}

void ShippingRangeEditor::spdOkClick()
{
    if (m_rangeToVisible && !m_rangeField.store())
        return;
    if (!m_fields.store())
        return;
    accept();
}

void ShippingRangeEditor::spdCancelClick()
{
    reject();
}
