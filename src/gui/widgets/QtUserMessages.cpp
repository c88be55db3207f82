#include "gui/widgets/QtUserMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace zt {
namespace {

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

} // namespace zt
