#pragma once

// The windows of the catalogue tools, headless: one QApplication for the whole run with the C
// locale, and a way to act on the next modal dialog.
#include "support/SampleList.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace zt::test {

// Runs action on the next modal widget once it is showing (inside its exec()).
inline void whenModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr) << "no modal dialog is showing";
        action(modal);
    });
}

template <typename T> T* child(QWidget* window, const char* name)
{
    return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace zt::test
