#pragma once

// Shared pieces of the desktop program's tests: a QApplication for the whole run (headless,
// fixed C locale), recorded message boxes with scripted answers, a laid-out program folder
// (support/ProgramFolder.h), and a way to act on the next modal dialog.
#include "support/ProgramFolder.h"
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

// Every test executable that includes this header gets the application, whichever of the
// support functions it uses.
[[maybe_unused]] inline ::testing::Environment* const uiTestEnvironment = addUiTestApplication();

// Runs action on the next modal widget once it is showing (inside its exec()).
void whenModal(std::function<void(QWidget*)> action);

// The window's child of type T with this object name (nullptr when there is none).
template <typename T> T* child(const QWidget* window, const QString& name)
{
    return window ? window->findChild<T*>(name) : nullptr;
}
template <typename T> T* child(const QWidget* window, const char* name)
{
    return child<T>(window, QString::fromLatin1(name));
}

// The Alt+letter keys that more than one visible control of the window claims now (buttons, labels with a buddy,
// group boxes, tabs), each as "x: &First, Fir&st ...".
QStringList clashingMnemonics(const QWidget* window);

// Shows every page of every tab widget of the window in turn (inner ones within each outer page) and runs check
// with the tab texts that lead there ("Products", "Shop File > Other Details").
void forEveryPage(QWidget* window, const std::function<void(const QString& where)>& check);

} // namespace zt::test
