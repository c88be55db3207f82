#pragma once

#include "gui/shop/ColourDisplay.h"
#include "gui/shop/SettingControls.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <vector>

class QColorDialog;
class QMenu;
class QPushButton;
class QTextEdit;
class QWidget;

namespace zt {

// The colours of the shop generation window: the eleven colour sets (five colour boxes each, numbered as slots
// 1 to 57 with the two checkout title boxes), their previews, the boxes painted in a set's page background, and the
// text and background colours of caption boxes with their right-click menus. The pages register their boxes here
// as they build them; the values themselves live in SettingControls.
class ShopColours : public QObject {
    Q_OBJECT
public:
    // The eleven colour sets, in the order of the colour set copy dialog.
    enum SetId {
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
        kSetCount
    };
    static constexpr int kSlotCount = 57;

    // The catalogue name of one colour of a set ("Frame/RTxtCol"); role is a ColourSet role.
    static QString keyName(int set, int role);
    // The first slot of a set; the slots of its five roles follow.
    static int firstSlot(int set);
    // The label of a role's box ("BG Color:" ...).
    static QString roleLabel(int role);
    // The object name of a set's preview ("richShop" ...).
    static QString previewName(int set);

    // window: the parent of the colour set dialog.
    ShopColours(SettingControls& controls, QColorDialog* dialog, QWidget* window);

    // ---- registration while the pages are built
    void addSlot(int slot, int entry, ColourBox* box, QPushButton* button);
    void addPreview(int set, QTextEdit* preview, QPushButton* pageColoursButton);
    // A box painted in the set's page background (when it has no background colour of its own).
    void addDependent(int set, QWidget* box);
    // A caption box without a text setting of its own, by its catalogue name ("Spec/RDCode").
    void addDisplayBox(const QString& name, QWidget* box);
    // Once every page is built: ties the caption colour keys of the catalogue to their boxes and gives those boxes
    // their "Text Color" (and "Background Color") menus.
    void bindCaptionColours();

    // ---- as the window shows them
    ColourBox* slotBox(int slot) const;
    QPushButton* slotButton(int slot) const;
    QTextEdit* preview(int set) const;
    QPushButton* pageColoursButton(int set) const;
    ColourSet colourSet(int set) const;
    QMenu* captionMenu(QWidget* box) const { return m_captionMenus.value(box); }

public slots:
    // Repaints every preview and every caption and dependent box from the settings.
    void refresh();
    void chooseSlotColour(int slot);
    void choosePageColours(int set);
    void chooseCaptionColour(QWidget* box, zt::SettingControls::CaptionRole role);

private:
    int setOfDependent(const QWidget* box) const;
    void addCaptionMenus();

    SettingControls& m_controls;
    QColorDialog* m_dialog;
    QWidget* m_window;
    std::array<ColourBox*, kSlotCount + 1> m_slots{};
    std::array<QPushButton*, kSlotCount + 1> m_slotButtons{};
    std::array<int, kSlotCount + 1> m_slotEntries{};
    std::array<QTextEdit*, kSetCount> m_previews{};
    std::array<QPushButton*, kSetCount> m_pageColoursButtons{};
    std::array<std::vector<QWidget*>, kSetCount> m_dependents;
    QHash<const QWidget*, QColor> m_unstoredTextColours; // "Text Color" on boxes whose text colour is not a setting
    QHash<QString, QWidget*> m_displayBoxes;             // by lower-case catalogue name
    QHash<const QWidget*, QMenu*> m_captionMenus;
};

} // namespace zt
