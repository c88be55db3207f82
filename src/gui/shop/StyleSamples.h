#pragma once

#include <QPixmap>

namespace zt {

// The sample pictures of the "Alternative Settings" page, drawn here: how a category page lays out its products
// in each display type (0 "Standard", 1 "Alternative 1"), and the six navigation frame styles (0 to 5, shown as
// "1" to "6").
QPixmap categoryStyleSample(int type);
QPixmap navigationStyleSample(int style);

} // namespace zt
