#pragma once

#include "core/base/ShopSide.h"
#include "gui/shop/ColourDisplay.h"
#include "gui/shop/SettingControls.h"
#include "gui/shop/ShopColours.h"
#include "gui/shop/ShopCopyModes.h"

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QColorDialog;
class QFileDialog;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTextEdit;

namespace zt {
class AlternativePage;
class CategoryPage;
class CheckoutPage;
class CheckoutTableGrid;
class CompleteOrderPage;
class NavigationPage;
class OtherDetailsPage;
class PublishPage;
class PriceListStore;
class ScriptPage;
class ShopFilePage;
class ShopSettings;
class ThreeWayQuestion;
class UserMessages;
} // namespace zt

// The shop generation window: every shop setting of the open price list on eight pages (one widget each), the
// checkout list tables, colours with their previews (ShopColours), copying between the retail and reseller pages
// (ShopCopyModes), and Generate.
//
// The settings live in the window's controls (SettingControls ties each key of the catalogue to its control);
// "&Save", "Save &As..." and "&Open" move them to and from information files, Generate reads them as they stand.
// The window works on one information file at a time (the list's "Default.If2" until another is opened or saved
// as), names it in its title and marks the title while the controls hold changes not saved to it; Finish, the
// close button and Escape then ask whether to save them.
class ShopGenerationWindow : public QDialog {
    Q_OBJECT
public:
    // Loads the list's "Default.If2" when it exists, sets the caption, applies the field rules and fills the help
    // panes. questions answers the Yes/No/Cancel copy questions.
    ShopGenerationWindow(zt::PriceListStore& data, zt::UserMessages& messages, zt::ThreeWayQuestion& questions,
                         QWidget* parent = nullptr);
    ~ShopGenerationWindow() override;

    // ---- the settings as the window holds them
    zt::SettingControls& controls() { return m_controls; }
    // Every setting as it stands in the controls (what Save writes and Generate reads).
    zt::ShopSettings settings() const;
    // Puts every setting into the controls and refreshes the colours.
    void showSettings(const zt::ShopSettings& settings);
    // Reads and writes information files; failures are reported as error messages.
    bool loadInfoFile(const QString& path);
    bool saveInfoFile(const QString& path);
    // The information file Save writes.
    const QString& currentFile() const { return m_currentFile; }
    // Whether the controls differ from what was last loaded from or saved to the current file.
    bool hasUnsavedChanges() const;
    QStatusBar* statusLine() const { return m_status; }

    // ---- controls by catalogue name ("Shop/PTitle", "Spec {S}About") and by slot
    QWidget* control(const QString& name, zt::ShopSide side = zt::ShopSide::Retail) const;
    zt::ColourBox* slotBox(int slot) const { return m_colours->slotBox(slot); }     // 1 to 57
    QPushButton* slotButton(int slot) const { return m_colours->slotButton(slot); } // its "Select Color" button
    QTextEdit* preview(int set) const { return m_colours->preview(set); }           // ShopColours::SetId
    QPushButton* pageColoursButton(int set) const { return m_colours->pageColoursButton(set); }
    zt::ColourSet colourSet(int set) const { return m_colours->colourSet(set); }
    // The box's "Text Color" (and "Background Color") menu.
    QMenu* captionMenu(QWidget* box) const { return m_colours->captionMenu(box); }
    QTabWidget* pages() const { return m_pages; }
    zt::PublishPage* publishPage() const { return m_publishPage; }
    QTabWidget* navSides() const;
    QTabWidget* checkoutSides() const;
    QTabWidget* checkoutPages(zt::ShopSide side) const;
    QCheckBox* copyCheck(bool checkout, zt::ShopSide side, int item) const // item 1 to 19
    {
        return m_copyModes->check(checkout, side, item);
    }
    zt::CheckoutTableGrid* checkoutGrid(const QString& table) const; // "NPDet" ... "RDMeth"
    QFileDialog* imageDialog() const { return m_imageDialog; }
    QFileDialog* insertDialog() const { return m_insertDialog; }
    QColorDialog* colourDialog() const { return m_colourDialog; }

public slots:
    void generateShop();
    // Publish: the generated shop to the host of the Publish page, with the password typed there or kept in the
    // desktop's secret store.
    void publishShop();
    // Writes the current file; "Saved" in the status line. False when it could not be written (reported).
    bool saveSettings();
    // Asks for a file, writes it and makes it the current file.
    bool saveSettingsAs();
    // Asks for a file and loads it (unsaved changes are settled first); it becomes the current file.
    void openSettings();
    // Finish, the close button and Escape: with unsaved changes, asks Save / Discard / Cancel first.
    void reject() override;
    void showHelp();
    // The S&H tax rate check the window makes when the user leaves the box.
    void checkShTaxRate();
    // Copy modes: checkout false for the navigation page, true for the checkout "Other Details" pages.
    void enterCopyMode(bool checkout) { m_copyModes->enter(checkout); }
    void applyCopy(bool checkout) { m_copyModes->apply(checkout); }
    void leaveCopyMode(bool checkout) { m_copyModes->leave(checkout); }
    bool copyModeActive() const { return m_copyModes->active(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The rules that follow the list and the loaded settings: tax option, order script, category sample.
    void applyFieldRules();
    QWidget* buildButtonRow();
    // The controls as they stand become the saved state of `file`, which becomes the current file.
    void markSaved(const QString& file);
    // With unsaved changes, asks Save / Discard / Cancel: false when the user cancelled or the save failed.
    bool settleUnsavedChanges();
    void showModified();

    zt::PriceListStore& m_data;
    zt::UserMessages& m_messages;
    zt::ThreeWayQuestion& m_questions;
    zt::SettingControls m_controls;
    QString m_currentFile;
    std::vector<zt::SettingControls::Value> m_savedValues; // empty until the window is built
    QStatusBar* m_status = nullptr;

    QFileDialog* m_imageDialog = nullptr;
    QFileDialog* m_insertDialog = nullptr;
    QColorDialog* m_colourDialog = nullptr;
    std::unique_ptr<zt::ShopColours> m_colours;
    std::unique_ptr<zt::ShopCopyModes> m_copyModes;

    QTabWidget* m_pages = nullptr;
    zt::ShopFilePage* m_shopFilePage = nullptr;
    zt::NavigationPage* m_navigationPage = nullptr;
    zt::CategoryPage* m_categoryPage = nullptr;
    zt::CheckoutPage* m_checkoutPage = nullptr;
    zt::CompleteOrderPage* m_completeOrderPage = nullptr;
    zt::ScriptPage* m_scriptPage = nullptr;
    zt::OtherDetailsPage* m_otherDetailsPage = nullptr;
    zt::AlternativePage* m_alternativePage = nullptr;
    zt::PublishPage* m_publishPage = nullptr;
    std::vector<QWidget*> m_buttonRow;
    // The information file last loaded when it held no settings (the window then shows every default, which
    // Generate refuses to write over the shop); empty once a file with settings is loaded or the settings are saved.
    QString m_fileWithoutSettings;
};

namespace zt {

class PriceListStore;
class UserMessages;

// The shop generation window of the list that is open in `data` (the manager's Shop Generation
// Details, or --open on the command line), run modally; returns when the user closes it. The
// caller then closes and packs the list.
void runShopWindow(PriceListStore& data, UserMessages& messages, QWidget* parent);

} // namespace zt
