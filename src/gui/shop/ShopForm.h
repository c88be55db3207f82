#pragma once

#include "core/base/ShopSide.h"

#include <QList>
#include <QString>
#include <QStringView>

class QButtonGroup;
class QEvent;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QWidget;

namespace zt {

class ColourBox;
class Paths;
class PriceListStore;
class SettingControls;
class ShopColours;
class ShopCopyModes;
class UserMessages;

// What the pages of the shop generation window build into: the list, the setting controls, the colours, the copy
// modes and the file pickers, all owned by the window.
struct ShopPageContext {
    PriceListStore& data;
    UserMessages& messages;
    SettingControls& controls;
    ShopColours& colours;
    ShopCopyModes& copyModes;
    QFileDialog* imageDialog;  // "Image File to Use"
    QFileDialog* insertDialog; // "Html Insert File to Use"
};

// The side letter put in for "{S}".
QString sided(const QString& text, ShopSide side);
// The catalogue entry of a setting name ("{S}" put in for side); -1 when unknown.
int settingEntry(QStringView name, ShopSide side = ShopSide::Retail);
// The tab caption of a side: "Retail" or "ReSeller".
QString sideCaption(ShopSide side);
int sideIndex(ShopSide side);
// Whether event is the user leaving a box (its focus going elsewhere in the window, not to a message box or
// another window for a moment); the pages check some boxes then.
bool leavesBox(const QEvent* event);
// A frameless scroll area around content.
QScrollArea* scrolled(QWidget* content);
// A bold label.
QLabel* heading(const QString& text, QWidget* parent);
// The help pane of a page ("Help on:  Other Details" above a help topic).
QWidget* helpPanel(const Paths& paths, int topic, const QString& name);

// A column of labelled settings on a page: column 0 holds the copy check boxes (when the page has a copy mode),
// column 1 the labels, column 2 the controls (column 3 a colour set's preview). Each control is named from its kind
// and key ("txt" + prefix + key), bound to its setting in SettingControls and, for colours, registered with
// ShopColours.
struct ShopForm {
    ShopPageContext& ctx;
    QWidget* page;
    QGridLayout* grid;
    QString prefix;  // of control names: "Shop", "Nav", "Spec", "COut", "COrd", "CGI", "CRtn", "Other", "Alt"
    QString section; // of the keys: "Shop", "Frame", ...
    ShopSide side = ShopSide::Retail;
    int row = 0;

    ShopForm(ShopPageContext& context, const QString& namePrefix, const QString& keySection,
             ShopSide s = ShopSide::Retail);

    // key: a setting's name (setting::ShopTitle), or a key of the form's section ("{S}Title").
    int entryOf(QStringView key) const;
    QString nameOf(const char* kind, QStringView key) const;
    QLabel* label(const QString& text, QWidget* buddy);
    void put(const QString& text, QWidget* control, QWidget* buddy = nullptr);
    void putRow(const QString& text, const QList<QWidget*>& widgets, QWidget* buddy = nullptr);

    QLineEdit* makeText(QStringView key, const QString& name = {});
    // A text setting; files names of pictures and insert files get a picker button.
    QLineEdit* text(const QString& text, QStringView key, const QString& name = {});
    QPlainTextEdit* memo(const QString& text, QStringView linesSection, const QString& name, int lines = 4);
    QCheckBox* check(const QString& text, QStringView key);
    QComboBox* combo(const QString& text, QStringView key, const QString& name = {});
    QButtonGroup* radio(const QString& text, QStringView key, const QString& name, int columns);
    // A colour box of a slot with its "Select Color" button.
    ColourBox* colour(const QString& text, QStringView key, int slot);
    // A caption box without a text setting of its own (details cells, "Item Titles"): it shows a fixed text and
    // carries the colours of key (its "Txt" and "BG" keys).
    QLineEdit* display(const QString& text, const QString& key, const QString& shown);
    // The five colour boxes of a colour set, with its preview and "Select Page Colors" button beside them.
    QWidget* colourSetPanel(int set);
    // The nineteen items of a copy mode (ShopCopyModes::items) with their hidden copy check boxes; the colour items
    // are the page's colour set.
    void copyItems(bool checkout, int set);
    void heading(const QString& text);
    void finish();
};

} // namespace zt
