/*
 * Edits the row buffer of the tax-region table. The constructor loads Region, Rate and Use into
 * the fields, and Ok checks them and writes them back with setValue before accepting; posting or
 * cancelling the row is left to the caller. Cancel, Escape and closing the window all reach
 * done(), which asks before discarding when the FormChangeWatch reports a change. A help pane
 * beside the form loads a topic through the program paths.
 */
#include "gui/manager/TaxRegionDialog.h"

#include "core/base/UserMessages.h"
#include "core/tables/Table.h"
#include "gui/widgets/FormSnapshot.h"
#include "gui/widgets/HelpPane.h"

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
    setObjectName(QStringLiteral("taxRegionDialog"));
    m_changes = new zt::FormChangeWatch(this);
    setWindowTitle(QStringLiteral("Tax Region Details"));

    m_regionEdit = new QLineEdit(this);
    m_regionEdit->setObjectName(QStringLiteral("regionEdit"));
    const int regionField = regions.fieldIndex(u"Region");
    // The edit's length is capped at the Region field's declared width only when the field index
    // is valid and the width is positive; otherwise QLineEdit's own limit applies.
    if (regionField >= 0 && regionField < regions.fieldCount() && regions.fields().at(regionField).width > 0)
        m_regionEdit->setMaxLength(regions.fields().at(regionField).width);
    m_regionEdit->setText(regions.text(u"Region"));

    m_rateEdit = new QLineEdit(this);
    m_rateEdit->setObjectName(QStringLiteral("rateEdit"));
    auto* validator = new QDoubleValidator(m_rateEdit);
    // Standard notation rejects exponent forms such as "1e3" while typing; the validator follows
    // the current locale's decimal sign.
    validator->setNotation(QDoubleValidator::StandardNotation);
    m_rateEdit->setValidator(validator);
    m_rateEdit->setAlignment(Qt::AlignRight);
    // A null Rate leaves the edit empty. Otherwise the value is shown in the current locale's
    // shortest form (12.5 appears as "12,5" under a comma-decimal locale), and writeRow parses it
    // back with the same locale.
    if (!regions.isNull(u"Rate"))
        m_rateEdit->setText(QLocale().toString(regions.number(u"Rate"), 'g', QLocale::FloatingPointShortest));
    m_rateEdit->setMaximumWidth(100);

    m_useBox = new QCheckBox(QStringLiteral("&Use Region"), this);
    m_useBox->setObjectName(QStringLiteral("useBox"));
    m_useBox->setChecked(regions.logical(u"Use"));

    m_okButton = new QPushButton(QStringLiteral("&Ok"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setToolTip(QStringLiteral("Accept Changes"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setToolTip(QStringLiteral("Cancel Changes"));
    connect(m_okButton, &QPushButton::clicked, this, &TaxRegionDialog::saveRegion);
    connect(m_cancelButton, &QPushButton::clicked, this, &TaxRegionDialog::cancelRegion);

    m_help = new zt::HelpPane(this);
    m_help->setObjectName(QStringLiteral("helpPane"));
    m_help->setMinimumSize(240, 150);
    zt::loadHelpTopic(paths, kTopic, m_help);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* regionLabel = new QLabel(QStringLiteral("&Region:"), this);
    regionLabel->setBuddy(m_regionEdit);
    auto* rateLabel = new QLabel(QStringLiteral("&Tax Rate:"), this);
    rateLabel->setBuddy(m_rateEdit);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(m_rateEdit);
    rateRow->addWidget(new QLabel(QStringLiteral("%"), this));
    rateRow->addStretch();
    form->addRow(regionLabel, m_regionEdit);
    form->addRow(rateLabel, rateRow);
    form->addRow(QString(), m_useBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addStretch();
    left->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(m_help, 2);
    resize(660, 260);

    // The tab chain is set explicitly so focus moves from the fields to Ok and then Cancel.
    setTabOrder(m_regionEdit, m_rateEdit);
    setTabOrder(m_rateEdit, m_useBox);
    setTabOrder(m_useBox, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    m_regionEdit->setFocus();
}

void TaxRegionDialog::setUseEnabled(bool enabled)
{
    m_useBox->setEnabled(enabled);
}

void TaxRegionDialog::saveRegion()
{
    // A region made only of spaces counts as blank. It is refused before anything is written, and
    // focus goes back to the edit.
    if (m_regionEdit->text().trimmed().isEmpty()) {
        m_messages.error(QStringLiteral("Error - Region Field cannot be Blank!"));
        m_regionEdit->setFocus();
        return;
    }
    // writeRow reports its own errors, so on failure the dialog simply stays open.
    if (!writeRow())
        return;
    accept();
}

void TaxRegionDialog::cancelRegion()
{
    reject();
}

bool TaxRegionDialog::writeRow()
{
    QVariant rate;
    const QString rateText = m_rateEdit->text().trimmed();
    // An empty rate leaves the QVariant invalid, and that invalid value is what gets written to
    // Rate.
    if (!rateText.isEmpty()) {
        bool ok = false;
        // Uses the same locale as the display. For example, "7.5" under an English locale gives
        // 7.5, while "abc" fails and focus returns to the rate edit.
        const double value = QLocale().toDouble(rateText, &ok);
        if (!ok) {
            m_messages.error(QStringLiteral("'%1' is not a valid number").arg(rateText));
            m_rateEdit->setFocus();
            return false;
        }
        rate = value;
    }
    // The values are written in the order Region, Rate, Use, and the chain stops at the first
    // setValue that fails. Values set before the failure stay in the buffer, and the table's
    // errorString is shown.
    if (!m_regions.setValue(u"Region", m_regionEdit->text()) || !m_regions.setValue(u"Rate", rate) ||
        !m_regions.setValue(u"Use", m_useBox->isChecked())) {
        m_messages.error(m_regions.errorString());
        return false;
    }
    return true;
}

void TaxRegionDialog::done(int result)
{
    // An accepted result closes at once. A rejection closes directly when nothing changed; when
    // something changed it needs a Yes to the confirmation, and a No returns here and keeps the
    // dialog open.
    if (result != QDialog::Accepted && m_changes->changed() &&
        !m_messages.confirm(QStringLiteral("Really Cancel Changes?"), QStringLiteral("Discard Changes")))
        return;
    QDialog::done(result);
}
