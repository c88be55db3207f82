#pragma once

// The application object of a window test executable, and readable texts in failure messages. Header only: the
// test support library links QtCore alone, the window tests link QtWidgets.
#include "support/TestUtil.h"

#include <QApplication>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

#include <gtest/gtest.h>

namespace zt::test {

// One QApplication for the whole run: headless unless QT_QPA_PLATFORM names a platform (xcb for screenshots),
// the C locale, no quitting when a window closes, and user settings in a temporary folder.
class UiTestApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "zantrove-tests";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QLocale::setDefault(QLocale::c());
        m_app = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setApplicationName(QStringLiteral("Zantrove 2001"));
        // The windows' remembered places go to a folder of the run, never into the user's settings.
        m_settings = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings->path());
        // A page a window opens in the browser goes to a stand-in, never to the desktop's browser.
        m_opener = std::make_unique<FakeOpener>();
    }
    void TearDown() override
    {
        m_opener.reset();
        m_app.reset();
        m_settings.reset();
    }

private:
    std::unique_ptr<FakeOpener> m_opener;
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<QTemporaryDir> m_settings;
};

// Registers the application for the run. Every support file of a window test executable may call it: the
// application is registered once.
inline ::testing::Environment* addUiTestApplication()
{
    static ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new UiTestApplication);
    return environment;
}

} // namespace zt::test
