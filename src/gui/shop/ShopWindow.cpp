/*
 * Runs the shop generation window modally, with message-box questions parented to `parent`; both
 * live on the stack only until the window closes.
 */
#include "core/base/UserMessages.h"
#include "gui/shop/ShopWindow.h"
#include "gui/shop/TfrmHTMLGen.h"
#include "gui/shop/ThreeWayQuestion.h"

namespace zt {

void runShopWindow(DataModule& data, UserMessages& messages, QWidget* parent)
{
    QtThreeWayQuestion questions(parent);
    TfrmHTMLGen window(data, messages, questions, parent);
    window.exec();
}

} // namespace zt
