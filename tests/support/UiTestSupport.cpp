/*
 * Test helpers that drive a widget tree: a queued callback acts on a dialog once its modal loop
 * runs, a scan groups a window's visible controls by their Alt-key letter, and a recursive walk
 * switches through every tab page. Both the scan and the walk go by visibility, so a scan run
 * inside the walk's check sees only the controls of the pages now shown.
 */
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QTabBar>
#include <QTabWidget>

namespace zt::test {

void whenModal(std::function<void(QWidget*)> action)
{
    // A zero-delay timer fires only once control is back in an event loop, which for a modal
    // dialog is its own exec(); a failing ASSERT leaves only this lambda, not the test.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr) << "no modal dialog is showing";
        action(modal);
    });
}

namespace {

// Returns the lowercased character after the first single '&'. A '&&' stands for a literal
// ampersand and is stepped over, so "Save && &Close" gives 'c'; a text without one gives a null
// QChar.
QChar mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (text.at(i + 1) != u'&')
            return text.at(i + 1).toLower();
        ++i;
    }
    return {};
}

void visitPages(QWidget* window, const QList<QTabWidget*>& done, const QString& where,
                const std::function<void(const QString&)>& check)
{
    // Tab widgets already in done are skipped; switching a page makes its nested tab widgets
    // visible, and the recursive call finds them.
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (done.contains(tabs) || !tabs->isVisible())
            continue;
        QList<QTabWidget*> inner = done;
        inner.append(tabs);
        const int start = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            visitPages(window, inner,
                       where.isEmpty() ? tabs->tabText(i) : where + QStringLiteral(" > ") + tabs->tabText(i), check);
        }
        tabs->setCurrentIndex(start);
        return; // the first visible tab widget not yet taken; the others are reached from within its pages
    }
    // Reached only when no untaken visible tab widget is left, so check runs once per innermost
    // page, and once with an empty path for a window without tabs.
    check(where);
}

} // namespace

QStringList clashingMnemonics(const QWidget* window)
{
    QMap<QChar, QStringList> claims;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // Hidden controls, such as those on other tab pages, and controls of separate top-level
        // windows parented here claim nothing.
        if (!w->isVisible() || w->window() != window)
            continue;
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            claims[mnemonic(button->text())] << button->text();
        else if (const auto* label = qobject_cast<const QLabel*>(w); label && label->buddy())
            claims[mnemonic(label->text())] << label->text();
        else if (const auto* box = qobject_cast<const QGroupBox*>(w))
            claims[mnemonic(box->title())] << box->title();
        else if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                claims[mnemonic(bar->tabText(i))] << bar->tabText(i);
        }
    }
    QStringList clashes;
    // The null key gathers texts without a mnemonic and is never a clash; "&Open" and "&Options"
    // both claim 'o' and give one entry.
    for (auto it = claims.cbegin(); it != claims.cend(); ++it) {
        if (!it.key().isNull() && it.value().size() > 1)
            clashes << QString(it.key()) + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    }
    return clashes;
}

void forEveryPage(QWidget* window, const std::function<void(const QString& where)>& check)
{
    visitPages(window, {}, QString(), check);
}

} // namespace zt::test
