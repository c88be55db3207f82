#pragma once

#include <QString>

namespace zt {

// A number in plain decimal notation, no exponent and no thousands separators,
// with the fewest digits that read back as the same double ("12.5", "-0.05", "0").
QString formatPlainNumber(double value);

}  // namespace zt
