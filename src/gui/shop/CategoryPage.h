#pragma once

#include <QWidget>

class QTabWidget;

namespace zt {

struct ShopPageContext;

// The "Category Frames" page: the products grid, inserts and colours of the category and specials pages on a retail
// and a reseller tab, and below them the specials picture and where category pictures show.
class CategoryPage : public QWidget {
    Q_OBJECT
public:
    explicit CategoryPage(ShopPageContext& ctx);
    QTabWidget* sides() const { return m_sides; }

private:
    QTabWidget* m_sides;
};

} // namespace zt
