/*
 * Starts one offscreen QApplication for the whole UI test run through a global test environment
 * and destroys it at the end. It also gives tests a temporary program folder with an opened
 * registry, and a way to act on the modal dialog that the code under test opens.
 */
#include "UiTestSupport.h"

#include <QLocale>

namespace zt::test {
namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Static because QApplication keeps referring to argc and argv for as long as it exists.
        static int argc = 1;
        static char name[] = "tests_app_ui";
        static char* argv[] = {name, nullptr};
        // Must be set before the QApplication is built for the offscreen platform to be used.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The C locale makes number text the same on every machine, which is what tests compare
        // against.
        QLocale::setDefault(QLocale::c());
        m_app = std::make_unique<QApplication>(argc, argv);
        // Closing a test's last window must not quit the application that later tests still use.
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setApplicationName(QStringLiteral("Zantrove 2001"));
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// gtest takes ownership of the environment and calls SetUp before the first test and TearDown
// after the last.
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

ProgramFolder::ProgramFolder()
{
    // On failure m_error holds the reason and m_data stays null, which a test can check.
    if (!Paths::layOut(m_dir.path(), QStringLiteral(ZT_BUILD_DIR), &m_error))
        return;
    auto data = std::make_unique<DataModule>(Paths(m_dir.path()));
    if (data->openRegistry(&m_error))
        m_data = std::move(data);
}

void whenModal(std::function<void(QWidget*)> action)
{
    // A zero timer fires once the event loop turns, which happens inside the modal dialog's own
    // exec() loop, so the dialog is already showing.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        // An ASSERT inside the lambda only returns from the lambda; action is skipped and the
        // failure is recorded.
        ASSERT_NE(modal, nullptr) << "no modal dialog is showing";
        action(modal);
    });
}

} // namespace zt::test
