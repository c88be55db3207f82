#include "gui/shop/ThreeWayQuestion.h"

#include <QApplication>
#include <QMessageBox>

namespace zt {

ThreeWayQuestion::Answer QtThreeWayQuestion::ask(const QString& text)
{
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_parent;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

} // namespace zt
