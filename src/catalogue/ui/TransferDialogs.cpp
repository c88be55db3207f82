/*
 * Each product transfer dialog only tells the user a message through UserMessages; it uses neither
 * the data store nor the parent widget.
 */
#include "catalogue/ui/TransferDialogs.h"

#include "app/UserMessages.h"

#include <QString>

namespace zt {

void exportProductsDialog(DataModule&, UserMessages& messages, QWidget*)
{
    messages.message(QStringLiteral("Export of products is not there yet in this version."));
}

void importProductsDialog(DataModule&, UserMessages& messages, QWidget*)
{
    messages.message(QStringLiteral("Import of products is not there yet in this version."));
}

} // namespace zt
