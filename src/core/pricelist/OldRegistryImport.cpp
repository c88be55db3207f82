/*
 * Imports the lists named by the older configuration files into the registry. Both files are
 * optional, and their path components are matched without regard to case. Every list name is read
 * first and checked against the width of PLNAME before any row is added. The rows are then
 * appended one by one, each with its own folder and name plus a shared set of values read from the
 * settings file. A failure stops the import, but rows already posted stay.
 */
#include "core/pricelist/OldRegistryImport.h"

#include "core/base/IniFile.h"
#include "core/pricelist/ListFields.h"
#include "core/tables/Table.h"

#include <QDir>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace zt {
namespace {

// The section that every settings value is read from.
const QString kSettings = QStringLiteral("Settings");

bool setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// The path of base/components with each component matched without regard to case
// (an exact match first); empty when a component does not exist.
QString findNoCase(const QString& base, const QStringList& components)
{
    // Walks one component at a time. An exact name is tried first; otherwise the first entry, in
    // name order, that equals the component without regard to case is taken, so "price lists"
    // finds "Price Lists".
    QString path = base;
    for (const QString& part : components) {
        const QDir dir(path);
        if (dir.exists(part)) {
            path = dir.filePath(part);
            continue;
        }
        // Hidden and system entries are listed too, so that such a file can still be found.
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        const auto it = std::find_if(entries.cbegin(), entries.cend(), [&](const QString& entry) {
            return entry.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (it == entries.cend())
            return {};
        path = dir.filePath(*it);
    }
    return path;
}

// Loads a configuration file; a missing one stays empty.
bool loadConfig(const QString& programDir, const QStringList& components, IniFile* ini, QString* error)
{
    const QString path = findNoCase(programDir, components);
    // A missing file leaves the IniFile empty, so every later read falls back to its default.
    if (path.isEmpty())
        return true;
    if (!ini->load(path))
        return setError(error, ini->errorString());
    return true;
}

// The four number texts with the locale's decimal separator (no group separators).
struct Amounts {
    // The values used when any of the four texts fails to read.
    double defTax = 20;
    double defNMarkup = 20;
    double defRMarkup = 10;
    double buyPrice = 1;
};

Amounts readAmounts(const IniFile& cfg)
{
    QLocale locale;
    // Group separators are rejected, so in an English locale "1,000.00" fails and brings in all
    // four defaults.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool all = true;
    auto number = [&](const char* key, const char* defaultText) {
        bool ok = false;
        const double v =
            locale.toDouble(cfg.readString(kSettings, QString::fromLatin1(key), QString::fromLatin1(defaultText)), &ok);
        // An infinite or NaN value counts as a failure, like text that does not parse.
        all = all && ok && std::isfinite(v);
        return v;
    };
    Amounts a;
    a.defTax = number("DefTax", "20.00");
    a.defNMarkup = number("DefNMarkup", "20.00");
    a.defRMarkup = number("DefRMarkup", "10.00");
    a.buyPrice = number("ApBuyPrice", "1.00");
    // All or nothing: a single bad text replaces all four values with the defaults.
    return all ? a : Amounts{};
}

} // namespace

bool importOldRegistry(const QString& programDir, Table& registry, QString* error, int* imported)
{
    if (imported)
        *imported = 0;
    IniFile lists, settings;
    if (!loadConfig(programDir, {QStringLiteral("Price Lists"), QStringLiteral("ZT2001.Cfg")}, &lists, error) ||
        !loadConfig(programDir, {QStringLiteral("Zantrove2001.Cfg")}, &settings, error))
        return false;

    QStringList names;
    // Stops at the first empty or missing key: with List0, List1 and List3, List3 is never read.
    for (int i = 0;; ++i) {
        const QString name = lists.readString(QStringLiteral("PriceLists"), QStringLiteral("List%1").arg(i));
        if (name.isEmpty())
            break;
        names.append(name);
    }
    // No names is a success with nothing added.
    if (names.isEmpty())
        return true;

    // A name the registry cannot hold stops the import before any row is added.
    const int nameField = registry.fieldIndex(field::ListName);
    if (nameField < 0)
        return setError(error, QStringLiteral("%1 has no field PLNAME").arg(QDir::toNativeSeparators(registry.path())));
    const int nameWidth = registry.fields()[nameField].width;
    for (int i = 0; i < names.size(); ++i) {
        // size() counts UTF-16 code units and is compared with the field width taken from the
        // registry's own field definition.
        if (names[i].size() > nameWidth)
            return setError(error, QStringLiteral("%1: the name of List%2, \"%3\", is longer than %4 characters")
                                       .arg(QDir::toNativeSeparators(lists.path()))
                                       .arg(i)
                                       .arg(names[i])
                                       .arg(nameWidth));
    }

    const Amounts amounts = readAmounts(settings);
    // Read once and applied to every row. The default shipping options have the form rnShipOpt
    // builds: two sides, neither weight-based, with grouping and cost mode 0.
    const QList<std::pair<QStringView, QVariant>> shared{
        {field::NextOptionSetId, 0},
        {field::NextCategoryId, 0},
        {field::TaxOption, 0},
        {field::UpgradeVersion, settings.readString(kSettings, u"Upg", QStringLiteral("1"))},
        {field::CalcMethod, settings.readInteger(kSettings, u"CalcMeth", 1)},
        {field::BaseWeightUnit, settings.readString(kSettings, u"BWght", QStringLiteral("g"))},
        {field::MajorWeightUnit, settings.readString(kSettings, u"MWght", QStringLiteral("Kg"))},
        {field::BaseUnitsPerMajor, settings.readInteger(kSettings, u"BperM", 1000)},
        {field::ShippingOptions, QStringLiteral("F00F00")},
        {field::DefaultTaxRate, amounts.defTax},
        {field::DefaultRetailMarkup, amounts.defNMarkup},
        {field::DefaultResellerMarkup, amounts.defRMarkup},
        {field::ApplyBuyPrice, amounts.buyPrice},
        {field::DefaultRetailShipping, settings.readInteger(kSettings, u"DefNShip", 0)},
        {field::DefaultResellerShipping, settings.readInteger(kSettings, u"DefRShip", 0)},
        {field::DefaultWeight, settings.readInteger(kSettings, u"DefWgt", 1)},
        {field::DefaultQuantityWeight, settings.readInteger(kSettings, u"DefQtyWgt", 1)},
        {field::DefaultQuantityType, settings.readInteger(kSettings, u"DefQtyType", 2)},
        {field::ApplyThumbnail, settings.readString(kSettings, u"ApThumb")},
        {field::ApplyDisplayBoth, settings.readFlag(kSettings, u"ApBoth", false)},
        {field::ApplyRetailSpecial, settings.readFlag(kSettings, u"ApNSpec", false)},
        {field::ApplyResellerSpecial, settings.readFlag(kSettings, u"ApRSpec", false)},
        {field::ApplyUrlAddress, settings.readString(kSettings, u"ApURL")},
        {field::ApplyShortDescription, settings.readInteger(kSettings, u"ShortDesc", 0)},
    };

    for (int i = 0; i < names.size(); ++i) {
        // The first list goes in "Default", the others by position: i = 2 gives "Price Lists\List
        // 2\".
        const QString dbPath =
            i == 0 ? QStringLiteral("Price Lists\\Default\\") : QStringLiteral("Price Lists\\List %1\\").arg(i);
        bool ok = registry.append() && registry.setValue(field::ListFolder, dbPath) &&
                  registry.setValue(field::ListName, names[i]);
        for (auto it = shared.cbegin(); ok && it != shared.cend(); ++it)
            ok = registry.setValue(it->first, it->second);
        // The message is taken before cancel(), which drops the half-filled row; rows posted
        // earlier stay.
        if (!ok || !registry.post()) {
            const QString message = registry.errorString();
            registry.cancel();
            return setError(error, QStringLiteral("Cannot import the price list \"%1\": %2").arg(names[i], message));
        }
        // Counts posted rows only, so after a failure it tells how many rows remain added.
        if (imported)
            ++*imported;
    }
    return true;
}

} // namespace zt
