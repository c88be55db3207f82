/*
 * A small progress window that stays on top and does not block the rest of the program, for work
 * that runs on the user-interface thread. start() sets the caption and the maximum and shows the
 * window, each step() moves the bar on by one, and finish() hides the window. Every change is
 * painted at once through repaintNow(). The user can neither close the window nor escape from it,
 * so only finish() takes it away.
 */
#include "gui/widgets/TfrmProgress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QVBoxLayout>

// CustomizeWindowHint with only the title hint gives a title bar with no close or other system
// buttons.
TfrmProgress::TfrmProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setModal(false);
    m_progBar = new QProgressBar(this);
    m_progBar->setObjectName(QStringLiteral("progBar"));
    m_progBar->setTextVisible(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progBar);
    // The width is fixed at 360; the height is whatever the layout needs for the bar.
    setFixedSize(360, sizeHint().height());
}

void TfrmProgress::start(const QString& caption, int maximum)
{
    setWindowTitle(caption);
    // A negative maximum is clamped to 0; with the minimum also 0, QProgressBar shows a busy
    // indicator instead of a percentage.
    m_progBar->setMaximum(qMax(0, maximum));
    m_progBar->setValue(0);
    show();
    repaintNow();
}

void TfrmProgress::step()
{
    // Steps past the maximum are ignored, so the bar stops full rather than going over.
    if (m_progBar->value() < m_progBar->maximum())
        m_progBar->setValue(m_progBar->value() + 1);
    repaintNow();
}

void TfrmProgress::finish()
{
    hide();
}

void TfrmProgress::showEvent(QShowEvent* event)
{
    // Showing the window always starts the gauge from 0.
    m_progBar->setValue(0);
    QDialog::showEvent(event);
}

void TfrmProgress::closeEvent(QCloseEvent* event)
{
    // The conversion ends the window, not the user.
    event->ignore();
}

void TfrmProgress::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void TfrmProgress::repaintNow()
{
    // The conversion runs on the user-interface thread: paint the gauge now, and nothing else.
    if (isVisible())
        repaint();
    // Queued events other than user input still run here, such as timers and paint events of other
    // windows.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
