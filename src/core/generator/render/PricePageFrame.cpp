// The text of a price page around its grid: the escaping of shopper and script texts, the page's frame (its first
// lines, the about text's and the form's openings, the title cell) and its last lines.
#include "core/generator/render/ProductGrid.h"

#include "core/generator/render/EmitHelpers.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/PageBytes.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"

#include <cmath>
#include <memory>

namespace zt {
namespace {

// Must give the same names as the formName in ProductGrid.cpp: a row's add button reads its boxes
// as self.document.{form}.item{n}, so a form opened here under another name would not match those
// references.
QString formName(ShopSide side)
{
    return side == ShopSide::Retail ? QStringLiteral("RetailForm") : QStringLiteral("ReSellerForm");
}

// The prefix goes before the file name exactly as given: "../" when reseller pages use the retail
// category pictures, and empty otherwise.
QString imageTag(const QString& prefix, const QString& file)
{
    return QStringLiteral("<IMG SRC=\"") + prefix + file + QStringLiteral("\" BORDER=0>");
}

// The same with an ALT text (HTML text): what the picture says, or nothing beside the title it decorates.
QString imageTag(const QString& prefix, const QString& file, const QString& alt)
{
    return QStringLiteral("<IMG SRC=\"") + prefix + file + QStringLiteral("\" ALT=\"") + alt +
           QStringLiteral("\" BORDER=0>");
}

} // namespace

QString shopperText(QStringView text)
{
    return pagebytes::escaped(text, pagebytes::Escape::Shopper);
}

QString scriptText(QStringView text)
{
    return pagebytes::escaped(text, pagebytes::Escape::Script);
}

// Example: "a\r\nb\rc\n" gives "a", "b" and "c", and "a\n\nb" gives "a", an empty line and "b". An
// empty text gives an empty list.
QStringList textLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // A CR followed directly by an LF is one line end. The LF is skipped so that it does not
        // end an extra, empty line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // When the text ends with a line end, start already equals the size here, so nothing more is
    // added.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

// The digits come from the same appender the rows use for weights and shipping, so the text
// matches what the pages write. Those digits are Latin-1 bytes.
QString wholeNumber(double value)
{
    pagebytes::Bytes digits;
    pagebytes::appendWholeNumber(digits, value);
    return QString::fromLatin1(digits.data(), digits.size());
}

PriceTitleStyle PriceTitleStyle::of(const ShopSettings& settings, ShopSide side)
{
    PriceTitleStyle style;
    // The title cell spans the grid's columns: five when the ex-tax column is shown, and four
    // otherwise.
    const QString cols = settings.flag(setting::ShowExTaxPrices) ? QStringLiteral("5") : QStringLiteral("4");
    style.picturePrefix = side == ShopSide::Reseller && settings.flag(setting::ResellerUsesRetailCategoryPictures)
                              ? QStringLiteral("../")
                              : QString();
    style.head = QStringLiteral("<TH COLSPAN=") + cols + QStringLiteral(" BGCOLOR=\"") +
                 settings.htmlColour(setting::GridTitleBackground, side) + QStringLiteral("\">");
    style.font = QStringLiteral("<FONT COLOR=\"") + settings.htmlColour(setting::GridTitleColour, side) +
                 QStringLiteral("\" SIZE=+1><B>");
    // The position picks one of the layouts in cell(): values 1 to 4 each have their own case, and
    // 0 or any other value falls to the default.
    style.position = settings.index(setting::CategoryPictureDisplay);
    style.access = settings.flag(setting::AccessiblePages, side);
    return style;
}

// Both texts are trimmed, and a blank picture gives no IMG tag. On accessible pages, the ALT text
// is the title only at position 4, where the picture stands alone. Example: position 4 with
// picture "cat.gif" and title "Tea & Cups" gives head + <IMG SRC="cat.gif" ALT="Tea &amp; Cups"
// BORDER=0></TH>.
QString PriceTitleStyle::cell(const QString& title, const QString& picture) const
{
    const QString pic = picture.trimmed();
    const QString name = shopperText(title.trimmed());
    const QString img = pic.isEmpty() ? QString()
                        : access      ? imageTag(picturePrefix, pic, position == 4 ? name : QString())
                                      : imageTag(picturePrefix, pic);
    switch (position) {
    case 1: return head + font + name + img + QStringLiteral("</B></FONT></TH>");
    case 2: return head + img + QStringLiteral("<BR>") + font + name + QStringLiteral("</B></FONT></TH>");
    case 3: return head + font + name + QStringLiteral("</B></FONT><BR>") + img + QStringLiteral("</TH>");
    case 4:
        // Position 4 writes the picture instead of the title. When there is no picture, it writes
        // the title so that the cell is not empty.
        if (!img.isEmpty())
            return head + img + QStringLiteral("</TH>");
        return head + font + name + QStringLiteral("</B></FONT></TH>");
    default: // 0, and a position the list does not have
        return head + font + img + name + QStringLiteral("</B></FONT></TH>");
    }
}

// This reads the settings again on every call. The pages of a grid use the style kept in
// pageFrame() instead.
QString priceTitleCell(const ShopSettings& settings, ShopSide side, const QString& title, const QString& picture)
{
    return PriceTitleStyle::of(settings, side).cell(title, picture);
}

const ProductGrid::PageFrame& ProductGrid::pageFrame()
{
    // The same on every page of the grid's side: made once rather than looked up in the settings per page.
    if (!m_frame) {
        const ShopSettings& s = m_settings;
        const ShopSide side = m_side;
        PageFrame frame;
        frame.top =
            QStringLiteral("<HTML><HEAD><META NAME=\"GENERATOR\" CONTENT=\"") + GeneratorName +
            QStringLiteral("\"></HEAD>") +
            bodyTag(s.text(setting::CategoryBackgroundImage, side), s.colour(setting::CategoryBackgroundColour, side),
                    s.colour(setting::CategoryTextColour, side), s.colour(setting::CategoryLinkColour, side),
                    s.colour(setting::CategoryVisitedLinkColour, side),
                    s.colour(setting::CategoryActiveLinkColour, side));
        frame.aboutOpen = QStringLiteral("<CENTER><P><FONT COLOR=\"") +
                          s.htmlColour(setting::SpecialsAboutColour, side) + QStringLiteral("\" SIZE=+1>");
        frame.formOpen = QStringLiteral("</FONT></P><FORM NAME=\"") + formName(side) +
                         QStringLiteral("\"><TABLE BORDER=1 CELLSPACING=0>");
        frame.title = PriceTitleStyle::of(s, side);
        frame.modern = ModernPage::of(s, side);
        if (frame.modern.any()) {
            // frame.top without its "<HTML><HEAD>"; with the bag kept, a page opened on its own (a bookmark, a
            // search result) loads its frameset, which puts the page into its content frame.
            frame.afterOpen = frame.top.mid(int(std::size("<HTML><HEAD>")) - 1);
            if (frame.modern.keepBag)
                frame.afterOpen.replace(
                    QStringLiteral("</HEAD>"),
                    QStringLiteral("<SCRIPT>if (self == top) location.replace(\"") + m_ctx.paths().framesetPage(side) +
                        QStringLiteral("#\"+location.pathname.substring(location.pathname.lastIndexOf(\"/\")+1));"
                                       "</SCRIPT></HEAD>"));
        }
        // The frame is built only on the first call. Later calls return the same frame for as long
        // as the grid lives.
        m_frame = std::make_unique<PageFrame>(std::move(frame));
    }
    return *m_frame;
}

// The page is written in a fixed order: first line, insert file 1, the about text, the form and
// table openings, the title cell and then the grid's header row. It stops at the first write that
// fails. The category picture is reported under its setting name, or as category "title" when the
// parts name none. It is also reported with whether the titles carry the "../" prefix.
bool writePricePageTop(GenerationContext& ctx, ShopSide side, const PricePageParts& parts, ProductGrid& grid)
{
    const ProductGrid::PageFrame& frame = grid.pageFrame();
    ctx.usePictureSetting(setting::CategoryBackgroundImage, side);
    if (!parts.picture.trimmed().isEmpty())
        ctx.usePicture(parts.picture,
                       parts.pictureSetting.isEmpty() ? QStringLiteral("category \"%1\"").arg(parts.title.trimmed())
                                                      : parts.pictureSetting,
                       !frame.title.picturePrefix.isEmpty());
    const QString top =
        frame.modern.any() ? frame.modern.open(ctx, shopperText(parts.title.trimmed())) + frame.afterOpen : frame.top;
    if (!ctx.line(top) || !ctx.copyInsertFile(parts.insert1.trimmed()) || !ctx.line(frame.aboutOpen))
        return false;
    for (const QString& line : parts.about) {
        // Each about line is trimmed and escaped on its own and written as its own line, followed
        // by a space.
        if (!ctx.line(shopperText(line.trimmed()) + QLatin1Char(' ')))
            return false;
    }
    // The && chain writes the title cell only after the form opening succeeded, and the header row
    // only after the title cell.
    return ctx.line(frame.formOpen) && ctx.line(frame.title.cell(parts.title, parts.picture)) && grid.writeHeader();
}

bool writePricePageBottom(GenerationContext& ctx, const PricePageParts& parts)
{
    // This closes the table, the form and the centring that aboutOpen and formOpen opened. Insert
    // file 2 and the credit footer follow.
    return ctx.line(u"</TABLE></FORM></CENTER><BR>") && ctx.copyInsertFile(parts.insert2.trimmed()) &&
           ctx.line(creditFooter());
}

} // namespace zt
