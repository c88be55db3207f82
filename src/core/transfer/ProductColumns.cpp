/*
 * Gives the product transfer columns their titles and finds them in a file's header row. kTitles
 * is indexed by the Column enum, so its order follows the enum. matchHeader builds a lookup from
 * normalised titles back to columns, then records for each known title which header cell holds it.
 */
#include "core/transfer/ProductColumns.h"

#include <QHash>

#include <algorithm>

namespace zt::ProductTransfer {
namespace {

// One title for each Column, in enum order; columnTitle indexes it directly.
const char* const kTitles[ColumnCount] = {
    "Category",
    "Code",
    "Short Description",
    "Detailed Description",
    "Buy Price",
    "Tax Rate %",
    "Retail Mark-Up",
    "Retail Mark-Up %",
    "Reseller Mark-Up",
    "Reseller Mark-Up %",
    "Weight",
    "Qty / Weight",
    "Retail S/H Class",
    "Reseller S/H Class",
    "Quantity Type",
    "Thumbnail",
    "Display Both",
    "URL Address",
    "Retail Special",
    "Reseller Special",
    "Option Set 1",
    "New Line 1",
    "Option Set 2",
    "New Line 2",
    "Option Set 3",
    "New Line 3",
    "Option Set 4",
    "New Line 4",
    "Retail Tax Amount",
    "Reseller Tax Amount",
    "Retail Price Ex-Tax",
    "Reseller Price Ex-Tax",
    "Retail Price Tax-Inc",
    "Reseller Price Tax-Inc",
};

} // namespace

QString columnTitle(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kTitles[column]) : QString();
}

bool isReadOnly(int column)
{
    // The derived columns are the last six, from RetailTaxAmount up to ColumnCount.
    return column >= RetailTaxAmount && column < ColumnCount;
}

QString shownText(const QString& text, qsizetype limit)
{
    QString shown;
    shown.reserve(std::min(text.size(), limit) + 3);
    for (QChar c : text) {
        // The limit is checked before each character is added, so a text of exactly limit
        // characters comes back whole, while a longer one is cut and followed by "...": limit 3
        // turns "abcdef" into "abc...".
        if (shown.size() == limit) {
            shown.append(QLatin1String("..."));
            break;
        }
        shown.append(c.category() == QChar::Other_Control ? QLatin1Char(' ') : c);
    }
    return shown;
}

QString normalTitle(const QString& title)
{
    // simplified trims and collapses runs of whitespace to one space, so "Buy  Price" and " buy
    // price" both match.
    return title.simplified().toLower();
}

bool matchHeader(const Csv::Record& header, std::array<int, ColumnCount>* map, QStringList* ignored, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    map->fill(-1);
    QHash<QString, int> known;
    for (int c = 0; c < ColumnCount; ++c)
        known.insert(normalTitle(columnTitle(c)), c);
    const QStringList& titles = header.cells;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString title = titles[i].trimmed();
        // Blank header cells are skipped, and are neither matched nor reported.
        if (title.isEmpty())
            continue;
        const auto it = known.constFind(normalTitle(title));
        if (it == known.cend()) {
            ignored->append(shownText(title));
            continue;
        }
        if ((*map)[*it] >= 0)
            return fail(
                QStringLiteral("line %1: the column \"%2\" occurs twice").arg(header.line).arg(columnTitle(*it)));
        (*map)[*it] = static_cast<int>(i);
    }
    // Code is the only column the header must have.
    if ((*map)[Code] < 0)
        return fail(QStringLiteral("line %1: the header has no \"%2\" column; the columns are: %3")
                        .arg(header.line)
                        .arg(columnTitle(Code), shownText(titles.join(QStringLiteral(", ")), 200)));
    return true;
}

} // namespace zt::ProductTransfer
