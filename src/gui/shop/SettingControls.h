#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QWidget;

namespace zt {

class ColourBox;
class ShopSettings;
struct SettingDef;

// The controls of the settings window, one per setting of the key catalogue: which control holds which setting,
// and moving values between the controls and ShopSettings. A setting's kind decides how its control is read and
// written; the catalogue's order decides nothing here.
//
// Colours live here too: a colour box holds its own value, and the text and background colours of a caption box
// (the keys ending in "Txt" and "BG") are kept beside the box, which the window paints from them.
class SettingControls {
public:
    struct Value {
        QString text;      // Text
        qint64 number = 0; // Colour (as a quint32), Index, Flag (0 or 1)
        QStringList lines; // Lines
        bool operator==(const Value&) const = default;
    };
    enum class CaptionRole { Text, Background };

    void bindText(int entry, QLineEdit* box);
    void bindLines(int entry, QPlainTextEdit* box);
    void bindFlag(int entry, QCheckBox* box);
    void bindIndex(int entry, QComboBox* box);
    void bindIndex(int entry, QButtonGroup* group); // buttons numbered 0, 1, ... as the items
    void bindColourBox(int entry, ColourBox* box);
    // A colour key of a caption box: kept here, shown by the window.
    void bindCaptionColour(int entry, QWidget* box, CaptionRole role);
    // The five COther/DispOrder settings, first to last entry of the list.
    void bindDisplayOrder(QListWidget* list);

    bool isBound(int entry) const;
    // The control that holds a setting: its box, check box, drop-down, colour box, caption box or list; the first
    // button of a radio group. nullptr when unbound.
    QWidget* control(int entry) const;
    QButtonGroup* group(int entry) const;
    // The caption colour entries of a box: -1 when it has none of that role.
    int captionEntry(const QWidget* box, CaptionRole role) const;
    // Every caption box, in the order bound.
    const std::vector<QWidget*>& captionBoxes() const { return m_captionBoxes; }

    Value value(int entry) const;
    void setValue(int entry, const Value& value);
    quint32 colour(int entry) const { return quint32(value(entry).number); }
    void setColour(int entry, quint32 colour);

    // The value of every entry, bound or not, by catalogue entry: a snapshot to compare later values with.
    std::vector<Value> values() const;

    // Every bound setting from and into ShopSettings. The version key is not held by any control.
    void store(ShopSettings& settings) const;
    void show(const ShopSettings& settings);

    // Called after a colour changed through setValue/setColour/show (caption colours and colour boxes).
    std::function<void()> coloursChanged;
    // Called after any bound control changed, by the user or through setValue (not while show() fills them).
    std::function<void()> edited;

private:
    enum class Kind { None, LineEdit, Memo, Check, Combo, Radio, Colour, Caption, DisplayOrder };
    struct Binding {
        Kind kind = Kind::None;
        QWidget* widget = nullptr;
        QButtonGroup* group = nullptr;
        CaptionRole role = CaptionRole::Text;
        qint64 colour = 0; // Caption
    };
    Binding& binding(int entry);
    const Binding* find(int entry) const;
    void setRaw(int entry, const Value& value);
    void notifyEdited() const;

    std::vector<Binding> m_bindings; // by catalogue entry
    QListWidget* m_displayOrder = nullptr;
    std::vector<QWidget*> m_captionBoxes;
    QHash<const QWidget*, std::pair<int, int>> m_captionEntries; // text entry, background entry
    bool m_quiet = false;
};

// Lines of a multi-line box: none for an empty box, otherwise its text split at line breaks.
QStringList linesOf(const QPlainTextEdit* box);
void setLines(QPlainTextEdit* box, const QStringList& lines);

} // namespace zt
