#pragma once

#include "core/base/ShopSide.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QWidget;

namespace zt {

class SettingControls;
class ThreeWayQuestion;

// Copying settings between the retail and reseller sides of the shop generation window.
//
// The navigation page and the checkout "Other Details" pages have a copy mode: "Copy Items to the Other Side" shows a
// check box beside each of the nineteen items of the current side and holds every other page still; "Apply Ticked
// Items" asks once and copies the ticked items to the other side; "Leave Copy Mode" ends it. The category, complete
// order and order confirmation pages have section copy buttons instead, which ask and copy a fixed group of
// settings at once.
class ShopCopyModes : public QObject {
    Q_OBJECT
public:
    static constexpr int kItemCount = 19;
    // One item of a copy mode: its label and the settings copied with it ({S} for the side letter; a bare key is of
    // the page's section).
    struct Item {
        const char* label;
        QStringList keys;
    };
    // The items of the navigation page (checkout false) or of the checkout "Other Details" pages, in order.
    static const std::vector<Item>& items(bool checkout);
    // A key of a copy list as a catalogue name: bare keys belong to the section given.
    static QString fullName(const QString& section, const QString& key);

    ShopCopyModes(SettingControls& controls, ThreeWayQuestion& questions);

    // ---- registration while the pages are built
    void addCheck(bool checkout, ShopSide side, int item, QCheckBox* check);
    // The page whose controls a copy mode disables (all but its check boxes).
    void setPanel(bool checkout, ShopSide side, QWidget* panel);
    // The paste, apply and leave buttons of a copy mode, laid out in a row; prefix names them ("Nav", "COut").
    QHBoxLayout* modeButtons(bool checkout, const QString& prefix, QWidget* page);
    // A section copy button (copy 0..2 category, 3..8 complete order, 9..14 order confirmation) and a group of the
    // three grid copy buttons from first.
    QPushButton* sectionCopyButton(int copy, ShopSide side, const QString& prefix);
    QWidget* gridCopyButtons(int first, ShopSide side, const QString& prefix);
    // The tabs a copy mode keeps on its page and side, and the window's buttons it disables meanwhile.
    void setTabs(QTabWidget* pages, QTabWidget* navSides, QTabWidget* checkoutSides,
                 const std::array<QTabWidget*, 2>& checkoutPages);
    void setWindowButtons(const std::vector<QWidget*>& buttons) { m_windowButtons = buttons; }

    QCheckBox* check(bool checkout, ShopSide side, int item) const; // item 1 to 19
    bool active() const { return m_mode >= 0; }

public slots:
    void enter(bool checkout);
    void apply(bool checkout);
    void leave(bool checkout);
    // The checkout paste button is enabled while an "Other Details" page shows.
    void judgeCheckoutPasteButton();

private:
    void runSectionCopy(int copy, ShopSide from);
    void copyEntries(const QStringList& names, ShopSide from);
    void setMode(int mode, ShopSide side); // -1 off, 0 navigation, 1 checkout

    SettingControls& m_controls;
    ThreeWayQuestion& m_questions;
    std::array<std::array<std::array<QCheckBox*, kItemCount + 1>, 2>, 2> m_checks{}; // [checkout][side][item]
    std::array<std::array<QWidget*, 2>, 2> m_panels{};                               // [checkout][side]
    std::array<QPushButton*, 2> m_paste{};
    std::array<QPushButton*, 2> m_accept{};
    std::array<QPushButton*, 2> m_cancel{};
    QTabWidget* m_pages = nullptr;
    QTabWidget* m_navSides = nullptr;
    QTabWidget* m_checkoutSides = nullptr;
    std::array<QTabWidget*, 2> m_checkoutPages{};
    std::vector<QWidget*> m_windowButtons;
    int m_mode = -1;
    ShopSide m_side = ShopSide::Retail;
};

} // namespace zt
