/*
 * Builds the modal editor for the current row of the store's option-set table. A title line and a
 * multi-line options box are bound through a RowBinder to the fields DISPTITLE and OPTIONS, with a
 * help pane and title banner beside them. Accepting first asks the binder for a field problem,
 * then requires a non-blank title, and only then closes with Accepted. Every other way of closing
 * passes through the overridden done, which asks before discarding when the FormChangeWatch
 * reports a change.
 */
#include "gui/catalogue/OptionSetEditor.h"

#include "core/base/UserMessages.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceListStore.h"
#include "gui/catalogue/RowBinder.h"
#include "gui/catalogue/TitleBanner.h"
#include "gui/widgets/FormSnapshot.h"
#include "gui/widgets/HelpPane.h"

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
    setObjectName(QStringLiteral("optionSetEditor"));
    m_changes = new zt::FormChangeWatch(this);
    setWindowTitle(QStringLiteral("Maintain Selectable Option Sets"));
    m_binder = new zt::RowBinder(*data.table(zt::ListTable::OptionSets), this);

    m_titleBox = new QLineEdit(this);
    m_titleBox->setObjectName(QStringLiteral("titleEdit"));
    m_binder->bindText(m_titleBox, QStringLiteral("DISPTITLE"), QStringLiteral("Title"));
    auto* titleLabel = new QLabel(QStringLiteral("&Title:"), this);
    titleLabel->setBuddy(m_titleBox);

    m_optionsBox = new QPlainTextEdit(this);
    m_optionsBox->setObjectName(QStringLiteral("optionsEdit"));
    m_optionsBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    // With tab changing focus, Tab moves on to the next control instead of typing a tab character
    // into the options.
    m_optionsBox->setTabChangesFocus(true);
    m_binder->bindMemo(m_optionsBox, QStringLiteral("OPTIONS"), QStringLiteral("Options"));
    auto* optionsLabel = new QLabel(QStringLiteral("&Options:"), this);
    optionsLabel->setBuddy(m_optionsBox);

    m_problemLabel = new QLabel(this);
    m_problemLabel->setObjectName(QStringLiteral("problemLabel"));
    m_binder->showProblemsIn(m_problemLabel);

    auto* fields = new QGridLayout;
    fields->addWidget(titleLabel, 0, 0);
    fields->addWidget(m_titleBox, 0, 1);
    fields->addWidget(optionsLabel, 1, 0, Qt::AlignTop);
    fields->addWidget(m_optionsBox, 1, 1);
    fields->addWidget(m_problemLabel, 2, 1);
    fields->setRowStretch(1, 1);

    // Help on the right, under its title picture.
    m_help = new zt::HelpPane(this);
    m_help->setObjectName(QStringLiteral("helpText"));
    zt::loadHelpTopic(data.paths(), kTopic, m_help);
    auto* helpColumn = new QVBoxLayout;
    helpColumn->addWidget(new zt::TitleBanner(QStringLiteral("Selectable Options"), this));
    helpColumn->addWidget(m_help, 1);

    m_cancelButton = new QPushButton(QStringLiteral("&Cancel Changes"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Neither button is auto-default, so pressing Enter in the title box does not trigger Accept
    // or Cancel.
    m_cancelButton->setAutoDefault(false);
    m_updateButton = new QPushButton(QStringLiteral("&Accept Changes"), this);
    m_updateButton->setObjectName(QStringLiteral("updateButton"));
    m_updateButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &OptionSetEditor::cancel);
    connect(m_updateButton, &QPushButton::clicked, this, &OptionSetEditor::saveAndClose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_updateButton);

    auto* body = new QHBoxLayout;
    body->addLayout(fields, 3);
    body->addLayout(helpColumn, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(700, 420);

    // Runs only after every bind call and after the problem label is set, so each bound widget
    // exists when the row is loaded.
    m_binder->load();
    m_titleBox->setFocus();
}

void OptionSetEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen rather than on the window that opened it.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void OptionSetEditor::saveAndClose()
{
    QString why;
    // A field problem reported by the binder takes precedence over the blank-title check. The
    // first offending widget gets focus.
    if (QWidget* bad = m_binder->firstProblem(&why)) {
        m_messages.error(why);
        bad->setFocus();
        return;
    }
    // A title made only of spaces counts as blank because of trimmed().
    if (m_titleBox->text().trimmed().isEmpty()) {
        m_messages.error(QStringLiteral("Error - Display Title cannot be Blank!"));
        m_titleBox->setFocus();
        return;
    }
    // Calls the base done directly, bypassing this class's override, so an accepted close never
    // asks about discarding.
    QDialog::done(QDialog::Accepted);
}

void OptionSetEditor::cancel()
{
    // reject goes through the overridden done with Rejected, so the discard question is asked.
    // Escape and the window's close button reach the same path.
    reject();
}

// Returning without calling the base done keeps the dialog open with the row still in edit. An
// unchanged form or a confirmed discard closes it with the given result.
void OptionSetEditor::done(int result)
{
    if (result != QDialog::Accepted && m_changes->changed() &&
        !m_messages.confirm(QStringLiteral("Really Cancel Changes?"), QStringLiteral("Discard Changes")))
        return;
    QDialog::done(result);
}
