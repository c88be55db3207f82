/*
 * Answers shop-setting lookups with built-in defaults picked from the key's name. Every getter
 * first resolves the key: the side's letter replaces "{S}" and the part up to the first '/' is
 * dropped. The rest is then matched, without regard to case, against short lists of names. A name
 * in no list gets an empty text, a colour chosen by its ending, index 0 or false.
 */
#include "settings/ShopSettings.h"

namespace zt {

// First version: the family defaults worked out from the key's name; the key catalogue replaces this.
namespace {

// Example: "Frame/{S}View" becomes the side's letter followed by "View"; a key without '/' is kept
// whole after the replacement.
QString resolved(QStringView key, ShopSide side)
{
    QString name = key.toString();
    name.replace(QLatin1String("{S}"), QString(sideLetter(side)), Qt::CaseInsensitive);
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    // Only the first '/' counts, so "A/B/C" resolves to "B/C".
    return slash < 0 ? name : name.mid(slash + 1);
}

bool endsWith(const QString& name, const char* suffix)
{
    return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

} // namespace

ShopSettings::ShopSettings() = default;

int ShopSettings::entryFor(QStringView, ShopSide, SettingKind) const
{
    return -1;
}

QString ShopSettings::text(QStringView key, ShopSide side) const
{
    const QString name = resolved(key, side);
    // The whole resolved name must match a first entry: "nview" gives "View Cart", while "NViewX"
    // gives an empty string.
    static const char* const defaults[][2] = {
        {"RDir", "tradeacc"},     {"NHeight", "20"},         {"RHeight", "20"},     {"NView", "View Cart"},
        {"RView", "View Cart"},   {"NRemove", "Remove"},     {"RRemove", "Remove"}, {"SHRate", "0.00"},
        {"FileExt", "html"},      {"DispOrder1", "Code"},    {"DispOrder2", "Qty"}, {"DispOrder3", "Description"},
        {"DispOrder4", "Ex-Tax"}, {"DispOrder5", "Tax-Inc"},
    };
    for (const auto& d : defaults) {
        if (name.compare(QLatin1String(d[0]), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(d[1]);
    }
    return {};
}

quint32 ShopSettings::colour(QStringView key, ShopSide side) const
{
    const QString name = resolved(key, side);
    // Names ending in Txt, PDCaps or PDValues get 0, which htmlColour shows as "#000000"; every
    // other name gets 0xFFFFFF, shown as "#FFFFFF".
    if (endsWith(name, "Txt") || endsWith(name, "PDCaps") || endsWith(name, "PDValues"))
        return 0;
    return 16777215;
}

QString ShopSettings::htmlColour(QStringView key, ShopSide side) const
{
    // The lowest byte is written first, so 0x0000FF gives "#FF0000" and 0x00FF00 gives "#00FF00".
    const quint32 c = colour(key, side);
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xff, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xff, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xff, 2, 16, QLatin1Char('0'))
        .toUpper();
}

int ShopSettings::index(QStringView key, ShopSide side) const
{
    const QString name = resolved(key, side);
    // LogoPos gives 1; "File" and any name ending in MaxCart give 2; every other name gives 0.
    if (name.compare(QLatin1String("LogoPos"), Qt::CaseInsensitive) == 0)
        return 1;
    if (name.compare(QLatin1String("File"), Qt::CaseInsensitive) == 0 || endsWith(name, "MaxCart"))
        return 2;
    return 0;
}

bool ShopSettings::flag(QStringView key, ShopSide side) const
{
    const QString name = resolved(key, side);
    // Only these six names give true, whatever their case.
    for (const char* f : {"ReqPW", "ShowEx", "RCreate", "TaxSep", "UseSameThumb", "UseSameCatPics"}) {
        if (name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList ShopSettings::lines(QStringView, ShopSide) const
{
    return {};
}

QStringList ShopSettings::displayOrder() const
{
    // The same five names, in the same order, as the DispOrder1 to DispOrder5 defaults in text().
    return {QStringLiteral("Code"), QStringLiteral("Qty"), QStringLiteral("Description"), QStringLiteral("Ex-Tax"),
            QStringLiteral("Tax-Inc")};
}

void ShopSettings::setText(QStringView, const QString&, ShopSide) {}
void ShopSettings::setColour(QStringView, quint32, ShopSide) {}
void ShopSettings::setIndex(QStringView, int, ShopSide) {}
void ShopSettings::setFlag(QStringView, bool, ShopSide) {}
void ShopSettings::setLines(QStringView, const QStringList&, ShopSide) {}
void ShopSettings::setDisplayOrder(const QStringList&) {}

bool ShopSettings::save(const QString& path, QString* error) const
{
    if (error)
        *error = QStringLiteral("Saving \"%1\" is not available yet").arg(path);
    return false;
}

bool ShopSettings::load(const QString& path, QString* error)
{
    if (error)
        *error = QStringLiteral("Loading \"%1\" is not available yet").arg(path);
    return false;
}

} // namespace zt
