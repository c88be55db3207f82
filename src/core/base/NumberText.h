#pragma once

#include <QByteArray>
#include <QString>

namespace zt {

// Numbers as text, in plain decimal notation: no exponent, no thousands separators, a point
// for the decimal separator, whatever the locale. The functions differ in rounding, and the
// difference shows in their output, so each caller picks the one its output was made with:
//   formatPlainNumber(value)           the fewest digits that read back as the same double;
//   formatPlainNumber(value, decimals) rounded to that many decimals, trailing zeros dropped;
//   formatFixedNumber(value, decimals) exactly that many decimals, for fixed-width fields.

// "12.5", "-0.05", "0" (also for -0). Not a finite number: the empty string.
QString formatPlainNumber(double value);
// Rounded to at most maxDecimals decimals as the double's exact binary value rounds (so
// 2.675 with two decimals gives "2.67"); trailing zeros and a trailing point dropped, "-0"
// given as "0". Not a finite number: "inf", "-inf" or "nan".
QString formatPlainNumber(double value, int maxDecimals);
// Exactly `decimals` decimals, rounded half away from zero on the shortest decimal form of
// the double (so 2.675 gives "2.68", as typed); no sign when every digit is zero. False,
// leaving *out as it was, when the value is not finite.
bool formatFixedNumber(double value, int decimals, QByteArray* out);

} // namespace zt
