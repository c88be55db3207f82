#pragma once

#include "core/base/ShopSide.h"

#include <QHash>
#include <QWidget>

#include <array>

class QTabWidget;

namespace zt {

class CheckoutTableGrid;
struct ShopPageContext;

// The "Checkout Frame" page: on a retail and a reseller tab, the personal details, payment methods and delivery
// methods (each a checkout list table in a grid) and the other details, whose nineteen items have a copy mode.
class CheckoutPage : public QWidget {
    Q_OBJECT
public:
    explicit CheckoutPage(ShopPageContext& ctx);
    QTabWidget* sides() const { return m_sides; }
    QTabWidget* sidePages(ShopSide side) const;
    const std::array<QTabWidget*, 2>& allSidePages() const { return m_sidePages; }
    CheckoutTableGrid* grid(const QString& table) const { return m_grids.value(table); } // "NPDet" ... "RDMeth"

private:
    QTabWidget* m_sides;
    std::array<QTabWidget*, 2> m_sidePages{};
    QHash<QString, CheckoutTableGrid*> m_grids;
};

} // namespace zt
