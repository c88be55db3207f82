#pragma once

#include "core/base/ShopSide.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace zt {

// Every setting of the generated shop, one per key of the information file ("Default.If2" and other .If2 files).
// The keys, their kinds, defaults and written order come from ShopSettingKeys.
class ShopSettings {
public:
    ShopSettings(); // every setting at its default

    // key: "Section/Key" ("Spec/NTitleBG"), or a bare key that occurs in one section only ("PTitle" is ambiguous,
    // "NMaxCart" is not). "{S}" in a key is replaced by the side's letter: text(u"Spec/{S}Title", ShopSide::Reseller).
    // Lines settings are named by their section: lines(u"Shop About"), lines(u"Spec {S}About", side).
    // Names match without regard to case. Unknown keys, or a key of another kind: Q_ASSERT in debug builds,
    // empty/0 in release (and the setter does nothing).
    QString text(QStringView key, ShopSide side = ShopSide::Retail) const;       // trimmed text
    quint32 colour(QStringView key, ShopSide side = ShopSide::Retail) const;     // the stored 32-bit value
    QString htmlColour(QStringView key, ShopSide side = ShopSide::Retail) const; // "#RRGGBB" as HtmlColor gives it
    int index(QStringView key, ShopSide side = ShopSide::Retail) const;
    bool flag(QStringView key, ShopSide side = ShopSide::Retail) const;
    QStringList lines(QStringView section, ShopSide side = ShopSide::Retail) const;
    QStringList displayOrder() const; // COther/DispOrder1..5, the column-order list
    void setText(QStringView key, const QString& value, ShopSide side = ShopSide::Retail);
    void setColour(QStringView key, quint32 value, ShopSide side = ShopSide::Retail);
    void setIndex(QStringView key, int value, ShopSide side = ShopSide::Retail);
    void setFlag(QStringView key, bool value, ShopSide side = ShopSide::Retail);
    void setLines(QStringView section, const QStringList& lines, ShopSide side = ShopSide::Retail);
    void setDisplayOrder(const QStringList& order);
    bool save(const QString& path, QString* error) const; // SaveInfoFile
    // Reads the settings of an information file; those it does not hold take their defaults. heldSettings (when
    // given) tells whether the file held any section of settings: one that holds none (empty, or another
    // program's) reads as every default, which is no shop to generate.
    bool load(const QString& path, QString* error, bool* heldSettings = nullptr); // LoadInfoFile
    // The one-line refusal to generate from such a file.
    static QString noSettingsText(const QString& path);

private:
    struct Value {
        QString text;      // Text
        qint64 number = 0; // Colour (as quint32), Index, Flag (0 or 1)
        QStringList lines; // Lines
    };
    int entryFor(QStringView key, ShopSide side, SettingKind kind) const;

    std::vector<Value> m_values; // one per catalogue entry, in written order
};

} // namespace zt
