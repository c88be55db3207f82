/*
 * Implements the Progress interface as a non-modal dialog whose one bar advances a step per call.
 * It repaints at once because the work runs on the same thread.
 */
#include "gui/widgets/ProgressDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressDialog::ProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("progressDialog"));
    setModal(false);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setTextVisible(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progressBar);
    setFixedSize(360, sizeHint().height());
}

void ProgressDialog::start(const QString& caption, int maximum)
{
    setWindowTitle(caption);
    // Negative maxima become 0. A bar whose minimum and maximum are both 0 shows a busy indicator
    // instead of a percentage.
    m_progressBar->setMaximum(qMax(0, maximum));
    m_progressBar->setValue(0);
    show();
    repaintNow();
}

void ProgressDialog::step()
{
    // Steps past the maximum leave the bar full.
    if (m_progressBar->value() < m_progressBar->maximum())
        m_progressBar->setValue(m_progressBar->value() + 1);
    repaintNow();
}

void ProgressDialog::finish()
{
    hide();
}

void ProgressDialog::showEvent(QShowEvent* event)
{
    // Showing the window always starts the gauge from 0.
    m_progressBar->setValue(0);
    QDialog::showEvent(event);
}

void ProgressDialog::closeEvent(QCloseEvent* event)
{
    // The conversion ends the window, not the user.
    event->ignore();
}

void ProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject and close the window on Escape.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void ProgressDialog::repaintNow()
{
    // The conversion runs on the user-interface thread: paint the gauge now, and nothing else.
    if (isVisible())
        repaint();
    // User input is held back, so clicks and keys are not acted on in the middle of a conversion.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
