#pragma once

#include <QTabWidget>

#include <array>

class QComboBox;
class QLabel;

namespace zt {

struct ShopPageContext;

// The "Alternative Settings" page: the display style of the category frames (with a sample of the chosen one) and
// of the navigation frame (with samples of all six).
class AlternativePage : public QTabWidget {
    Q_OBJECT
public:
    explicit AlternativePage(ShopPageContext& ctx);

    // Shows the sample of the chosen category style only.
    void showCategorySample();

private:
    QComboBox* m_categoryStyle = nullptr;
    std::array<QLabel*, 2> m_categorySamples{};
};

} // namespace zt
