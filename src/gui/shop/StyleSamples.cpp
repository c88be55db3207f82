/*
 * Draws the preview pictures of the category page layouts and navigation frame styles into pixmaps
 * with QPainter. Each sample starts from canvas, a white pixmap, draws fixed sample data with the
 * cell and button helpers, and ends with frame, a dark border. All sizes are fixed pixels, so the
 * pictures do not scale with the screen.
 */
#include "gui/shop/StyleSamples.h"

#include <QPainter>

namespace zt {

namespace {

// Colours shared by every sample: headings, data cells, buttons, text and page background.
const QColor kHeading(0xC0, 0xD8, 0xF0);
const QColor kCell(0xFF, 0xFF, 0xF0);
const QColor kButton(0xE0, 0xE0, 0xE0);
const QColor kText(0x30, 0x30, 0x30);
const QColor kPage(0xFF, 0xFF, 0xFF);

// The border is drawn one pixel short on the right and bottom so it stays inside `r`. Text keeps 3
// px from each side and stays on one line. The bold setting stays on the painter, so each cell
// sets it afresh, while button uses whatever the last cell left.
void cell(QPainter& p, const QRect& r, const QColor& fill, const QString& text, bool bold = false)
{
    p.fillRect(r, fill);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    QFont f = p.font();
    f.setBold(bold);
    p.setFont(f);
    p.setPen(kText);
    p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignCenter | Qt::TextSingleLine, text);
}

void button(QPainter& p, const QRect& r, const QString& text)
{
    p.fillRect(r, kButton);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(kText);
    p.drawText(r, Qt::AlignCenter, text);
}

// Each call returns a new white pixmap of the given size.
QPixmap canvas(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(kPage);
    return pixmap;
}

// Draws the outline on the last pixel row and column, over anything drawn at the edges.
void frame(QPainter& p, const QPixmap& pixmap)
{
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
}

} // namespace

// Type 1 draws the two-row layout; any other value draws the one-row standard layout, on a 380 x
// 150 picture.
QPixmap categoryStyleSample(int type)
{
    QPixmap pixmap = canvas(380, 150);
    QPainter p(&pixmap);
    QFont f = p.font();
    f.setPointSizeF(7.5);
    p.setFont(f);
    const int left = 10;
    const int rowHeight = 22;
    if (type == 1) {
        // Code over two rows, the description across, quantity and prices below it.
        const int widths[] = {70, 120, 90, 80};
        const QString heads[] = {QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Ex-Tax"),
                                 QStringLiteral("Tax-Inc")};
        int x = left;
        int y = 10;
        cell(p, QRect(x, y, widths[0], rowHeight), kHeading, heads[0], true);
        // The heading widths are shifted from the width table: Code spans x 10 to 80, Description
        // 80 to 260, Ex-Tax 260 to 330, and Tax-Inc starts at 330.
        cell(p, QRect(x + widths[0], y, widths[1] + 60, rowHeight), kHeading, heads[1], true);
        cell(p, QRect(x + widths[0] + widths[1] + 60, y, widths[2] - 20, rowHeight), kHeading, heads[2], true);
        cell(p, QRect(x + widths[0] + widths[1] + 40 + widths[2], y, widths[3] - 20, rowHeight), kHeading, heads[3],
             true);
        for (int product = 0; product < 2; ++product) {
            // Each product takes two 22 px rows plus a 4 px gap: product 0 starts at y 32 and
            // product 1 at 10 + 22 + 44 + 4 = 80, ending at 124.
            y = 10 + rowHeight + product * 2 * rowHeight + 4 * product;
            x = left;
            // The code cell is two rows tall, matching the description row and the price row
            // beside it.
            cell(p, QRect(x, y, widths[0], 2 * rowHeight), kCell, QStringLiteral("A%1").arg(product + 1));
            cell(p, QRect(x + widths[0], y, 290, rowHeight), kCell,
                 product == 0 ? QStringLiteral("Wool Scarf") : QStringLiteral("Knitted Hat"), true);
            // This empty cell is drawn first so the quantity and Add buttons land on top of it.
            cell(p, QRect(x + widths[0], y + rowHeight, 180, rowHeight), kCell, QString());
            button(p, QRect(x + widths[0] + 6, y + rowHeight + 3, 28, rowHeight - 6), QStringLiteral("1"));
            button(p, QRect(x + widths[0] + 40, y + rowHeight + 3, 40, rowHeight - 6), QStringLiteral("Add"));
            cell(p, QRect(x + widths[0] + 180, y + rowHeight, 60, rowHeight), kCell, QStringLiteral("9.00"));
            cell(p, QRect(x + widths[0] + 240, y + rowHeight, 50, rowHeight), kCell, QStringLiteral("9.90"));
        }
    } else {
        // One row per product, the columns in the chosen order.
        const int widths[] = {60, 70, 120, 60, 60};
        const QString heads[] = {QStringLiteral("Code"), QStringLiteral("Qty"), QStringLiteral("Description"),
                                 QStringLiteral("Ex-Tax"), QStringLiteral("Tax-Inc")};
        const QString rows[3][5] = {
            {QStringLiteral("A1"), QString(), QStringLiteral("Wool Scarf"), QStringLiteral("9.00"),
             QStringLiteral("9.90")},
            {QStringLiteral("A2"), QString(), QStringLiteral("Knitted Hat"), QStringLiteral("12.00"),
             QStringLiteral("13.20")},
            {QStringLiteral("A3"), QString(), QStringLiteral("Gloves"), QStringLiteral("7.50"), QStringLiteral("8.25")},
        };
        int y = 10;
        int x = left;
        // The five widths add up to 370, so the headings fill x 10 to 380, the right edge of the
        // canvas.
        for (int c = 0; c < 5; ++c) {
            cell(p, QRect(x, y, widths[c], rowHeight), kHeading, heads[c], true);
            x += widths[c];
        }
        // Three rows at y 32, 54 and 76, ending at 98.
        for (const auto& row : rows) {
            y += rowHeight;
            x = left;
            for (int c = 0; c < 5; ++c) {
                cell(p, QRect(x, y, widths[c], rowHeight), kCell, row[c]);
                // The buttons are drawn after the quantity cell so they lie on top of it.
                if (c == 1) {
                    button(p, QRect(x + 4, y + 3, 22, rowHeight - 6), QStringLiteral("1"));
                    button(p, QRect(x + 30, y + 3, 36, rowHeight - 6), QStringLiteral("Add"));
                }
                x += widths[c];
            }
        }
    }
    frame(p, pixmap);
    return pixmap;
}

// Even styles draw cell outlines and odd ones do not; style / 2 picks the layout, and any layout
// above 1 draws as layout 2, e.g. style 5 gives layout 2 without outlines.
QPixmap navigationStyleSample(int style)
{
    QPixmap pixmap = canvas(300, 78);
    QPainter p(&pixmap);
    QFont f = p.font();
    f.setPointSizeF(7);
    p.setFont(f);
    const bool table = style % 2 == 0; // the even styles draw a two-cell table, the odd ones line breaks
    const int layout = style / 2;      // 0: instruction with the list, 1: instruction above, 2: instruction below
    const QString instruction = QStringLiteral("Select a category and press Go");
    const int width = 280;
    const int left = 10;

    // A 90 px wide drop-down with the Go button 4 px to its right, together 122 px.
    auto drawList = [&](int x, int y) {
        p.fillRect(QRect(x, y, 90, 16), Qt::white);
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.drawRect(QRect(x, y, 89, 15));
        p.setPen(kText);
        p.drawText(QRect(x + 3, y, 84, 16), Qt::AlignVCenter, QStringLiteral("Specials   \u25BE"));
        button(p, QRect(x + 94, y, 28, 16), QStringLiteral("Go"));
    };
    // Four 42 px buttons at a 45 px step, spanning 177 px from `x`.
    auto drawButtons = [&](int x, int y) {
        const char* captions[] = {"Checkout", "Empty", "Leave", "View"};
        for (const char* caption : captions) {
            button(p, QRect(x, y, 42, 16), QString::fromLatin1(caption));
            x += 45;
        }
    };
    auto drawInstruction = [&](int y) {
        p.setPen(QColor(0x80, 0x00, 0x00));
        p.drawText(QRect(left, y, width, 14), Qt::AlignCenter, instruction);
    };
    // Outlines are drawn only in the table styles, so the odd styles show the same placement
    // without borders.
    auto cellBox = [&](int y, int height) {
        if (!table)
            return;
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(QRect(left + 2, y, width - 4, height));
    };

    // In layout 0 the first box spans y 4 to 42, with the instruction at 6 and the list at 23. The
    // second box spans y 45 to 67, with the buttons at 48, inside the 78 px height.
    int y = 4;
    if (layout == 0) {
        cellBox(y, 38);
        drawInstruction(y + 2);
        drawList(left + 78, y + 19);
        y += 41;
        cellBox(y, 22);
        drawButtons(left + 52, y + 3);
    } else if (layout == 1) {
        cellBox(y, 18);
        drawInstruction(y + 2);
        y += 21;
        cellBox(y, 42);
        drawList(left + 78, y + 3);
        drawButtons(left + 52, y + 23);
    } else {
        cellBox(y, 42);
        drawList(left + 78, y + 3);
        drawButtons(left + 52, y + 23);
        // In layout 2 the instruction box starts at y 49 and ends at 67.
        y += 45;
        cellBox(y, 18);
        drawInstruction(y + 2);
    }
    frame(p, pixmap);
    return pixmap;
}

} // namespace zt
