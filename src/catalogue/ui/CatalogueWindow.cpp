#include "app/UserMessages.h"
#include "app/ui/ListWindows.h"

namespace zt {

void runCatalogueWindow(DataModule&, UserMessages& messages, QWidget*)
{
    messages.message(QStringLiteral("The Product Details window is not there yet in this version."));
}

} // namespace zt
