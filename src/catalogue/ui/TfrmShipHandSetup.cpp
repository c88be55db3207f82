/*
 * Sets up the dialog with a title bar that has no window buttons, and keeps the data store,
 * message sink and shop side it works on.
 */
#include "catalogue/ui/TfrmShipHandSetup.h"

TfrmShipHandSetup::TfrmShipHandSetup(zt::DataModule& data, zt::UserMessages& messages, zt::ShopSide side,
                                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_data(data), m_messages(messages),
      m_side(side)
{
    setObjectName(QStringLiteral("frmShipHandSetup"));
    setWindowTitle(QStringLiteral("Ship & Handling Costs Setup"));
}

TfrmShipHandSetup::~TfrmShipHandSetup() = default;
