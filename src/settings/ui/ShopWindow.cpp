/*
 * Shows the shop settings dialog modally, with a question asker for the same parent window; both
 * live on the stack and are destroyed when exec() returns.
 */
#include "app/UserMessages.h"
#include "app/ui/ListWindows.h"
#include "settings/ui/TfrmHTMLGen.h"
#include "settings/ui/ThreeWayQuestion.h"

namespace zt {

void runShopWindow(DataModule& data, UserMessages& messages, QWidget* parent)
{
    QtThreeWayQuestion questions(parent);
    TfrmHTMLGen window(data, messages, questions, parent);
    window.exec();
}

} // namespace zt
