#pragma once

// The application object of a window test executable, and readable texts in failure messages. Header only: the
// test support library links QtCore alone, the window tests link QtWidgets.
#include <QApplication>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>

#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        PrintTo(list.at(i), out);
        *out << (i + 1 < list.size() ? ", " : "");
    }
    *out << '}';
}

namespace zt::test {

// One QApplication for the whole run: headless unless QT_QPA_PLATFORM names a platform (xcb for screenshots),
// the C locale, and no quitting when a window closes.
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
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// Registers the application for the run; one support file of each window test executable calls it.
inline ::testing::Environment* addUiTestApplication()
{
    return ::testing::AddGlobalTestEnvironment(new UiTestApplication);
}

} // namespace zt::test
