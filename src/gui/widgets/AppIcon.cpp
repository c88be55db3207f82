/*
 * Paints the application picture with vector paths at any size and builds a QIcon from it.
 * paintAppIcon maps a 64 x 64 design grid onto the target rectangle and restores the painter
 * afterwards, so callers such as the about box can draw it in place. appIcon renders that picture
 * into transparent pixmaps of seven sizes.
 */
#include "gui/widgets/AppIcon.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zt {

void paintAppIcon(QPainter& painter, const QRectF& rect)
{
    // Drawn on a 64 x 64 grid, as in zantrove.svg.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // Separate scales for width and height, so a non-square rectangle stretches the picture.
    painter.scale(rect.width() / 64.0, rect.height() / 64.0);

    QPainterPath tile;
    tile.addRoundedRect(QRectF(2, 2, 60, 60), 11, 11);
    QLinearGradient sky(0, 2, 0, 62);
    sky.setColorAt(0, QColor(0x24, 0x3b, 0x73));
    sky.setColorAt(1, QColor(0x12, 0x1f, 0x45));
    painter.fillPath(tile, sky);
    // Clipping to the tile keeps the awning stripes inside the rounded corners; clipping is turned
    // off again before the tag.
    painter.setClipPath(tile);

    // The shop awning: maroon and white stripes with a scalloped edge.
    for (int i = 0; i < 5; ++i) {
        // Five 12 px stripes from x 2 to 62 cover the tile's width, alternating maroon and cream.
        // Each is a rectangle joined with an ellipse below it, merged by simplified, which gives
        // the scalloped edge.
        const QColor colour = i % 2 == 0 ? QColor(0x80, 0x00, 0x00) : QColor(0xf6, 0xf1, 0xe7);
        QPainterPath stripe;
        stripe.addRect(QRectF(2 + i * 12, 2, 12, 14));
        stripe.addEllipse(QRectF(2 + i * 12, 10, 12, 10));
        painter.fillPath(stripe.simplified(), colour);
    }
    painter.setClipping(false);

    // The price tag, turned a little, with its hole and a "Z".
    painter.translate(33, 40);
    painter.rotate(-24);
    QPainterPath tag;
    tag.moveTo(-20, 0);
    tag.lineTo(-11, -11);
    tag.lineTo(19, -11);
    tag.quadTo(22, -11, 22, -8);
    tag.lineTo(22, 8);
    tag.quadTo(22, 11, 19, 11);
    tag.lineTo(-11, 11);
    tag.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(-11, 0), 3, 3);
    // Subtracting the hole leaves it unpainted, so the sky shows through it, and the outline goes
    // round the hole too.
    painter.fillPath(tag.subtracted(hole), QColor(0xf2, 0xb8, 0x3a));
    painter.setPen(QPen(QColor(0x9a, 0x6a, 0x0c), 1.2));
    painter.drawPath(tag.subtracted(hole));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // The 17 px size is in grid units, so the letter scales with the icon.
    font.setPixelSize(17);
    painter.setFont(font);
    painter.setPen(QColor(0x12, 0x1f, 0x45));
    painter.drawText(QRectF(-6, -11, 28, 22), Qt::AlignCenter, QStringLiteral("Z"));
    painter.restore();
}

QIcon appIcon()
{
    QIcon icon;
    // Each size is painted on its own, so small icons are drawn from the paths instead of being
    // scaled down from one bitmap.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintAppIcon(painter, QRectF(0, 0, size, size));
        // The painter is ended before the pixmap is handed to the icon, so the painting is
        // complete when the icon takes it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace zt
