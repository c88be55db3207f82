#pragma once

#include "core/base/ShopSide.h"

#include <QString>

class QWidget;

namespace zt {

struct ShopPageContext;

// One side of the order summary (section "COrd", the complete order page) or of the order confirmation ("CRtn"):
// the order grid's captions, the totals, the personal details, the buttons and message, and the page colours, in
// three columns with their section copy buttons.
QWidget* orderPageSide(ShopPageContext& ctx, const QString& section, ShopSide side, bool confirmation);

} // namespace zt
