/*
 * Puts the Yes/No/Cancel and Save/Discard/Cancel questions to the user as modal message boxes and
 * maps the pressed button onto the three answers.
 */
#include "gui/shop/ThreeWayQuestion.h"

#include <QApplication>
#include <QMessageBox>

namespace zt {

ThreeWayQuestion::Answer QtThreeWayQuestion::ask(const QString& text)
{
    // A modal widget that is already open is preferred as the parent, so the box stacks above it;
    // otherwise `m_parent` is used, which may be null.
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_parent;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    // Plain text, so a text containing "<" or "&" is shown as written.
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Besides Cancel itself, this covers Escape and closing the box from its title bar.
    default: return Answer::Cancel;
    }
}

ThreeWayQuestion::Answer QtThreeWayQuestion::askToSave(const QString& text)
{
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_parent;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Unsaved Settings"), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
    // Save maps to Yes and Discard to No, so callers handle both questions with the same three
    // answers.
    case QMessageBox::Save: return Answer::Yes;
    case QMessageBox::Discard: return Answer::No;
    default: return Answer::Cancel;
    }
}

} // namespace zt
