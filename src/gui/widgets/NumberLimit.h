#pragma once

#include <QString>

namespace zt {

struct FieldDef;

// Why a number typed into a box cannot go into the field it ends up in, in the user's words: "Buy Price can be at
// most 9,999,999,999.99." (the field's limit in the locale's number format, with the decimals the box shows, cut
// rather than rounded so that the limit shown is one the field holds). Empty when the field holds value.
QString numberLimitProblem(const QString& caption, const FieldDef& field, double value, int shownDecimals);

} // namespace zt
