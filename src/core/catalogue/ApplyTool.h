#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace zt {

class PriceListStore;
class Table;

// The two bulk tools of the Default and Apply Values page: the apply tool, which sets one
// product field to a default or apply-to value of the list's registry row, and the case
// conversion of the short descriptions. Both work on the products of a scope (the current
// product, the products of the current category, every product), taken from the cursors of
// the store's category and product tables, by direct table access.
//
// A run is all or nothing: every new value is checked against its field before the first row
// is written, and a row that cannot be written puts the rows already written back.
namespace ApplyTool {

// The items of the selector cboApply, in order.
enum Item {
    TaxRate = 0,
    RetailMarkUp,
    ResellerMarkUp,
    BuyPrice,
    RetailShipTable,
    ResellerShipTable,
    RetailSpecial,
    ResellerSpecial,
    QuantityType,
    UrlAddress,
    ThumbNail,
    DisplayBoth,
    Weight,
    QtyWeight,
    NewLine1,
    NewLine2,
    NewLine3,
    NewLine4,
    kItemCount
};

// The scopes of cboApplyFor and cboToolsApplyFor, in order.
enum class Scope { CurrentProduct = 0, CurrentCategory = 1, AllProducts = 2 };

QStringList itemTexts();
QString itemText(int item);
QStringList scopeTexts();
QString scopeText(Scope scope);
// cboApShortDesc: "Convert to UpperCase", "Convert to LowerCase".
QStringList conversionTexts();

// The product field an item sets ("TaxRate", "NormalMU", ...).
QString productColumn(int item);

// True for the items whose value is chosen from a list; the others show the registry's
// value as a text that cannot be edited.
bool isListItem(int item);
// The value list of a list item (empty for the others).
QStringList valueList(int item);
// What the value box shows first: for a text item the registry value's text, as the
// Default Rates sub-page shows it; for a list item the index of the preset entry.
QString presetText(int item, const Table& registry);
int presetIndex(int item, const Table& registry);
// The value an item writes: from the registry row for text items, from the chosen list
// entry for list items (listIndex). Invalid for an unknown item or a list item without choice.
QVariant boundValue(int item, const Table& registry, int listIndex);

enum class Result {
    Done,
    RegionalTaxRefused, // "Tax Rate" under regional taxation: nothing ran
    Failed,             // *error holds the table's message; no product changed
};

// Sets the item's product field to value for the products of the scope. The mark-up items
// store value times the base of the list's calculation method (the buy price, or the buy
// price with tax under method 2 with product-based tax rates).
Result apply(PriceListStore& data, int item, const QVariant& value, Scope scope, QString* error);

// Converts the short description (PRODUCT) of the products of the scope to upper case or
// lower case.
Result convertShortDescriptions(PriceListStore& data, bool toUpper, Scope scope, QString* error);

// Upper or lower case of a short description, character by character; a character whose
// other case the table code pages cannot hold (µ, ÿ) stays as it is.
QString convertCase(const QString& text, bool toUpper);

// Display texts of the registry's values, as the Default and Apply Values page shows them.
QString rateText(double percent);  // "#,##0.00 %": "20.00 %"
QString moneyText(double amount);  // currency format of the locale, two decimals
QString numberText(double number); // shortest form in the locale

} // namespace ApplyTool
} // namespace zt
