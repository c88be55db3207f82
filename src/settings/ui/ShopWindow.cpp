#include "app/UserMessages.h"
#include "app/ui/ListWindows.h"

namespace zt {

void runShopWindow(DataModule&, UserMessages& messages, QWidget*)
{
    messages.message(QStringLiteral("The Shop Generation Details window is not there yet in this version."));
}

} // namespace zt
