#pragma once

#include <QChar>

namespace zt {

// The two kinds of customer a shop serves. Everything that exists for both carries the side's letter in the same
// position of its name: "N" for retail, "R" for reseller.
enum class ShopSide { Retail, Reseller }; // "N" and "R"

inline QChar sideLetter(ShopSide s)
{
    return s == ShopSide::Retail ? QLatin1Char('N') : QLatin1Char('R');
}

// How a shop setting is held in memory and written to an information file.
enum class SettingKind {
    Text,   // a single-line text, written without surrounding blanks
    Colour, // a 32-bit $00BBGGRR value (top bit set: a system colour), written as a signed decimal integer
    Index,  // a position in a fixed list, -1 for none, written as a decimal integer
    Flag,   // written as "1" or "0"
    Lines   // a list of lines, written as L0, L1, ... in a section of their own
};

} // namespace zt
