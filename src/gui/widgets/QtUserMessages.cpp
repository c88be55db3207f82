/*
 * Shows each kind of UserMessages box as a QMessageBox run with exec, so each call returns only
 * after the user has answered. A box sits over the active modal dialog when there is one,
 * otherwise over the stored parent.
 */
#include "gui/widgets/QtUserMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>

namespace zt {
namespace {

// Plain-text format keeps text containing markup from being rendered as rich text. The result of
// exec is the standard button that was clicked.
QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

QWidget* QtUserMessages::parentWidget() const
{
    // Preferring the active modal widget keeps the box in front of an open dialog. The QPointer
    // becomes null once the stored parent is destroyed, which gives a box without a parent.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return m_parent.data();
}

void QtUserMessages::error(const QString& text)
{
    show(parentWidget(), QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtUserMessages::information(const QString& text)
{
    show(parentWidget(), QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok,
         QMessageBox::Ok);
}

void QtUserMessages::message(const QString& text)
{
    show(parentWidget(), QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtUserMessages::question(const QString& text)
{
    return show(parentWidget(), QMessageBox::Question, QStringLiteral("Confirm"), text,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtUserMessages::confirm(const QString& text, const QString& action)
{
    // Only a click on the action button returns true. Cancel, Escape and closing the box all give
    // false.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Confirm"), text, QMessageBox::Cancel, parentWidget());
    box.setTextFormat(Qt::PlainText);
    QPushButton* go = box.addButton(action, QMessageBox::DestructiveRole);
    go->setObjectName(QStringLiteral("actionButton"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == go;
}

void QtUserMessages::fileError(const QString& text, const QString& path)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, parentWidget());
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton* copy = box.addButton(QStringLiteral("&Copy Path"), QMessageBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyPathButton"));
    // The box closes on any of its buttons; this one only copies.
    QObject::disconnect(copy, &QPushButton::clicked, nullptr, nullptr);
    // The box is the context object, so this connection ends when the box is destroyed.
    QObject::connect(copy, &QPushButton::clicked, &box, [copy, path] {
        QApplication::clipboard()->setText(path);
        copy->setText(QStringLiteral("Copied"));
    });
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace zt
