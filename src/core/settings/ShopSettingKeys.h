#pragma once

#include "core/base/ShopSide.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace zt {

// One setting of the information file: a key of a section, or the lines of a Lines section.
struct SettingDef {
    // What SaveInfoFile and LoadInfoFile do with the setting beyond its kind.
    enum class Role {
        Plain,
        Version,        // File Info/V: always written as its default, never read back
        CheckoutInsert, // COut/NHtml1..4, COut/RHtml1..4: written, but a load leaves them as they were
        DisplayOrder    // COther/DispOrder1..5, the column-order list
    };

    QString section; // "Shop", "Spec NAbout"
    QString key;     // "PTitle"; empty for the lines of a Lines section (the keys L0, L1, ...)
    SettingKind kind = SettingKind::Text;
    QString defaultText;          // Text
    qint64 defaultNumber = 0;     // Colour (a quint32), Index, Flag (0 or 1)
    QStringList indexItems;       // Index: the items of the list, in order
    bool clampToLastItem = false; // Index: a stored value beyond the list reads as the last item, not as none
    int maxLength = 0;            // Text: the most characters the settings window takes; 0 for no limit
    Role role = Role::Plain;
    int displayColumn = 0;            // DisplayOrder: 1 to 5
    bool sided = false;               // one of a retail/reseller pair (the side letter is in the key or section)
    ShopSide side = ShopSide::Retail; // when sided

    // "Section/Key", or the section's name for Lines.
    QString name() const;
};

// The key catalogue of the information files: every section and key in the order SaveInfoFile writes them, with
// kind and default. SaveInfoFile, LoadInfoFile, ShopSettings' accessors and the settings window all read it.
//
// Names are matched without regard to case. A name is "Section/Key", a bare key that occurs in one section only,
// or the name of a Lines section. "{S}" in a name stands for the side's letter ("Spec/{S}Title", "Spec {S}About").
class ShopSettingKeys {
public:
    // Every setting, in written order. The lines of a Lines section come at their place in that order, followed by
    // the section's colour key; so a section's keys are not always contiguous.
    static const std::vector<SettingDef>& entries();
    // The position in entries() of a named setting; -1 for an unknown name or a bare key found in several sections.
    static int find(QStringView name, ShopSide side = ShopSide::Retail);
    static const SettingDef* lookup(QStringView name, ShopSide side = ShopSide::Retail);
    // True when a bare key names settings in more than one section ("PTitle", "NBGImage").
    static bool isAmbiguous(QStringView bareKey, ShopSide side = ShopSide::Retail);

    // The item texts of an Index setting, for drop-downs and radio groups; empty for other names.
    static QStringList indexItems(QStringView name, ShopSide side = ShopSide::Retail);
    // Section names in the order they are first written.
    static QStringList sections();
    // The settings of one section in written order (a Lines section: its lines entry, then its colour key).
    static std::vector<int> sectionEntries(QStringView section);
    // The five COther/DispOrder entries, first column first.
    static std::vector<int> displayOrderEntries();

    // The default passed when reading a line key of a Lines section: reading it back means the key is missing.
    static constexpr const char* kMissingLineMarker = "!@#$$#@!";
    // The section of the category and specials pages' settings.
    static constexpr QStringView kCategorySection = u"Spec";
    // Lines are stored as kLineKeyPrefix + 0, 1, 2, ...
    static constexpr const char* kLineKeyPrefix = "L";

    // Default colours of the two families: "Txt" colours black, all others white.
    static constexpr quint32 kTextColourDefault = 0;
    static constexpr quint32 kColourDefault = 16777215;
};

} // namespace zt
