/*
 * Reads and writes the shipping options kept as six characters in the registry's RNSHIPOPT, with
 * three characters for each shop side. position() maps a side and option to an index, readOptions
 * parses a side's characters, and withOption builds the changed text, which saveOption then posts
 * on the registry's current row.
 */
#include "core/catalogue/ShippingSetup.h"

#include "core/pricelist/ListFields.h"
#include "core/tables/Table.h"

namespace zt::ShippingSetup {
namespace {

const QString kInitialOptions = QStringLiteral("F00F00");

// A position past the end of the text gives an empty character, which fails to convert, so the
// message then quotes nothing.
bool readDigit(const QString& text, int at, int* out, QString* error)
{
    const QString character = text.mid(at, 1);
    bool ok = false;
    const int value = character.toInt(&ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("'%1' is not a valid integer value").arg(character);
        return false;
    }
    *out = value;
    return true;
}

} // namespace

int position(ShopSide side, Option option)
{
    // For example, Reseller with CostMode gives 3 + 2 = 5.
    return (side == ShopSide::Retail ? 0 : 3) + static_cast<int>(option);
}

bool readOptions(const QString& rnShipOpt, ShopSide side, SideOptions* out, QString* error)
{
    SideOptions options;
    // Any character other than "T", including a missing one, reads as false.
    options.weightBased = rnShipOpt.mid(position(side, Option::WeightBased), 1) == QLatin1String("T");
    if (!readDigit(rnShipOpt, position(side, Option::Grouping), &options.grouping, error) ||
        !readDigit(rnShipOpt, position(side, Option::CostMode), &options.costMode, error))
        return false;
    *out = options;
    return true;
}

QString withOption(const QString& rnShipOpt, ShopSide side, Option option, int value)
{
    QString text = rnShipOpt.left(6);
    if (text.size() < 6)
        text += kInitialOptions.mid(text.size());
    const QChar character = option == Option::WeightBased ? QLatin1Char(value ? 'T' : 'F')
                                                          : QChar(QLatin1Char('0').unicode() + (value ? 1 : 0));
    text[position(side, option)] = character;
    return text;
}

bool saveOption(Table& registry, ShopSide side, Option option, int value, QString* error)
{
    const QString text = withOption(registry.text(field::ShippingOptions), side, option, value);
    if (registry.edit() && registry.setValue(field::ShippingOptions, text) && registry.post())
        return true;
    if (error)
        *error = registry.errorString();
    if (registry.state() != Table::State::Browse)
        registry.cancel();
    return false;
}

bool isOpenEnded(const Table& ranges)
{
    return ranges.integer(u"RangeTo") == -1;
}

} // namespace zt::ShippingSetup
