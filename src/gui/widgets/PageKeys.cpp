/*
 * Turns Ctrl+Tab and Ctrl+Shift+Tab into page switching for one QTabWidget, through an
 * application-wide event filter owned by that widget.
 */
#include "gui/widgets/PageKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>

namespace zt {

namespace {

class PageKeyFilter : public QObject {
public:
    explicit PageKeyFilter(QTabWidget* pages) : QObject(pages), m_pages(pages) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Among Ctrl, Alt and Meta, only Ctrl may be held. Shift is allowed and selects the
        // previous page.
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != Qt::ControlModifier)
            return false;
        const auto* widget = static_cast<QWidget*>(watched);
        // A dialog is a window of its own, so key presses inside it are left alone.
        if (widget->window() != m_pages->window() || !m_pages->isVisible())
            return false;
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        const int count = m_pages->count();
        for (int step = 1; step < count; ++step) {
            // Example with 4 pages while on page 1: forward tries page 2 first. Going back adds
            // count minus step, so (1 + 3) % 4 = 0.
            const int page = (m_pages->currentIndex() + (back ? count - step : step)) % count;
            if (m_pages->isTabEnabled(page) && m_pages->isTabVisible(page)) {
                m_pages->setCurrentIndex(page);
                break;
            }
        }
        // The key is consumed even when no other page could be shown.
        return true;
    }

private:
    QTabWidget* m_pages;
};

} // namespace

void switchPagesWithCtrlTab(QTabWidget* pages)
{
    new PageKeyFilter(pages);
}

} // namespace zt
