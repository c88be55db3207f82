#pragma once

#include "core/base/ShopSide.h"
#include "gui/shop/ColourDisplay.h"
#include "gui/shop/SettingControls.h"

#include <QDialog>
#include <QHash>

#include <array>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QColorDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace zt {
class CheckoutTableGrid;
class PriceListStore;
class ShopSettings;
class ThreeWayQuestion;
class UserMessages;
} // namespace zt

// The shop generation window: every shop setting of the open price list on eight pages, the checkout list
// tables, colours with their previews, copying between the retail and reseller pages, and Generate.
//
// The settings live in the window's controls (SettingControls ties each key of the catalogue to its control);
// "&Save" and "&Open" move them to and from information files, Generate reads them as they stand.
class ShopGenerationWindow : public QDialog {
    Q_OBJECT
public:
    // The eleven colour sets, in the order of the colour set copy dialog.
    enum ColourSetId {
        ShopSet,
        NavRetail,
        NavReseller,
        CatRetail,
        CatReseller,
        CheckRetail,
        CheckReseller,
        CompRetail,
        CompReseller,
        RtnRetail,
        RtnReseller,
        kColourSetCount
    };
    static constexpr int kSlotCount = 57;
    static constexpr int kCopyItems = 19;

    // FormCreate: loads the list's "Default.If2" when it exists, sets the caption, applies the field rules and
    // fills the help panes. questions answers the Yes/No/Cancel copy questions.
    ShopGenerationWindow(zt::PriceListStore& data, zt::UserMessages& messages, zt::ThreeWayQuestion& questions,
                QWidget* parent = nullptr);
    ~ShopGenerationWindow() override;

    // ---- the settings as the window holds them
    zt::SettingControls& controls() { return m_controls; }
    // Every setting as it stands in the controls (what Save writes and Generate reads).
    zt::ShopSettings settings() const;
    // Puts every setting into the controls and refreshes the colours.
    void showSettings(const zt::ShopSettings& settings);
    // LoadInfoFile and SaveInfoFile; failures are reported as error messages.
    bool loadInfoFile(const QString& path);
    bool saveInfoFile(const QString& path);

    // ---- controls by catalogue name ("Shop/PTitle", "Spec {S}About") and by slot
    QWidget* control(const QString& name, zt::ShopSide side = zt::ShopSide::Retail) const;
    zt::ColourBox* slotBox(int slot) const;       // 1 to 57
    QPushButton* slotButton(int slot) const;      // its "Select Color" button
    QTextEdit* preview(int set) const;            // ColourSetId
    QPushButton* pageColorsButton(int set) const; // its "Select Page Colors" button
    zt::ColourSet colourSet(int set) const;
    QMenu* captionMenu(QWidget* box) const; // the box's "Text Color" (and "Background Color") menu
    QTabWidget* pageControl() const { return m_pageControl; }
    QTabWidget* navSides() const { return m_navSides; }
    QTabWidget* checkoutSides() const { return m_checkoutSides; }
    QTabWidget* checkoutPages(zt::ShopSide side) const;
    QCheckBox* copyCheck(bool checkout, zt::ShopSide side, int item) const; // item 1 to 19
    zt::CheckoutTableGrid* checkoutGrid(const QString& table) const;        // "NPDet" ... "RDMeth"
    QFileDialog* imageDialog() const { return m_dlgPic; }
    QFileDialog* insertDialog() const { return m_dlgHtml; }
    QColorDialog* colourDialog() const { return m_colourDialog; }

public slots:
    void cmdGenerateClick();
    void cmdSaveClick();
    void cmdOpenClick();
    void btnHelpClick();
    // Field rules.
    void applyTaxOptionRule();
    void cboCGIScriptNameChange();
    void cboAltCatDisplayTypeChange();
    void txtOtherSHRateExit();
    void txtShopRDirExit();
    void spdOtherUpClick();
    void spdOtherDownClick();
    // Colours.
    void selectColourClick(int slot);
    void selectPageColorsClick(int set);
    void captionColourClick(QWidget* box, zt::SettingControls::CaptionRole role);
    void refreshColours();
    // Copy modes: checkout false for the navigation page, true for the checkout "Other Details" pages.
    void copyPasteClick(bool checkout);
    void copyAcceptClick(bool checkout);
    void copyCancelClick(bool checkout);
    bool copyModeActive() const { return m_copyMode >= 0; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Form;
    void buildShopPage();
    void buildCopyItems(Form& form, int checkout, int set);
    void buildNavPage();
    void buildCategoryPage();
    void buildCheckoutPage();
    void buildCompleteOrderPage();
    void buildCgiPage();
    void buildOtherPage();
    void buildAlternativePage();
    QWidget* buildOrderPageSide(const QString& section, zt::ShopSide side, bool confirmation);
    QWidget* buildButtonRow();
    void bindCaptionColours();
    void addCaptionMenus();
    QWidget* colourSetPanel(Form& form, int set, bool withCopyChecks = false);
    QHBoxLayout* copyModeButtons(int mode, const QString& prefix, QWidget* page);
    QPushButton* sectionCopyButton(int copy, zt::ShopSide side, const QString& prefix);
    QWidget* gridCopyButtons(int first, zt::ShopSide side, const QString& prefix);
    void runSectionCopy(int copy, zt::ShopSide from);
    void copyEntries(const QStringList& names, zt::ShopSide from);
    void setCopyMode(int mode, zt::ShopSide side); // -1 off, 0 navigation, 1 checkout
    void judgeCheckoutCopyButton();
    void pickFile(QLineEdit* box, bool image);
    int entry(const QString& name, zt::ShopSide side = zt::ShopSide::Retail) const;
    int setOfDependent(const QWidget* box) const;
    void paintScriptBox(QWidget* box, bool enabled, bool normalBackground);

    zt::PriceListStore& m_data;
    zt::UserMessages& m_messages;
    zt::ThreeWayQuestion& m_questions;
    zt::SettingControls m_controls;

    QTabWidget* m_pageControl = nullptr;
    QTabWidget* m_navSides = nullptr;
    QTabWidget* m_catSides = nullptr;
    QTabWidget* m_checkoutSides = nullptr;
    std::array<QTabWidget*, 2> m_checkoutPages{};
    QTabWidget* m_compSides = nullptr;
    QTabWidget* m_rtnSides = nullptr;
    QTabWidget* m_cgiPages = nullptr;

    std::array<zt::ColourBox*, kSlotCount + 1> m_slots{};
    std::array<QPushButton*, kSlotCount + 1> m_slotButtons{};
    std::array<int, kSlotCount + 1> m_slotEntries{};
    std::array<QTextEdit*, kColourSetCount> m_previews{};
    std::array<QPushButton*, kColourSetCount> m_pageColorButtons{};
    std::array<std::vector<QWidget*>, kColourSetCount> m_dependents;
    QHash<const QWidget*, QColor> m_unstoredTextColours; // "Text Color" on boxes whose text colour is not a setting
    QHash<QString, QWidget*> m_displayBoxes;             // caption boxes without a text setting, by "Section/Key"
    QHash<const QWidget*, QMenu*> m_captionMenus;

    std::array<std::array<std::array<QCheckBox*, kCopyItems + 1>, 2>, 2> m_copyChecks{}; // [checkout][side][item]
    std::array<std::array<QWidget*, 2>, 2> m_copyPanels{};                               // [checkout][side]
    std::array<QPushButton*, 2> m_copyPaste{};
    std::array<QPushButton*, 2> m_copyAccept{};
    std::array<QPushButton*, 2> m_copyCancel{};
    int m_copyMode = -1;
    zt::ShopSide m_copySide = zt::ShopSide::Retail;

    QHash<QString, zt::CheckoutTableGrid*> m_grids;
    std::vector<QWidget*> m_buttonRow;
    QLabel* m_catSamples[2] = {nullptr, nullptr};

    QFileDialog* m_dlgPic = nullptr;
    QFileDialog* m_dlgHtml = nullptr;
    QColorDialog* m_colourDialog = nullptr;
};

namespace zt {

class PriceListStore;
class UserMessages;

// The shop generation window of the list that is open in `data` (the manager's Shop Generation
// Details, or --open on the command line), run modally; returns when the user closes it. The
// caller then closes and packs the list.
void runShopWindow(PriceListStore& data, UserMessages& messages, QWidget* parent);

} // namespace zt
