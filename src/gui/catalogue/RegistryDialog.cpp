/*
 * Lays out the shared frame of the registry dialogs: a grid for the fields, a stretch, and a
 * button row of Help, Ok and Cancel, all at a fixed size. Subclasses add their boxes through
 * addBox(), which binds each box to a field in m_fields. Ok stores every bound box into the row
 * and then calls storeExtra(), closing only when both succeed. Cancel rejects without writing
 * anything.
 */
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

    m_updateButton = new QPushButton(QStringLiteral("&Ok"), this);
    m_updateButton->setObjectName(QStringLiteral("updateButton"));
    m_updateButton->setToolTip(QStringLiteral("Accept and Update Changes"));
    // Enter presses Ok; the other buttons have autoDefault turned off so that focusing them does
    // not take that role.
    m_updateButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setToolTip(QStringLiteral("Cancel Changes"));
    m_cancelButton->setAutoDefault(false);
    m_helpButton = new QPushButton(QStringLiteral("&Help"), this);
    m_helpButton->setObjectName(QStringLiteral("helpButton"));
    m_helpButton->setToolTip(QStringLiteral("Help"));
    m_helpButton->setAutoDefault(false);
    connect(m_updateButton, &QPushButton::clicked, this, &RegistryDialog::saveAndClose);
    connect(m_cancelButton, &QPushButton::clicked, this, &RegistryDialog::cancel);
    connect(m_helpButton, &QPushButton::clicked, this, &RegistryDialog::helpRequested);

    m_fieldsLayout = new QGridLayout;
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_helpButton);
    buttons->addStretch();
    buttons->addWidget(m_updateButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_fieldsLayout);
    layout->addStretch();
    layout->addLayout(buttons);
    // The dialog is sized to its contents and cannot be resized.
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
    // Number boxes are right-aligned and kept narrow; only text boxes take the full column width.
    if (kind != zt::RowFields::Kind::Text) {
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setMaximumWidth(120);
    }
    if (!after.isEmpty())
        grid->addWidget(new QLabel(after, this), row, column + 2);
    // The caption handed to m_fields is the label without its mnemonic and trailing colon:
    // "&Weight unit:" becomes "Weight unit".
    QString plain = label;
    plain.remove(QLatin1Char('&'));
    if (plain.endsWith(QLatin1Char(':')))
        plain.chop(1);
    m_fields.addBox(box, field, plain, kind);
    return box;
}

void RegistryDialog::saveAndClose()
{
    // storeExtra() runs only after every box has stored; if either step fails, the dialog stays
    // open.
    if (!m_fields.store() || !storeExtra())
        return;
    accept();
}

void RegistryDialog::cancel()
{
    reject();
}
