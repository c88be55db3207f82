#pragma once

// Shared pieces of the desktop program's tests: a QApplication for the whole run (headless,
// fixed C locale), recorded message boxes with scripted answers, a laid-out program folder
// with its price-list store, and a way to act on the next modal dialog.
#include "core/pricelist/Paths.h"
#include "core/base/UserMessages.h"
#include "core/pricelist/PriceListStore.h"
#include "support/RecordedMessages.h"
#include "support/TestUtil.h"
#include "support/UiTestApplication.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

namespace zt::test {

// A program folder laid out from the build tree's installed files, with its registry open.
class ProgramFolder {
public:
    ProgramFolder();
    bool ok() const { return m_data != nullptr; }
    const QString& error() const { return m_error; }
    QString path() const { return m_dir.path(); }
    Paths paths() const { return Paths(m_dir.path()); }
    QString native(const QString& relative) const { return paths().native(relative); }
    PriceListStore& data() { return *m_data; }

private:
    TempFolder m_dir;
    std::unique_ptr<PriceListStore> m_data;
    QString m_error;
};

// Runs action on the next modal widget once it is showing (inside its exec()).
void whenModal(std::function<void(QWidget*)> action);

// The modal widget's child of type T with this object name (nullptr when there is none).
template <typename T> T* child(QWidget* window, const char* name)
{
    return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace zt::test
