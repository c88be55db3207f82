/*
 * Implements the two bulk tools on top of an item table whose order follows the Item enum: the
 * list and preset helpers feed the value box from the registry row, boundValue() turns the user's
 * choice into the value to store, and apply() and convertShortDescriptions() both hand a per-row
 * value function to updateProducts(). That function makes two passes over the product table: a
 * trial pass that edits, sets and cancels each row to check the value, then a write pass under an
 * exclusive list lock that puts earlier rows back if a later one fails. Either way the category
 * and product cursors are put back before it returns.
 */
#include "core/catalogue/ApplyTool.h"

#include "core/pricelist/ListFields.h"
#include "core/pricelist/ListLock.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"

#include <QLocale>

#include <cmath>
#include <optional>
#include <vector>

namespace zt::ApplyTool {
namespace {

// Display text of an item in the selector and the product column it sets.
struct ItemInfo {
    const char* text;
    const char* column;
};

// Indexed by the Item value, so its entries must stay in the enum's order; itemText() and
// productColumn() read it that way.
const ItemInfo kItems[kItemCount] = {
    {"Tax Rate", "TaxRate"},
    {"Retail MarkUp Rate", "NormalMU"},
    {"ReSeller MarkUp Rate", "ResellerMU"},
    {"Buy Price", "BuyPrice"},
    {"Retail Ship & Handling Table", "NShip"},
    {"ReSeller Ship & Handling Table", "RShip"},
    {"Retail Current Special", "NSpec"},
    {"ReSeller Current Special", "RSpec"},
    {"Quantity Type", "DispType"},
    {"URL Address", "URLAddress"},
    {"ThumbNail Image", "ThumbNail"},
    {"Display Both", "UseBoth"},
    {"Weight", "Weight"},
    {"Quantity/Weight", "QtyWeight"},
    {"Selectable Option on New Line 1", "NL1"},
    {"Selectable Option on New Line 2", "NL2"},
    {"Selectable Option on New Line 3", "NL3"},
    {"Selectable Option on New Line 4", "NL4"},
};

// Guards every index into kItems; kItemCount itself is out of range.
bool validItem(int item)
{
    return item >= 0 && item < kItemCount;
}

// The position in this list is what a ship table item stores: "A" is 0, "<None>" is 6.
QStringList shipClasses()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),     QStringLiteral("D"),
            QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("<None>")};
}

QStringList checkedList()
{
    return {QStringLiteral("Checked"), QStringLiteral("Not Checked")};
}

QStringList quantityTypes()
{
    // "Check Box" at 0 puts each "n Digit Quantity" at index n, so the stored index equals the
    // digit count: "3 Digit Quantity" is 3.
    QStringList list{QStringLiteral("Check Box")};
    for (int digits = 1; digits <= 6; ++digits)
        list << QStringLiteral("%1 Digit Quantity").arg(digits);
    return list;
}

// The entry of list whose text equals text, without regard to case; -1 when none does.
int indexOfText(const QStringList& list, const QString& text)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QLocale groupingLocale()
{
    // The system locale with group separators forced on, so 1234.5 shows as "1,234.50" in an
    // English locale.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

// Runs one bulk change: every product row of the scope gets field set to newValue(row)
// (nothing is written for a row where newValue is invalid). All or nothing.
Result updateProducts(PriceListStore& data, Scope scope, const QString& field,
                      const std::function<QVariant(const Table&)>& newValue, QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return Result::Failed;
    };
    Table* products = data.table(ListTable::Products);
    Table* categories = data.table(ListTable::Categories);
    if (!products || !categories)
        return fail(QStringLiteral("The price list's tables are not open."));
    Table& p = *products;
    // The trial pass calls edit() and cancel() on rows, which would throw away an edit already in
    // progress.
    if (p.state() != Table::State::Browse)
        return fail(QStringLiteral("%1: a product is being edited").arg(p.path()));
    const int column = p.fieldIndex(field);
    const int codeField = p.fieldIndex(field::ProductCode);
    if (column < 0 || column >= p.fieldCount() || codeField < 0)
        return fail(QStringLiteral("%1: the table has no field \"%2\"").arg(p.path(), field));

    // The scope, from the cursors as the catalogue window left them.
    const bool haveProduct = p.slot() >= 0;
    // The current product is matched by its code in the trial pass, so every row in the range that
    // has this code is changed.
    const QString code = haveProduct ? p.text(codeField) : QString();
    const bool haveCategory = categories->slot() >= 0;
    const double catId = haveCategory ? categories->number(field::CategoryId) : 0;
    // Kept so that restoreCursor() can put the product cursor back where the window left it.
    const qint64 savedRow = p.row();

    struct Change {
        qint64 row;
        // Invalid when the field was null, so a rollback writes the null back.
        QVariant before;
        QVariant after;
    };
    std::vector<Change> changes;
    QString message;

    auto restoreCursor = [&] {
        // The category is followed again before the row is sought, because the trial pass changed
        // or cleared the table's range.
        data.followCurrentCategory();
        if (savedRow >= 0)
            p.moveTo(savedRow);
        else
            p.first();
    };

    // Pass 1: collect the rows and check every new value against the field.
    bool scanned = true;
    if (scope == Scope::CurrentCategory) {
        if (haveCategory)
            scanned = p.setRange(field::CategoryId, catId);
        else
            scanned = p.setRange(field::CategoryId, -1e300); // no category: no product
    } else {
        p.clearRange();
    }
    // A scope that needs a current product or category and has none changes nothing and still
    // returns Done.
    const bool anyRow = scanned && !(scope == Scope::CurrentProduct && !haveProduct) &&
                        !(scope == Scope::CurrentCategory && !haveCategory);
    if (anyRow) {
        for (bool ok = p.first(); ok && !p.atEnd(); ok = p.next()) {
            if (scope == Scope::CurrentProduct && p.text(codeField) != code)
                continue;
            const QVariant after = newValue(p);
            // An invalid value means the row is left out, such as a description already in the
            // wanted case.
            if (!after.isValid())
                continue;
            const qint64 row = p.row();
            const QVariant before = p.isNull(column) ? QVariant() : p.value(column);
            // A trial edit: setValue() checks the value against the field, and cancel() always
            // throws it away, so nothing is written in this pass.
            if (!p.edit()) {
                message = p.errorString();
                break;
            }
            const bool fits = p.setValue(column, after);
            if (!fits)
                message = p.errorString();
            p.cancel();
            if (!fits)
                break;
            changes.push_back({row, before, after});
        }
    }
    // A failed setRange() leaves no row message, so the table's own error is taken.
    if (message.isEmpty() && !scanned)
        message = p.errorString();
    if (!message.isEmpty()) {
        restoreCursor();
        return fail(message);
    }

    // The writes go under the list lock as one, so that no other program sees the tool half applied.
    std::optional<ListLock> lock;
    // No lock is taken when nothing would change; the lock is held until the function returns,
    // after the cursor is restored.
    if (!changes.empty() &&
        !(lock = ListLock::acquire(data.listPath(), ListLock::Mode::Exclusive, data.lockPurpose(), &message))) {
        restoreCursor();
        return fail(message);
    }

    // Pass 2: write. A failure puts back what was written so far.
    auto write = [&](const Change& c, const QVariant& value) {
        // Short-circuits at the first step that fails; p.errorString() then describes that step.
        return p.moveTo(c.row) && p.edit() && p.setValue(column, value) && p.post();
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        if (write(changes[i], changes[i].after))
            continue;
        message = p.errorString();
        // A write that stopped after edit() leaves the table in an edit state, which must end
        // before other rows can be moved to.
        if (p.state() != Table::State::Browse)
            p.cancel();
        // Only rows 0 to i-1 were posted; a row that cannot be put back is cancelled and skipped,
        // and the message still reports the first failure.
        for (size_t j = 0; j < i; ++j) {
            if (!write(changes[j], changes[j].before) && p.state() != Table::State::Browse)
                p.cancel();
        }
        restoreCursor();
        return fail(message);
    }
    restoreCursor();
    return Result::Done;
}

} // namespace

QStringList itemTexts()
{
    QStringList texts;
    for (const ItemInfo& info : kItems)
        texts << QString::fromLatin1(info.text);
    return texts;
}

QString itemText(int item)
{
    return validItem(item) ? QString::fromLatin1(kItems[item].text) : QString();
}

QStringList scopeTexts()
{
    return {QStringLiteral("The Current Product"), QStringLiteral("ALL Products in the Current Category"),
            QStringLiteral("ALL Products in the System")};
}

QString scopeText(Scope scope)
{
    // value() gives an empty text for a scope outside the list.
    return scopeTexts().value(static_cast<int>(scope));
}

QStringList conversionTexts()
{
    return {QStringLiteral("Convert to UpperCase"), QStringLiteral("Convert to LowerCase")};
}

QString productColumn(int item)
{
    return validItem(item) ? QString::fromLatin1(kItems[item].column) : QString();
}

bool isListItem(int item)
{
    switch (item) {
    case RetailShipTable:
    case ResellerShipTable:
    case RetailSpecial:
    case ResellerSpecial:
    case QuantityType:
    case DisplayBoth:
    case NewLine1:
    case NewLine2:
    case NewLine3:
    case NewLine4: return true;
    default: return false;
    }
}

QStringList valueList(int item)
{
    switch (item) {
    case RetailShipTable:
    case ResellerShipTable: return shipClasses();
    case QuantityType: return quantityTypes();
    // The specials, Display Both and the new lines choose from "Checked" and "Not Checked"; a
    // non-list item gets an empty list.
    default: return isListItem(item) ? checkedList() : QStringList();
    }
}

QString presetText(int item, const Table& registry)
{
    switch (item) {
    case TaxRate: return rateText(registry.number(field::DefaultTaxRate));
    case RetailMarkUp: return rateText(registry.number(field::DefaultRetailMarkup));
    case ResellerMarkUp: return rateText(registry.number(field::DefaultResellerMarkup));
    case BuyPrice: return moneyText(registry.number(field::ApplyBuyPrice));
    case UrlAddress: return registry.text(field::ApplyUrlAddress);
    case ThumbNail: return registry.text(field::ApplyThumbnail);
    case Weight: return numberText(registry.number(field::DefaultWeight));
    case QtyWeight: return numberText(registry.number(field::DefaultQuantityWeight));
    default: return {};
    }
}

int presetIndex(int item, const Table& registry)
{
    // True maps to 0 ("Checked") and false to 1 ("Not Checked"), the order of checkedList().
    auto flag = [&](QStringView name) { return registry.logical(name) ? 0 : 1; };
    switch (item) {
    // A registry text not found in the list gives -1, so no entry is preselected.
    case RetailShipTable: return indexOfText(shipClasses(), registry.text(u"CNShip"));
    case ResellerShipTable: return indexOfText(shipClasses(), registry.text(u"CRShip"));
    case QuantityType: return indexOfText(quantityTypes(), registry.text(u"CQtyType"));
    case RetailSpecial: return flag(field::ApplyRetailSpecial);
    case ResellerSpecial: return flag(field::ApplyResellerSpecial);
    case DisplayBoth: return flag(field::ApplyDisplayBoth);
    case NewLine1:
    case NewLine2:
    case NewLine3:
    // The new line options always start at "Checked".
    case NewLine4: return 0;
    default: return -1;
    }
}

QVariant boundValue(int item, const Table& registry, int listIndex)
{
    if (isListItem(item)) {
        // An index outside the item's list, including -1 for no choice, gives an invalid value,
        // which apply() refuses.
        if (listIndex < 0 || listIndex >= valueList(item).size())
            return {};
        switch (item) {
        case RetailShipTable:
        case ResellerShipTable:
        // Ship tables and the quantity type store the list position; the flag items store true
        // exactly when "Checked" (0) was chosen.
        case QuantityType: return listIndex;
        default: return listIndex == 0;
        }
    }
    switch (item) {
    // Percent to the stored factor: a 20 % tax rate is stored as 1.2, a 25 % mark-up as 0.25.
    case TaxRate: return registry.number(field::DefaultTaxRate) / 100 + 1;
    case RetailMarkUp: return registry.number(field::DefaultRetailMarkup) / 100;
    case ResellerMarkUp: return registry.number(field::DefaultResellerMarkup) / 100;
    case BuyPrice: return registry.number(field::ApplyBuyPrice);
    case UrlAddress: return registry.text(field::ApplyUrlAddress);
    case ThumbNail: return registry.text(field::ApplyThumbnail);
    // Weights are stored as integers, rounded half away from zero: 2.5 becomes 3.
    case Weight: return static_cast<qint64>(std::llround(registry.number(field::DefaultWeight)));
    case QtyWeight: return static_cast<qint64>(std::llround(registry.number(field::DefaultQuantityWeight)));
    default: return {};
    }
}

Result apply(PriceListStore& data, int item, const QVariant& value, Scope scope, QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return Result::Failed;
    };
    Table* registry = data.registry();
    if (!validItem(item) || !value.isValid() || !registry)
        return fail(QStringLiteral("Nothing to apply."));
    // Under option 1 the tax rate is not a product field to apply, so the item is refused before
    // anything runs.
    const bool regional = registry->integer(field::TaxOption) == 1;
    if (item == TaxRate && regional)
        return Result::RegionalTaxRefused;

    const QString column = productColumn(item);
    // Every item but the mark-ups writes the same value to each row.
    if (item != RetailMarkUp && item != ResellerMarkUp)
        return updateProducts(
            data, scope, column, [&value](const Table&) { return value; }, error);

    // The mark-ups are stored as amounts: the rate times the method's base.
    const int method = data.calcMethod();
    if (method < 1 || method > 3)
        return fail(QStringLiteral("The price list has no valid calculation method (%1).").arg(method));
    const double rate = value.toDouble();
    // Only method 2 without regional tax uses the price with tax: rate 0.25, buy price 10 and
    // product tax factor 1.2 give 0.25 × 12 = 3; otherwise 0.25 × 10 = 2.5.
    const bool withTax = method == 2 && !regional;
    return updateProducts(
        data, scope, column,
        [rate, withTax](const Table& p) {
            const double buy = p.number(field::BuyPrice);
            return QVariant(rate * (withTax ? buy * p.number(field::TaxRate) : buy));
        },
        error);
}

Result convertShortDescriptions(PriceListStore& data, bool toUpper, Scope scope, QString* error)
{
    return updateProducts(
        data, scope, field::ProductName.toString(),
        [toUpper](const Table& p) -> QVariant {
            const QString before = p.text(field::ProductName);
            const QString after = convertCase(before, toUpper);
            // Returning an invalid value for an unchanged name keeps that row out of both passes.
            return after == before ? QVariant() : QVariant(after);
        },
        error);
}

QString convertCase(const QString& text, bool toUpper)
{
    // Letters of the table code pages (Windows-1252, 437, 850) beyond Latin-1 whose other
    // case is in the same pages (Y with diaeresis only downwards: 437 and 850 have no capital).
    static const QString extraLower = QStringLiteral(u"\u0161\u0153\u017E");
    static const QString extraUpper = QStringLiteral(u"\u0160\u0152\u017D\u0178");
    QString out = text;
    for (QChar& c : out) {
        // A character without another case maps to itself and is skipped.
        const QChar other = toUpper ? c.toUpper() : c.toLower();
        if (other == c)
            continue;
        // A case change is taken only when both sides are within Latin-1, or when the character is
        // in the extra list for the direction: the lower list when going up, the upper list when
        // going down.
        const bool latin1 = other.unicode() <= 0xFF && c.unicode() <= 0xFF;
        const bool extra = (toUpper ? extraLower : extraUpper).contains(c);
        if (latin1 || extra)
            c = other;
    }
    return out;
}

QString rateText(double percent)
{
    // 20 gives "20.00 %"; 1234.5 gives "1,234.50 %" in an English locale.
    return groupingLocale().toString(percent, 'f', 2) + QStringLiteral(" %");
}

QString moneyText(double amount)
{
    const QLocale locale = groupingLocale();
    // Two decimals with the locale's currency symbol; trimmed() drops any space the format puts
    // around it.
    return locale.toCurrencyString(amount, locale.currencySymbol(), 2).trimmed();
}

QString numberText(double number)
{
    // The fewest digits that give back the same number: 2.5 shows as "2.5", 3 as "3".
    return QLocale().toString(number, 'g', QLocale::FloatingPointShortest);
}

} // namespace zt::ApplyTool
