/*
 * Registers a global googletest environment that creates one QApplication before any test runs and
 * destroys it after the last one, so every UI test in the binary shares it.
 */
#include "ToolsUiSupport.h"

#include <QLocale>

#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // argc and argv are static because QApplication keeps references to them for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "tests_catalogue_tools_ui";
        static char* argv[] = {name, nullptr};
        // The offscreen platform is chosen only when QT_QPA_PLATFORM is unset or empty, so a
        // caller can still pick another.
        qputenv("QT_QPA_PLATFORM",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
        QLocale::setDefault(QLocale::c());
        m_app = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
