#pragma once

#include <QWidget>

class QTabWidget;

namespace zt {

struct ShopPageContext;

// The "Navigation Frame" page: the nineteen items of the navigation frame on a retail and a reseller tab, with the
// buttons of its copy mode below.
class NavigationPage : public QWidget {
    Q_OBJECT
public:
    explicit NavigationPage(ShopPageContext& ctx);
    QTabWidget* sides() const { return m_sides; }

private:
    QTabWidget* m_sides;
};

} // namespace zt
