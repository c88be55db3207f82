#include "support/UiTestSupport.h"
#include "support/UiTestApplication.h"

#include <QLocale>

namespace zt::test {
namespace {

[[maybe_unused]] ::testing::Environment* const environment = addUiTestApplication();

} // namespace

ProgramFolder::ProgramFolder()
{
    if (!Paths::layOut(m_dir.path(), QStringLiteral(ZT_BUILD_DIR), &m_error))
        return;
    auto data = std::make_unique<PriceListStore>(Paths(m_dir.path()));
    if (data->openRegistry(&m_error))
        m_data = std::move(data);
}

void whenModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr) << "no modal dialog is showing";
        action(modal);
    });
}

} // namespace zt::test
