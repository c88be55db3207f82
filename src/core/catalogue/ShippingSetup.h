#pragma once

#include "core/base/ShopSide.h"

#include <QString>

namespace zt {

class Table;

// The rules of the shipping-and-handling setup: the side's three characters of the
// registry's RNSHIPOPT (positions 1 to 3 retail, 4 to 6 reseller) and the range limit.
namespace ShippingSetup {

// At most this many ranges, the open-ended one included.
constexpr int kMaxRanges = 6;

// The three options of a side, in the order of their characters.
enum class Option { WeightBased = 0, Grouping = 1, CostMode = 2 };

struct SideOptions {
    bool weightBased = false; // "T"
    int grouping = 0;         // "0" All Items in a Group, "1" Items of the Same Type
    int costMode = 0;         // "0" Fixed for Items within Range, "1" For Each Item
};

// Position (from 0) of a side's option in RNSHIPOPT.
int position(ShopSide side, Option option);

// Reads a side's options. A character that is not a whole number where one is expected
// fails with the conversion's message ("'x' is not a valid integer value").
bool readOptions(const QString& rnShipOpt, ShopSide side, SideOptions* out, QString* error);

// RNSHIPOPT with one option changed: its first six characters (missing ones as in the
// initial "F00F00") with the option's character replaced by "T"/"F" or the digit.
QString withOption(const QString& rnShipOpt, ShopSide side, Option option, int value);

// Writes one option into the registry's current row and saves the row at once. On failure
// the row keeps its stored value.
bool saveOption(Table& registry, ShopSide side, Option option, int value, QString* error);

// Whether one more range may be added to a table holding rowCount rows.
inline bool canAddRange(qint64 rowCount)
{
    return rowCount < kMaxRanges;
}

// The open-ended row (RangeTo -1): always there, costs editable, never deleted.
bool isOpenEnded(const Table& ranges);

} // namespace ShippingSetup
} // namespace zt
