#include "core/base/UserMessages.h"
#include "gui/catalogue/CatalogueWindow.h"
#include "gui/catalogue/TfrmWebMain.h"

namespace zt {

void runCatalogueWindow(DataModule& data, UserMessages& messages, QWidget* parent)
{
    TfrmWebMain window(data, messages, parent);
    window.exec();
}

} // namespace zt
