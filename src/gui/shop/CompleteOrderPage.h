#pragma once

#include <QTabWidget>

namespace zt {

struct ShopPageContext;

// The "Complete Order Frame" page: the order summary (section COrd) on a retail and a reseller tab.
class CompleteOrderPage : public QTabWidget {
    Q_OBJECT
public:
    explicit CompleteOrderPage(ShopPageContext& ctx);
};

} // namespace zt
