#include "gui/manager/TaxRegionDialog.h"

#include "core/base/UserMessages.h"
#include "gui/widgets/HelpPane.h"
#include "core/tables/Table.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kTopic = 3;
}

TaxRegionDialog::TaxRegionDialog(const zt::Paths& paths, zt::Table& regions, zt::UserMessages& messages,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_regions(regions),
      m_messages(messages)
{
    setObjectName(QStringLiteral("frmAddTaxRegion"));
    setWindowTitle(QStringLiteral("Tax Region Details"));

    m_txtRegion = new QLineEdit(this);
    m_txtRegion->setObjectName(QStringLiteral("txtRegion"));
    const int regionField = regions.fieldIndex(u"Region");
    if (regionField >= 0 && regionField < regions.fieldCount() && regions.fields().at(regionField).width > 0)
        m_txtRegion->setMaxLength(regions.fields().at(regionField).width);
    m_txtRegion->setText(regions.text(u"Region"));

    m_txtRate = new QLineEdit(this);
    m_txtRate->setObjectName(QStringLiteral("txtRate"));
    auto* validator = new QDoubleValidator(m_txtRate);
    validator->setNotation(QDoubleValidator::StandardNotation);
    m_txtRate->setValidator(validator);
    m_txtRate->setAlignment(Qt::AlignRight);
    if (!regions.isNull(u"Rate"))
        m_txtRate->setText(QLocale().toString(regions.number(u"Rate"), 'g', QLocale::FloatingPointShortest));
    m_txtRate->setMaximumWidth(100);

    m_chkUse = new QCheckBox(QStringLiteral("&Use Region"), this);
    m_chkUse->setObjectName(QStringLiteral("chkUse"));
    m_chkUse->setChecked(regions.logical(u"Use"));

    m_spdUpdate = new QPushButton(QStringLiteral("&Ok"), this);
    m_spdUpdate->setObjectName(QStringLiteral("spdUpdate"));
    m_spdUpdate->setToolTip(QStringLiteral("Accept Changes"));
    m_spdUpdate->setDefault(true);
    m_spdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_spdCancel->setObjectName(QStringLiteral("spdCancel"));
    m_spdCancel->setToolTip(QStringLiteral("Cancel Changes"));
    connect(m_spdUpdate, &QPushButton::clicked, this, &TaxRegionDialog::spdUpdateClick);
    connect(m_spdCancel, &QPushButton::clicked, this, &TaxRegionDialog::spdCancelClick);

    m_help = new zt::HelpPane(this);
    m_help->setObjectName(QStringLiteral("memHelp"));
    m_help->setMinimumSize(240, 150);
    zt::loadHelpTopic(paths, kTopic, m_help);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* regionLabel = new QLabel(QStringLiteral("&Region:"), this);
    regionLabel->setBuddy(m_txtRegion);
    auto* rateLabel = new QLabel(QStringLiteral("&Tax Rate:"), this);
    rateLabel->setBuddy(m_txtRate);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(m_txtRate);
    rateRow->addWidget(new QLabel(QStringLiteral("%"), this));
    rateRow->addStretch();
    form->addRow(regionLabel, m_txtRegion);
    form->addRow(rateLabel, rateRow);
    form->addRow(QString(), m_chkUse);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_spdUpdate);
    buttons->addWidget(m_spdCancel);

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addStretch();
    left->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(m_help, 2);
    resize(660, 260);

    setTabOrder(m_txtRegion, m_txtRate);
    setTabOrder(m_txtRate, m_chkUse);
    setTabOrder(m_chkUse, m_spdUpdate);
    setTabOrder(m_spdUpdate, m_spdCancel);
    m_txtRegion->setFocus();
}

void TaxRegionDialog::setUseEnabled(bool enabled)
{
    m_chkUse->setEnabled(enabled);
}

void TaxRegionDialog::spdUpdateClick()
{
    if (m_txtRegion->text().trimmed().isEmpty()) {
        m_messages.error(QStringLiteral("Error - Region Field cannot be Blank!"));
        m_txtRegion->setFocus();
        return;
    }
    if (!writeRow())
        return;
    accept();
}

void TaxRegionDialog::spdCancelClick()
{
    reject();
}

bool TaxRegionDialog::writeRow()
{
    QVariant rate;
    const QString rateText = m_txtRate->text().trimmed();
    if (!rateText.isEmpty()) {
        bool ok = false;
        const double value = QLocale().toDouble(rateText, &ok);
        if (!ok) {
            m_messages.error(QStringLiteral("'%1' is not a valid number").arg(rateText));
            m_txtRate->setFocus();
            return false;
        }
        rate = value;
    }
    if (!m_regions.setValue(u"Region", m_txtRegion->text()) || !m_regions.setValue(u"Rate", rate) ||
        !m_regions.setValue(u"Use", m_chkUse->isChecked())) {
        m_messages.error(m_regions.errorString());
        return false;
    }
    return true;
}

void TaxRegionDialog::done(int result)
{
    if (result != QDialog::Accepted && !m_messages.question(QStringLiteral("Really Cancel Changes?")))
        return;
    QDialog::done(result);
}
