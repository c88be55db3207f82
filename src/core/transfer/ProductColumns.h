#pragma once

#include "core/base/Csv.h"

#include <QString>
#include <QStringList>

#include <array>

namespace zt {
namespace ProductTransfer {

// The titles of the file's columns, in the order they are written.
enum Column {
    Category,
    Code,
    ShortDescription,
    DetailedDescription,
    BuyPrice,
    TaxRate,
    RetailMarkUp,
    RetailMarkUpRate,
    ResellerMarkUp,
    ResellerMarkUpRate,
    Weight,
    QtyWeight,
    RetailShipping,
    ResellerShipping,
    QuantityType,
    Thumbnail,
    DisplayBoth,
    UrlAddress,
    RetailSpecial,
    ResellerSpecial,
    OptionSet1,
    NewLine1,
    OptionSet2,
    NewLine2,
    OptionSet3,
    NewLine3,
    OptionSet4,
    NewLine4,
    RetailTaxAmount,
    ResellerTaxAmount,
    RetailPriceEx,
    ResellerPriceEx,
    RetailPriceInc,
    ResellerPriceInc,
    ColumnCount
};
QString columnTitle(int column);
// The derived prices: written, never read back.
bool isReadOnly(int column);

// A cell's or title's text as a message shows it: on one line (line breaks and other control
// characters as spaces), cut to limit characters with "..." after it.
QString shownText(const QString& text, qsizetype limit = 40);

// A title as matched: without regard to case and spacing.
QString normalTitle(const QString& title);

// Where the known columns stand in a file's header row: map[column] is the cell's index, or
// -1 when the file lacks the column. Titles match in any order, without regard to case and
// spacing; a title this program does not know goes into *ignored. Fails on a column that
// occurs twice and on a header without the "Code" column.
bool matchHeader(const Csv::Record& header, std::array<int, ColumnCount>* map, QStringList* ignored, QString* error);

} // namespace ProductTransfer
} // namespace zt
