#include "gui/catalogue/OptionSetEditor.h"

#include "core/base/UserMessages.h"
#include "gui/widgets/HelpPane.h"
#include "gui/catalogue/RowBinder.h"
#include "gui/catalogue/TitleBanner.h"
#include "core/pricelist/PriceListStore.h"
#include "core/pricelist/ListSchema.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kTopic = 4; // "selopts.rtf"
}

OptionSetEditor::OptionSetEditor(zt::PriceListStore& data, zt::UserMessages& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_messages(messages)
{
    setObjectName(QStringLiteral("frmAddModSelOpts"));
    setWindowTitle(QStringLiteral("Maintain Selectable Option Sets"));
    m_binder = new zt::RowBinder(*data.table(zt::ListSchema::SelOpts), this);

    m_dbDispTitle = new QLineEdit(this);
    m_dbDispTitle->setObjectName(QStringLiteral("dbDispTitle"));
    m_binder->bindText(m_dbDispTitle, QStringLiteral("DISPTITLE"), QStringLiteral("Title"));
    auto* lblTitle = new QLabel(QStringLiteral("&Title:"), this);
    lblTitle->setBuddy(m_dbDispTitle);

    m_dbmemOptions = new QPlainTextEdit(this);
    m_dbmemOptions->setObjectName(QStringLiteral("dbmemOptions"));
    m_dbmemOptions->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_dbmemOptions->setTabChangesFocus(true);
    m_binder->bindMemo(m_dbmemOptions, QStringLiteral("OPTIONS"), QStringLiteral("Options"));
    auto* lblOptions = new QLabel(QStringLiteral("&Options:"), this);
    lblOptions->setBuddy(m_dbmemOptions);

    m_lblProblem = new QLabel(this);
    m_lblProblem->setObjectName(QStringLiteral("lblProblem"));
    m_binder->showProblemsIn(m_lblProblem);

    auto* fields = new QGridLayout;
    fields->addWidget(lblTitle, 0, 0);
    fields->addWidget(m_dbDispTitle, 0, 1);
    fields->addWidget(lblOptions, 1, 0, Qt::AlignTop);
    fields->addWidget(m_dbmemOptions, 1, 1);
    fields->addWidget(m_lblProblem, 2, 1);
    fields->setRowStretch(1, 1);

    // Help on the right, under its title picture.
    m_help = new zt::HelpPane(this);
    m_help->setObjectName(QStringLiteral("memHelp"));
    zt::loadHelpTopic(data.paths(), kTopic, m_help);
    auto* helpColumn = new QVBoxLayout;
    helpColumn->addWidget(new zt::TitleBanner(QStringLiteral("Selectable Options"), this));
    helpColumn->addWidget(m_help, 1);

    m_spdCancel = new QPushButton(QStringLiteral("&Cancel Changes"), this);
    m_spdCancel->setObjectName(QStringLiteral("spdCancel"));
    m_spdCancel->setAutoDefault(false);
    m_spdUpdate = new QPushButton(QStringLiteral("&Accept Changes"), this);
    m_spdUpdate->setObjectName(QStringLiteral("spdUpdate"));
    m_spdUpdate->setAutoDefault(false);
    connect(m_spdCancel, &QPushButton::clicked, this, &OptionSetEditor::spdCancelClick);
    connect(m_spdUpdate, &QPushButton::clicked, this, &OptionSetEditor::spdUpdateClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_spdCancel);
    buttons->addWidget(m_spdUpdate);

    auto* body = new QHBoxLayout;
    body->addLayout(fields, 3);
    body->addLayout(helpColumn, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(700, 420);

    m_binder->load();
    m_dbDispTitle->setFocus();
}

void OptionSetEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen rather than on the window that opened it.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void OptionSetEditor::spdUpdateClick()
{
    QString why;
    if (QWidget* bad = m_binder->firstProblem(&why)) {
        m_messages.error(why);
        bad->setFocus();
        return;
    }
    if (m_dbDispTitle->text().trimmed().isEmpty()) {
        m_messages.error(QStringLiteral("Error - Display Title cannot be Blank!"));
        m_dbDispTitle->setFocus();
        return;
    }
    QDialog::done(QDialog::Accepted);
}

void OptionSetEditor::spdCancelClick()
{
    reject();
}

void OptionSetEditor::done(int result)
{
    if (result != QDialog::Accepted && !m_messages.question(QStringLiteral("Really Cancel Changes?")))
        return;
    QDialog::done(result);
}
