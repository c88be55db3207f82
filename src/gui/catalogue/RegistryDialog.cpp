#include "gui/catalogue/RegistryDialog.h"

#include "core/base/UserMessages.h"
#include "core/tables/Table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RegistryDialog::RegistryDialog(zt::Table& registry, zt::UserMessages& messages, const QString& objectName,
                               const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_registry(registry), m_messages(messages), m_fields(registry, messages)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);

    m_spdUpdate = new QPushButton(QStringLiteral("&Ok"), this);
    m_spdUpdate->setObjectName(QStringLiteral("spdUpdate"));
    m_spdUpdate->setToolTip(QStringLiteral("Accept and Update Changes"));
    m_spdUpdate->setDefault(true);
    m_spdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_spdCancel->setObjectName(QStringLiteral("spdCancel"));
    m_spdCancel->setToolTip(QStringLiteral("Cancel Changes"));
    m_spdCancel->setAutoDefault(false);
    m_spdHelp = new QPushButton(QStringLiteral("&Help"), this);
    m_spdHelp->setObjectName(QStringLiteral("spdHelp"));
    m_spdHelp->setToolTip(QStringLiteral("Help"));
    m_spdHelp->setAutoDefault(false);
    connect(m_spdUpdate, &QPushButton::clicked, this, &RegistryDialog::spdUpdateClick);
    connect(m_spdCancel, &QPushButton::clicked, this, &RegistryDialog::spdCancelClick);
    connect(m_spdHelp, &QPushButton::clicked, this, &RegistryDialog::helpRequested);

    m_fieldsLayout = new QGridLayout;
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_spdHelp);
    buttons->addStretch();
    buttons->addWidget(m_spdUpdate);
    buttons->addWidget(m_spdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_fieldsLayout);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QLineEdit* RegistryDialog::addBox(QGridLayout* grid, int row, int column, const QString& name, const QString& label,
                                  const QString& field, zt::RowFields::Kind kind, const QString& after)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    auto* caption = new QLabel(label, this);
    caption->setBuddy(box);
    grid->addWidget(caption, row, column);
    grid->addWidget(box, row, column + 1);
    if (kind != zt::RowFields::Kind::Text) {
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setMaximumWidth(120);
    }
    if (!after.isEmpty())
        grid->addWidget(new QLabel(after, this), row, column + 2);
    QString plain = label;
    plain.remove(QLatin1Char('&'));
    if (plain.endsWith(QLatin1Char(':')))
        plain.chop(1);
    m_fields.addBox(box, field, plain, kind);
    return box;
}

void RegistryDialog::spdUpdateClick()
{
    if (!m_fields.store() || !storeExtra())
        return;
    accept();
}

void RegistryDialog::spdCancelClick()
{
    reject();
}
