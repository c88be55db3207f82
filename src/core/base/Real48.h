#pragma once

#include <QByteArray>

namespace zt {

// The 6-byte real number of Turbo Pascal and early Delphi ("Real48"), found in
// the older version's "SHTable.Dat".
//
// Byte 0 is the exponent e with a bias of 129; e = 0 is the value 0 whatever the
// other bytes hold. Bit 7 of byte 5 is the sign. The 39-bit fraction f runs from
// bits 6..0 of byte 5 (most significant) through bytes 4, 3, 2 and 1. The value is
// (-1)^sign * (1 + f / 2^39) * 2^(e - 129), always exact in a double.
struct Real48 {
    static constexpr int kSize = 6;

    // Decodes kSize bytes.
    static double decode(const char* bytes);
    // Encodes value into kSize bytes, rounding the fraction to nearest. Values
    // below the smallest magnitude (2^-128) become 0. Returns false, leaving bytes
    // unchanged, for NaN, infinities and magnitudes of 2^127 or more.
    static bool encode(double value, char* bytes);
    // The same, as a 6-byte array; empty when the value cannot be stored.
    static QByteArray encode(double value);
};

} // namespace zt
