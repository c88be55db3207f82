/*
 * Runs the catalogue window modally and returns once the user closes it.
 */
#include "app/UserMessages.h"
#include "app/ui/ListWindows.h"
#include "catalogue/ui/TfrmWebMain.h"

namespace zt {

void runCatalogueWindow(DataModule& data, UserMessages& messages, QWidget* parent)
{
    TfrmWebMain window(data, messages, parent);
    window.exec();
}

} // namespace zt
