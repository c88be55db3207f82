#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// The small text helpers every page writer of the generator uses. Pure functions: text in, text out.
namespace zt {

// Written as CONTENT of every page's GENERATOR meta tag.
inline const QString GeneratorName = QStringLiteral("Zantrove 2001 v2.0");
// The maker's home page, linked by the credit line and the checkout pages.
inline const QString MakerHomePage = QStringLiteral("https://www.zantrove.com/");

// "#RRGGBB" of a stored colour (red in the lowest byte, the highest byte ignored): 255 gives "#FF0000".
QString htmlColor(quint32 colour);
// The apostrophe and the double quote become "&quot;", "&" "&amp;", "<" "&lt;", ">" "&gt;".
QString htmlEscape(QStringView text);
// The text without apostrophes, double quotes, "&", "<" and ">".
QString stripSpecials(QStringView text);
// <BODY Background="image" BGCOLOR="#..." TEXT="#..." LINK="#..." VLINK="#..." ALINK="#..."> (no Background
// attribute when image is empty; image is written as given).
QString bodyTag(const QString& image, quint32 bg, quint32 text, quint32 link, quint32 vlink, quint32 alink);
// The same tag without any double quote, for use inside a double-quoted attribute value.
QString bodyTagBare(const QString& image, quint32 bg, quint32 text, quint32 link, quint32 vlink, quint32 alink);
// <IMG SRC="file" ALIGN=CENTER>, the file name trimmed.
QString centeredImage(const QString& file);
// The closing credit line of a page; it closes BODY and HTML.
QString creditFooter();
// A percentage written with a point as a fraction: "5.00" gives "0.0500", "12.50" "0.1250", "100.00" "1.0000".
QString rateToFraction(const QString& rate);
// Blanks after (padRight) or before (padLeft) the text up to width characters; a longer text stays unchanged.
QString padRight(const QString& text, int width);
QString padLeft(const QString& text, int width);
// The first decimal separator of text turned into "."; a text without one stays unchanged.
QString pointDecimal(const QString& text, QChar decimalSeparator);
// A delivery charge as the shop both shows and adds it: rounded once to two decimals, halves away from zero, from
// the charge as written in decimals (6.005 gives "6.01", 1234567.89 "1234567.89"), with a point and no thousands
// separator. Not finite values give "0.00".
QString chargeText(double charge);
// A rate setting (a percentage) ready for rateToFraction: empty text is 0 ("0.00"), a whole number gets ".00".
QString rateText(const QString& pointRate);

} // namespace zt
