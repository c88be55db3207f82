/*
 * A modal choice between two ways of building the option-set table, whose only exit is the Select
 * button. confirmMethod needs a checked radio button and a yes to a confirmation before it stores
 * the method and accepts. reject() is empty, so Escape does nothing, and closeEvent ignores close
 * requests until a method is stored. askOptionUpgradeMethod wraps the dialog and turns its ending
 * into 1, 2 or 255.
 */
#include "gui/manager/OptionSetUpgradeDialog.h"

#include "core/base/UserMessages.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

OptionSetUpgradeDialog::OptionSetUpgradeDialog(zt::UserMessages& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_messages(messages)
{
    setObjectName(QStringLiteral("optionSetUpgradeDialog"));
    setWindowTitle(QStringLiteral("Selectable Options"));

    auto* intro = new QLabel(
        QStringLiteral("Select Which Method you Want to use for Creating the New Selectable Options Table"), this);
    intro->setObjectName(QStringLiteral("introLabel"));
    intro->setWordWrap(true);
    QFont bold = intro->font();
    bold.setBold(true);
    intro->setFont(bold);

    m_method1Button = new QRadioButton(QStringLiteral("Method &1"), this);
    m_method1Button->setObjectName(QStringLiteral("method1Button"));
    m_method2Button = new QRadioButton(QStringLiteral("Method &2"), this);
    m_method2Button->setObjectName(QStringLiteral("method2Button"));
    m_methods = new QButtonGroup(this);
    // The button ids are the method numbers, so checkedId() gives 1 or 2, or -1 while neither is
    // checked.
    m_methods->addButton(m_method1Button, 1);
    m_methods->addButton(m_method2Button, 2);

    auto explanation = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        label->setMinimumWidth(360);
        return label;
    };
    QLabel* text1 = explanation(QStringLiteral(
        "This Method will Assume that Selectable Options that have the Same title Have the Same Set of Options and "
        "ONLY addsOption sets to the Table if the Title does NOT already exist"));
    QLabel* text2 = explanation(
        QStringLiteral("This Method Assumes that ALL Option Sets are Different and creates a New Entry in the Table "
                       "for Each One"));
    text1->setBuddy(m_method1Button);
    text2->setBuddy(m_method2Button);

    m_selectButton = new QPushButton(QStringLiteral("&Select"), this);
    m_selectButton->setObjectName(QStringLiteral("selectButton"));
    m_selectButton->setDefault(true);
    connect(m_selectButton, &QPushButton::clicked, this, &OptionSetUpgradeDialog::confirmMethod);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    grid->addWidget(m_method1Button, 0, 0, Qt::AlignTop);
    grid->addWidget(text1, 0, 1);
    grid->addWidget(m_method2Button, 1, 0, Qt::AlignTop);
    grid->addWidget(text2, 1, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_selectButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The size is fixed at the laid-out hint, so the word-wrapped explanations keep their shape
    // and the window cannot be resized.
    setFixedSize(sizeHint());
}

void OptionSetUpgradeDialog::confirmMethod()
{
    const int chosen = m_methods->checkedId();
    // Also catches -1, the group's answer when no button is checked.
    if (chosen != 1 && chosen != 2) {
        m_messages.error(QStringLiteral("You Must First Select a Method"));
        return;
    }
    // Declining leaves the dialog open with the choice still checked, so the user can confirm
    // again or switch methods.
    if (!m_messages.question(QStringLiteral("Are you Sure you want to use Mehtod ") + QString::number(chosen)))
        return;
    m_method = chosen;
    accept();
}

void OptionSetUpgradeDialog::reject()
{
    // Escape does not leave the dialog: a method must be chosen.
}

void OptionSetUpgradeDialog::closeEvent(QCloseEvent* event)
{
    // m_method stays 0 until confirmMethod accepts, so before then every close request is ignored.
    if (m_method == 0)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

namespace zt {

int askOptionUpgradeMethod(UserMessages& messages, QWidget* parent)
{
    OptionSetUpgradeDialog dialog(messages, parent);
    if (dialog.exec() == QDialog::Accepted && dialog.method() != 0)
        return dialog.method();
    // With reject() doing nothing and closing ignored, exec normally ends Accepted with 1 or 2;
    // any other ending gives 255.
    return 255;
}

} // namespace zt
