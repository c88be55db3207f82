#pragma once

#include <QIcon>

class QPainter;
class QRectF;

namespace zt {

// The program's picture: a price tag on a shop awning, drawn to any size. The same design
// as assets/icons/zantrove.svg.
void paintAppIcon(QPainter& painter, const QRectF& rect);
QIcon appIcon();

} // namespace zt
