#pragma once

#include "settings/ShopSide.h"

#include <QDialog>

namespace zt {
class DataModule;
class UserMessages;
} // namespace zt

// "Ship & Handling Costs Setup": one side's shipping-and-handling range table and that
// side's three options of the registry's RNSHIPOPT. Options are saved the moment they
// change; a range row is saved or discarded when the range editor closes.
class TfrmShipHandSetup : public QDialog {
    Q_OBJECT
public:
    TfrmShipHandSetup(zt::DataModule& data, zt::UserMessages& messages, zt::ShopSide side, QWidget* parent = nullptr);
    ~TfrmShipHandSetup() override;

private:
    zt::DataModule& m_data;
    zt::UserMessages& m_messages;
    zt::ShopSide m_side;
};
