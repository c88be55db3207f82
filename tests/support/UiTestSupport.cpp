#include "support/UiTestSupport.h"

namespace zt::test {

void whenModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr) << "no modal dialog is showing";
        action(modal);
    });
}

} // namespace zt::test
