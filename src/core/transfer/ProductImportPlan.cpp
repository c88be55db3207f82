/*
 * Checks a CSV file of products against the open price list and builds an ImportPlan without
 * changing the list. planImportFile reads the bytes and turns away UTF-16; planImport parses them
 * and matches the header to a column map. ImportPlanner must then run in order: readList opens the
 * tables and indexes names, readExisting finds the list products carrying the file's codes,
 * readDefaults takes the new-product defaults, and planRows checks each row. Each row starts from
 * its list product or the defaults and is overlaid by its given cells through RowReader. It then
 * becomes a change, or it leaves refusals naming its line and column.
 */
#include "core/transfer/ProductImportPlan.h"

#include "core/base/CodePage.h"
#include "core/base/NumberText.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/PriceCalc.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "core/transfer/ProductColumns.h"
#include "core/transfer/ProductRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <cmath>
#include <memory>
#include <utility>

namespace zt::ProductTransfer {
namespace {

using namespace ListSchema;

// Reading a cell into a value of the product, noting what is wrong with it.
class RowReader {
public:
    // Holds references to the record, the map and the plan's refusal list, so it must not outlive
    // them; one is made per row. A refusal marks the row but reading goes on, so every wrong cell
    // of a row is reported together.
    RowReader(const Csv::Record& record, const std::array<int, ColumnCount>& map, bool decimalComma,
              std::vector<Refusal>& refusals)
        : m_record(record), m_map(map), m_decimalComma(decimalComma), m_refusals(refusals)
    {
    }

    // The map holds a negative index for a column the header did not name.
    bool present(int column) const { return m_map[column] >= 0; }
    // The cell's text; empty when the column is absent or the row is short.
    QString raw(int column) const
    {
        const int i = m_map[column];
        return i >= 0 && i < m_record.cells.size() ? m_record.cells[i] : QString();
    }
    // given() is false for an absent column as well as for an empty or blank cell.
    QString cell(int column) const { return raw(column).trimmed(); }
    bool given(int column) const { return !cell(column).isEmpty(); }
    bool refused() const { return m_refused; }

    void refuse(int column, const QString& reason) { refuseCell(columnTitle(column), reason); }
    void refuseCell(const QString& title, const QString& reason)
    {
        m_refusals.push_back({m_record.line, title, reason});
        m_refused = true;
    }

    // Text that the table can hold: within the width (0: a memo) and in its code page.
    bool text(int column, int width, QString* out)
    {
        // The detailed description keeps its surrounding spaces and line breaks; every other text
        // is trimmed. Only text with a character at or above 0x80 is checked against Windows-1252,
        // since ASCII is part of that code page.
        const QString value = column == DetailedDescription ? raw(column) : cell(column);
        bool ascii = true;
        for (QChar c : value) {
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        }
        const QString reason = ascii ? QString() : CodePage::windows1252().checkText(value);
        if (!reason.isEmpty()) {
            refuse(column, reason);
            return false;
        }
        // Width counts QString characters. For a width of 20, a 25-character cell is refused with
        // "25 characters are too long; at most 20 fit".
        if (width > 0 && value.size() > width) {
            refuse(column, QStringLiteral("%1 characters are too long; at most %2 fit").arg(value.size()).arg(width));
            return false;
        }
        *out = value;
        // An empty cell passes as an empty string, so a present but blank column clears the stored
        // text.
        return true;
    }

    // A number, when given; a decimal comma is taken in semicolon files; a percentage may
    // end in "%".
    bool number(int column, double* out)
    {
        QString value = cell(column);
        if (value.isEmpty())
            return false;
        QString digits = value;
        // Only the three rate columns may end in a percent sign, so "15 %" is read as 15.
        if (column == TaxRate || column == RetailMarkUpRate || column == ResellerMarkUpRate) {
            if (digits.endsWith(QLatin1Char('%')))
                digits = digits.chopped(1).trimmed();
        }
        // In a semicolon file "12,5" becomes "12.5". "1.234,5" already has a point, so it is left
        // as it is and then fails to parse.
        if (m_decimalComma && !digits.contains(QLatin1Char('.')) && digits.count(QLatin1Char(',')) == 1)
            digits.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        // Built once, with group separators rejected, so a quoted "1,234" in a comma file is
        // refused rather than read as 1234.
        static const QLocale c = [] {
            QLocale l = QLocale::c();
            l.setNumberOptions(QLocale::RejectGroupSeparator);
            return l;
        }();
        const double v = c.toDouble(digits, &ok);
        // A non-finite result is refused along with unparseable text.
        if (!ok || !std::isfinite(v)) {
            refuse(column, QStringLiteral("\"%1\" is not a number").arg(shownText(value)));
            return false;
        }
        *out = v;
        return true;
    }

    // A Yes/No cell, when given.
    bool flag(int column, bool* out)
    {
        // An empty cell leaves *out untouched, as does a refusal. Callers ignore the result
        // because the refusal has already been recorded.
        const QString value = cell(column);
        if (value.isEmpty())
            return false;
        auto isOneOf = [&value](std::initializer_list<QLatin1String> words) {
            for (QLatin1String word : words) {
                if (value.compare(word, Qt::CaseInsensitive) == 0)
                    return true;
            }
            return false;
        };
        if (isOneOf({QLatin1String("yes"), QLatin1String("y"), QLatin1String("true"), QLatin1String("1"),
                     QLatin1String("x")})) {
            *out = true;
            return true;
        }
        if (isOneOf({QLatin1String("no"), QLatin1String("n"), QLatin1String("false"), QLatin1String("0")})) {
            *out = false;
            return true;
        }
        refuse(column, QStringLiteral("\"%1\" is not Yes or No").arg(shownText(value)));
        return false;
    }

    // A shipping class: A to F, or none; 0 to 6 as stored.
    bool shipping(int column, int* out)
    {
        const QString value = cell(column);
        if (value.isEmpty())
            return false;
        // Only a one-character cell can be a letter: "b" gives 1 and "F" gives 5, while "1" goes
        // on to the number check.
        const QChar letter = value.size() == 1 ? value[0].toLower() : QChar();
        if (letter >= QLatin1Char('a') && letter <= QLatin1Char('f')) {
            *out = letter.unicode() - u'a';
            return true;
        }
        if (value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 ||
            value.compare(QLatin1String("<none>"), Qt::CaseInsensitive) == 0) {
            *out = kShipNone;
            return true;
        }
        // Digits are taken as the stored value itself, 0 to kShipNone.
        bool ok = false;
        const int n = value.toInt(&ok);
        if (ok && n >= 0 && n <= kShipNone) {
            *out = n;
            return true;
        }
        refuse(column, QStringLiteral("\"%1\" is not a shipping class: A to F or none").arg(shownText(value)));
        return false;
    }

    // A quantity type by name ("Check Box", "1 Digit Quantity", ...) or number 0 to 6.
    bool quantityType(int column, int* out)
    {
        const QString value = cell(column);
        if (value.isEmpty())
            return false;
        // Built once; the position in the list is the stored quantity type.
        static const QStringList names = [] {
            QStringList list;
            for (int i = 0; i <= 6; ++i)
                list << PriceCalc::qtyTypeName(i);
            return list;
        }();
        for (int i = 0; i <= 6; ++i) {
            if (value.compare(names[i], Qt::CaseInsensitive) == 0 ||
                (value.size() != names[i].size() && normalTitle(value) == normalTitle(names[i]))) {
                *out = i;
                return true;
            }
        }
        // Digits are taken as the stored type when 0 to 6.
        bool ok = false;
        const int n = value.toInt(&ok);
        if (ok && n >= 0 && n <= 6) {
            *out = n;
            return true;
        }
        refuse(
            column,
            QStringLiteral("\"%1\" is not a quantity type: Check Box or 1 to 6 Digit Quantity").arg(shownText(value)));
        return false;
    }

    // An amount must fit the stored width.
    bool fits(int column, double value)
    {
        // The value formatted with kAmountDecimals decimals must fit kAmountWidth bytes. The sign
        // and the decimal point count, so a negative amount needs one byte more.
        if (QByteArray::number(value, 'f', kAmountDecimals).size() <= kAmountWidth)
            return true;
        refuse(column, QStringLiteral("%1 is too large to store").arg(formatPlainNumber(value, kAmountDecimals)));
        return false;
    }

private:
    const Csv::Record& m_record;
    const std::array<int, ColumnCount>& m_map;
    bool m_decimalComma;
    std::vector<Refusal>& m_refusals;
    bool m_refused = false;
};

// The first list product carrying a file code, with the number of list products sharing that code.
// A count above one makes the code ambiguous.
struct Existing {
    ProductValues values;
    int count = 0;
};

// Plans an import in steps: the list's names and the products the file names, the
// defaults for new products, then each row of the file checked into a change or refusals.
class ImportPlanner {
public:
    // A decimal comma is accepted only in semicolon-delimited files. m_total counts the header
    // record too.
    ImportPlanner(PriceListStore& data, const Csv::Document& doc, const std::array<int, ColumnCount>& map,
                  ImportPlan& result)
        : m_data(data), m_doc(doc), m_map(map), m_result(result), m_total(static_cast<qsizetype>(doc.records.size())),
          m_decimalComma(doc.format.delimiter == QLatin1Char(';'))
    {
    }

    // Reads the list as it is: categories by name, option sets by title, the product table's fields.
    bool readList(QString* error);
    // Reads the list's products with the file's codes; ticks half of the steps.
    bool readExisting(Steps& steps, QString* error);
    // The list's defaults for new products, as the product editor gives them.
    void readDefaults();
    // Checks every row of the file into the plan.
    void planRows(Steps& steps);

    qsizetype total() const { return m_total; }

private:
    void planRow(const Csv::Record& rec);
    // A cell's column as a refusal names it: the header's title, or its number when untitled.
    QString cellTitle(qsizetype cell) const;
    const Existing* rowCode(RowReader& row, const Csv::Record& rec, QString* code);
    void rowCategory(RowReader& row, const Existing* old, ProductValues& v);
    void rowTexts(RowReader& row, ProductValues& v);
    void rowAmounts(RowReader& row, ProductValues& v);
    void rowMarkUps(RowReader& row, const Existing* old, ProductValues& v);
    void rowOptionSets(RowReader& row, ProductValues& v);
    void record(ProductValues&& v, const Existing* old);

    PriceListStore& m_data;
    const Csv::Document& m_doc;
    const std::array<int, ColumnCount>& m_map;
    ImportPlan& m_result;
    const qsizetype m_total;
    const bool m_decimalComma;

    // Stays open from readList through readExisting; m_fields is built from it.
    std::unique_ptr<Table> m_prod;
    std::unique_ptr<ProductFields> m_fields;
    QHash<QString, qint64> m_categoryIds;
    QHash<QString, qint64> m_optionIds;

    // The file's codes, each with its slot in m_existing once the list has been read.
    QHash<QString, int> m_existingIndex;
    // A slot of -1 in m_existingIndex marks a file code that no list product carries.
    std::vector<Existing> m_existing;

    int m_method = 0;
    ProductValues m_defaults;
    double m_defaultRetailRate = 0;
    double m_defaultResellerRate = 0;

    // Code to the line of the first row that used it, so later rows repeating the code can name
    // that line.
    QHash<QString, int> m_firstLine;
    // Maps a name not yet in the list to its index in the plan's new names. Rows naming the same
    // unknown category or option set share one entry.
    QHash<QString, int> m_newCategoryIndex;
    QHash<QString, int> m_newOptionIndex;
};

bool ImportPlanner::readList(QString* error)
{
    QString message;
    auto cats = openReadOnly(m_data, ListTable::Categories, &message);
    // As in the export, each table is opened only after the one before it, so message keeps the
    // first failure.
    auto opts = cats ? openReadOnly(m_data, ListTable::OptionSets, &message) : nullptr;
    m_prod = opts ? openReadOnly(m_data, ListTable::Products, &message) : nullptr;
    if (!m_prod)
        return failWith(error, message);
    for (bool ok = cats->first(); ok && !cats->atEnd(); ok = cats->next()) {
        const QString name = cats->text(field::CategoryName);
        // The first id for a name wins; a later category with the same name is never chosen by an
        // import.
        if (!m_categoryIds.contains(name))
            m_categoryIds.insert(name, cats->integer(field::CategoryId));
    }
    for (bool ok = opts->first(); ok && !opts->atEnd(); ok = opts->next()) {
        const QString title = opts->text(field::OptionSetTitle);
        if (!m_optionIds.contains(title))
            m_optionIds.insert(title, opts->integer(field::OptionSetId));
    }
    // Both tables are read before their errors are checked, and the categories' error is reported
    // first.
    if (!cats->errorString().isEmpty() || !opts->errorString().isEmpty())
        return failWith(error, cats->errorString().isEmpty() ? opts->errorString() : cats->errorString());

    m_fields = std::make_unique<ProductFields>(*m_prod);
    if (!m_fields->complete())
        return failWith(error,
                        QStringLiteral("%1: the product table lacks fields of this version").arg(m_prod->path()));
    return true;
}

bool ImportPlanner::readExisting(Steps& steps, QString* error)
{
    const ProductFields& f = *m_fields;
    m_existingIndex.reserve(m_total);
    // Starts at 1 to skip the header. File codes are trimmed, and empty ones are not indexed; such
    // rows are refused when planned.
    for (qsizetype r = 1; r < m_total; ++r) {
        const Csv::Record& rec = m_doc.records[static_cast<size_t>(r)];
        if (m_map[Code] < rec.cells.size()) {
            const QString code = rec.cells[m_map[Code]].trimmed();
            if (!code.isEmpty())
                m_existingIndex.insert(code, -1);
        }
    }
    int listRows = 0;
    int matched = 0;
    for (bool ok = m_prod->first(); ok && !m_prod->atEnd(); ok = m_prod->next()) {
        ++listRows;
        // List codes are compared as stored, without trimming, against the trimmed file codes.
        const auto it = m_existingIndex.find(m_prod->text(f.code));
        if (it == m_existingIndex.end())
            continue;
        ++matched;
        // Only the first list product with a code is read in full; later ones only raise the
        // count.
        if (*it < 0) {
            *it = static_cast<int>(m_existing.size());
            m_existing.push_back({readProduct(*m_prod, f), 0});
        }
        ++m_existing[static_cast<size_t>(*it)].count;
        if (listRows % 1000 == 0)
            steps.tick();
    }
    if (!m_prod->errorString().isEmpty())
        return failWith(error, m_prod->errorString());
    // List rows whose code the file lacks. With 100 list rows of which 80 carry file codes, this
    // is 20; two list products sharing a file code both count as matched.
    m_result.notInFile = listRows - matched;
    // The second half of the progress steps belongs to planRows.
    for (qsizetype i = 0; i < m_total; ++i)
        steps.tick(); // half the work is reading the list
    return true;
}

void ImportPlanner::readDefaults()
{
    Table& reg = *m_data.registry();
    m_method = m_data.calcMethod();
    // When TaxOption is 1, new products get a factor of 1. Otherwise the default percentage
    // becomes a factor, 15 giving 1.15.
    const bool regionalTax = reg.integer(field::TaxOption) == 1;
    m_defaults.taxFactor = regionalTax ? 1 : reg.number(field::DefaultTaxRate) / 100 + 1;
    m_defaults.weight = reg.number(field::DefaultWeight);
    m_defaults.qtyWeight = reg.number(field::DefaultQuantityWeight);
    m_defaults.retailShipping = static_cast<int>(reg.integer(field::DefaultRetailShipping));
    m_defaults.resellerShipping = static_cast<int>(reg.integer(field::DefaultResellerShipping));
    m_defaults.quantityType = static_cast<int>(reg.integer(field::DefaultQuantityType));
    // Rates are kept apart because ProductValues stores mark-up amounts; rowMarkUps converts them.
    m_defaultRetailRate = reg.number(field::DefaultRetailMarkup);
    m_defaultResellerRate = reg.number(field::DefaultResellerMarkup);
}

void ImportPlanner::planRows(Steps& steps)
{
    m_firstLine.reserve(m_total);
    // Starts at 1, since the first record is the header.
    for (qsizetype r = 1; r < m_total; ++r) {
        steps.tick();
        planRow(m_doc.records[static_cast<size_t>(r)]);
    }
}

void ImportPlanner::planRow(const Csv::Record& rec)
{
    // A row whose cells are all blank is neither counted nor refused.
    bool blank = true;
    for (const QString& c : rec.cells) {
        if (!c.trimmed().isEmpty()) {
            blank = false;
            break;
        }
    }
    if (blank)
        return;
    ++m_result.rows;
    RowReader row(rec, m_map, m_decimalComma, m_result.refusals);

    const QStringList& header = m_doc.records.front().cells;
    // Cells past the header's width are refused once, naming the first non-blank one.
    for (qsizetype i = header.size(); i < rec.cells.size(); ++i) {
        if (!rec.cells[i].trimmed().isEmpty()) {
            row.refuseCell(QStringLiteral("(cell %1)").arg(i + 1),
                           QStringLiteral("the row has more cells than the header"));
            break;
        }
    }
    // A row that ends before the header's last named column was cut off (a file broken off
    // after a closing quote): its missing cells must not read as empty values.
    qsizetype named = header.size();
    // Trailing untitled header cells are not required. With 30 header cells whose last two are
    // blank, named is 28, and a row of 27 cells is refused under cellTitle(27).
    while (named > 0 && header[named - 1].trimmed().isEmpty())
        --named;
    if (rec.cells.size() < named) {
        row.refuseCell(
            cellTitle(rec.cells.size()),
            QStringLiteral("the row has %1 cells where the header has %2").arg(rec.cells.size()).arg(header.size()));
    }
    // Tabs and line breaks are text; other control characters are not (a NUL would end a
    // stored text early, and a memo cannot hold 0x1A).
    for (qsizetype i = 0; i < rec.cells.size(); ++i) {
        // The break keeps this to one refusal per cell; carriage returns are allowed alongside
        // tabs and line feeds.
        for (QChar c : rec.cells[i]) {
            if (c.category() == QChar::Other_Control && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
                c != QLatin1Char('\r')) {
                row.refuseCell(cellTitle(i), QStringLiteral("the control character U+%1 cannot be imported")
                                                 .arg(c.unicode(), 4, 16, QLatin1Char('0')));
                break;
            }
        }
    }

    QString code;
    const Existing* old = rowCode(row, rec, &code);
    // Absent or empty cells keep the list product's values, or for a new product the defaults.
    // rowAmounts must run before rowMarkUps, whose conversion uses the row's new buy price and tax
    // factor.
    ProductValues v = old ? old->values : m_defaults;
    v.code = code;
    rowCategory(row, old, v);
    rowTexts(row, v);
    rowAmounts(row, v);
    rowMarkUps(row, old, v);
    row.shipping(RetailShipping, &v.retailShipping);
    row.shipping(ResellerShipping, &v.resellerShipping);
    row.quantityType(QuantityType, &v.quantityType);
    row.flag(DisplayBoth, &v.useBoth);
    row.flag(RetailSpecial, &v.retailSpecial);
    row.flag(ResellerSpecial, &v.resellerSpecial);
    rowOptionSets(row, v);
    // Only a row without any refusal becomes part of the plan.
    if (!row.refused())
        record(std::move(v), old);
}

QString ImportPlanner::cellTitle(qsizetype cell) const
{
    // A mapped column is named by its standard title. Any other is named by its header text or its
    // 1-based number, so an untitled index 31 gives "(cell 32)".
    for (int column = 0; column < ColumnCount; ++column) {
        if (m_map[column] == cell)
            return columnTitle(column);
    }
    const QStringList& header = m_doc.records.front().cells;
    const QString title = cell < header.size() ? header[cell].trimmed() : QString();
    return title.isEmpty() ? QStringLiteral("(cell %1)").arg(cell + 1) : shownText(title);
}

// The row's code, refused when missing, repeated in the file or ambiguous in the list; the
// product of the list with that code, if any.
const Existing* ImportPlanner::rowCode(RowReader& row, const Csv::Record& rec, QString* code)
{
    const Existing* old = nullptr;
    if (!row.given(Code)) {
        row.refuse(Code, QStringLiteral("the code is missing"));
    } else if (row.text(Code, kCodeWidth, code)) {
        // The second and later rows with a code are refused, citing the first line; the first row
        // is still planned. The line is recorded even when the ambiguity check below refuses the
        // row.
        const auto seen = m_firstLine.constFind(*code);
        if (seen != m_firstLine.cend()) {
            row.refuse(Code, QStringLiteral("the code %1 is also on line %2").arg(shownText(*code)).arg(*seen));
        } else {
            m_firstLine.insert(*code, rec.line);
            const int index = m_existingIndex.value(*code, -1);
            if (index >= 0)
                old = &m_existing[static_cast<size_t>(index)];
            // An ambiguous code is refused, but its product is still returned, so the rest of the
            // row is checked against it.
            if (old && old->count > 1)
                row.refuse(Code, QStringLiteral("the code %1 is used by %2 products of the list; which one to "
                                                "update is not clear")
                                     .arg(shownText(*code))
                                     .arg(old->count));
        }
    }
    return old;
}

// Category by name; a missing one is created.
void ImportPlanner::rowCategory(RowReader& row, const Existing* old, ProductValues& v)
{
    QString category;
    if (row.given(Category)) {
        if (row.text(Category, kCategoryWidth, &category)) {
            const auto it = m_categoryIds.constFind(category);
            // -1 marks a category already in the list. A new name gets catId 0 and its index in
            // newCategories.
            v.newCategory = -1;
            if (it != m_categoryIds.cend()) {
                v.catId = *it;
            } else {
                v.catId = 0;
                v.newCategory = static_cast<int>(m_newCategoryIndex.value(category, -1));
                if (v.newCategory < 0) {
                    v.newCategory = static_cast<int>(m_result.newCategories.size());
                    m_newCategoryIndex.insert(category, v.newCategory);
                    m_result.newCategories.append(category);
                }
            }
        }
    } else if (!old) {
        row.refuse(Category, QStringLiteral("a new product needs a category"));
    }
}

void ImportPlanner::rowTexts(RowReader& row, ProductValues& v)
{
    // Only present columns overwrite; a present but empty cell clears the text.
    if (row.present(ShortDescription))
        row.text(ShortDescription, kProductWidth, &v.product);
    if (row.present(DetailedDescription))
        row.text(DetailedDescription, 0, &v.description);
    if (row.present(UrlAddress))
        row.text(UrlAddress, kUrlWidth, &v.url);
    // A thumbnail containing either slash is refused, and only after it has passed the text check.
    if (row.present(Thumbnail) && row.text(Thumbnail, kThumbnailWidth, &v.thumbnail) &&
        (v.thumbnail.contains(QLatin1Char('/')) || v.thumbnail.contains(QLatin1Char('\\')))) {
        row.refuse(Thumbnail, QStringLiteral("a thumbnail is a bare file name, without a folder"));
    }
}

void ImportPlanner::rowAmounts(RowReader& row, ProductValues& v)
{
    double number = 0;
    if (row.number(BuyPrice, &number) && row.fits(BuyPrice, number))
        v.buyPrice = number;
    // The percentage becomes a stored factor, so 15 gives 1.15, and the width check applies to the
    // factor.
    if (row.number(TaxRate, &number) && row.fits(TaxRate, number / 100 + 1))
        v.taxFactor = number / 100 + 1;
    if (row.number(Weight, &number) && row.fits(Weight, number))
        v.weight = number;
    if (row.number(QtyWeight, &number) && row.fits(QtyWeight, number))
        v.qtyWeight = number;
}

// Mark-ups: the amount when given, else the percentage converted under the list's method as
// the price sheet does, else as they are (a new product: the default rates).
void ImportPlanner::rowMarkUps(RowReader& row, const Existing* old, ProductValues& v)
{
    PriceCalc::SheetInput sheet;
    sheet.buyPrice = v.buyPrice;
    sheet.taxRate = (v.taxFactor - 1) * 100;
    sheet.markUpRate = {m_defaultRetailRate, m_defaultResellerRate};
    // A new product converts from the default rates unless the row gives something; a list product
    // keeps its amounts unless the row gives a rate.
    bool convertRetail = !old;
    bool convertReseller = !old;
    double amount = 0;
    // For each side an amount takes precedence over a rate, and the rate cell is then not read.
    if (row.given(RetailMarkUp)) {
        convertRetail = false;
        if (row.number(RetailMarkUp, &amount) && row.fits(RetailMarkUp, amount))
            v.retailMarkUp = amount;
    } else if (row.given(RetailMarkUpRate)) {
        // An unparseable rate has already refused the row, so it also stops the conversion.
        convertRetail = row.number(RetailMarkUpRate, &sheet.markUpRate.retail);
    }
    if (row.given(ResellerMarkUp)) {
        convertReseller = false;
        if (row.number(ResellerMarkUp, &amount) && row.fits(ResellerMarkUp, amount))
            v.resellerMarkUp = amount;
    } else if (row.given(ResellerMarkUpRate)) {
        convertReseller = row.number(ResellerMarkUpRate, &sheet.markUpRate.reseller);
    }
    // A rate as the list's own export writes it (four decimals) that the product already has
    // leaves its amount alone: converting it back would only move the amount by the rounding.
    if (old && (convertRetail || convertReseller)) {
        const PriceCalc::ProductPrices current =
            PriceCalc::product(v.buyPrice, v.taxFactor, v.retailMarkUp, v.resellerMarkUp, m_method);
        auto sameRate = [](const std::optional<double>& rate, double given) {
            // Rates are compared at four decimals: 12.34567 and 12.3457 both round to 123457, so
            // the amount stays.
            return rate && std::llround(*rate * 1e4) == std::llround(given * 1e4);
        };
        if (convertRetail && sameRate(current.actualMarkUpRate.retail, sheet.markUpRate.retail))
            convertRetail = false;
        if (convertReseller && sameRate(current.actualMarkUpRate.reseller, sheet.markUpRate.reseller))
            convertReseller = false;
    }
    if (convertRetail || convertReseller) {
        // One sheet calculation serves both sides. A refusal for size names the rate column, since
        // the amount came from it.
        const PriceCalc::SheetPrices prices = PriceCalc::sheet(sheet, m_method);
        if (convertRetail && row.fits(RetailMarkUpRate, prices.markUpAmount.retail))
            v.retailMarkUp = prices.markUpAmount.retail;
        if (convertReseller && row.fits(ResellerMarkUpRate, prices.markUpAmount.reseller))
            v.resellerMarkUp = prices.markUpAmount.reseller;
    }
}

// Option sets by title; a missing one is created (without options, to be filled in the
// option-set editor).
void ImportPlanner::rowOptionSets(RowReader& row, ProductValues& v)
{
    for (int i = 0; i < 4; ++i) {
        // Each set takes two columns, the title and then its new-line flag. The flag is read even
        // when the title column is absent.
        const int column = OptionSet1 + 2 * i;
        row.flag(column + 1, &v.newLine[i]);
        if (!row.present(column))
            continue;
        QString title;
        if (!row.text(column, kTitleWidth, &title))
            continue;
        v.newOptionSet[i] = -1;
        // A present but empty title removes the set.
        if (title.isEmpty()) {
            v.optionId[i] = -1;
            continue;
        }
        const auto it = m_optionIds.constFind(title);
        if (it != m_optionIds.cend()) {
            v.optionId[i] = *it;
            continue;
        }
        // A title not yet in the list gets no id and an index into newOptionSets, shared by every
        // row naming it.
        v.optionId[i] = -1;
        v.newOptionSet[i] = m_newOptionIndex.value(title, -1);
        if (v.newOptionSet[i] < 0) {
            v.newOptionSet[i] = static_cast<int>(m_result.newOptionSets.size());
            m_newOptionIndex.insert(title, v.newOptionSet[i]);
            m_result.newOptionSets.append(title);
        }
    }
}

// A row without refusals: a product to add, to update, or one that stays as it is.
void ImportPlanner::record(ProductValues&& v, const Existing* old)
{
    if (!old) {
        ++m_result.added;
        // A new product always carries its description. An update carries it only when it differs,
        // and an identical product is merely counted.
        m_result.changes.push_back({true, true, std::move(v)});
    } else if (sameProduct(v, old->values)) {
        ++m_result.unchanged;
    } else {
        ++m_result.updated;
        const bool newDescription = v.description != old->values.description;
        m_result.changes.push_back({false, newDescription, std::move(v)});
    }
}

} // namespace

bool planImport(PriceListStore& data, const QByteArray& bytes, const Csv::ReadOptions& options, Progress* progress,
                ImportPlan* plan, QString* error)
{
    ImportPlan result;
    // fileName is set by planImportFile before this call. *plan is replaced only at the end, so
    // any failure leaves the caller's plan as it was.
    result.fileName = plan->fileName;
    Csv::Document doc;
    if (!Csv::read(bytes, options, &doc, error))
        return false;
    result.format = doc.format;
    if (doc.records.empty())
        return failWith(error, QStringLiteral("the file is empty"));
    std::array<int, ColumnCount> map;
    if (!matchHeader(doc.records.front(), &map, &result.ignoredColumns, error))
        return false;

    ImportPlanner planner(data, doc, map, result);
    if (!planner.readList(error))
        return false;
    // The total is twice the record count: half is ticked while reading the list, half while
    // checking the rows.
    Steps steps(
        progress,
        QStringLiteral("Checking %1").arg(plan->fileName.isEmpty() ? QStringLiteral("the file") : plan->fileName),
        2 * planner.total());
    if (!planner.readExisting(steps, error))
        return false;
    planner.readDefaults();
    planner.planRows(steps);
    // Names made for refused rows only are not created; the plan is not applied then anyway.
    *plan = std::move(result);
    return true;
}

bool planImportFile(PriceListStore& data, const QString& path, const Csv::ReadOptions& options, Progress* progress,
                    ImportPlan* plan, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("%1: cannot read the file: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failWith(error, QStringLiteral("%1: cannot read the file: %2").arg(path, file.errorString()));
    // A spreadsheet saved as "Unicode text" is UTF-16: every other byte of its header is zero. Its cells would
    // reach the columns as garbage, so the encoding is named instead.
    const QByteArray start = bytes.left(512);
    // A byte-order mark, or any zero byte in the first 512 bytes, marks UTF-16. It is called
    // big-endian for an FE FF mark or a zero first byte, since an ASCII character in UTF-16BE
    // starts with 00.
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF") || start.contains('\0'))
        return failWith(error, QStringLiteral("%1: the file is in UTF-16 (%2); save it as CSV in UTF-8 or "
                                              "Windows-1252 and import that")
                                   .arg(path, start.startsWith("\xFE\xFF") || (start.size() > 1 && start[0] == '\0')
                                                  ? QStringLiteral("big-endian Unicode text")
                                                  : QStringLiteral("Unicode text")));
    // Only the base name is kept, for the progress label and the summary.
    plan->fileName = QFileInfo(path).fileName();
    return planImport(data, bytes, options, progress, plan, error);
}

QStringList ImportPlan::summaryLines() const
{
    QStringList lines;
    lines << QStringLiteral("File: %1 (%2, %3), %4 product rows")
                 .arg(fileName.isEmpty() ? QStringLiteral("-") : fileName, Csv::delimiterName(format.delimiter),
                      Csv::encodingName(format.encoding))
                 .arg(rows);
    lines << QStringLiteral("To add: %1").arg(added);
    lines << QStringLiteral("To update: %1").arg(updated);
    lines << QStringLiteral("Left alone (the same in the file and the list): %1").arg(unchanged);
    lines << QStringLiteral("Not in the file (kept as they are): %1").arg(notInFile);
    // Gives ": a, b" after a count, or nothing when the list is empty.
    auto names = [](const QStringList& list) {
        return list.isEmpty() ? QString() : QStringLiteral(": ") + list.join(QStringLiteral(", "));
    };
    lines << QStringLiteral("Categories to create: %1%2").arg(newCategories.size()).arg(names(newCategories));
    lines << QStringLiteral("Option sets to create: %1%2").arg(newOptionSets.size()).arg(names(newOptionSets));
    if (!ignoredColumns.isEmpty())
        lines << QStringLiteral("Columns not imported: %1").arg(ignoredColumns.join(QStringLiteral(", ")));
    lines << QStringLiteral("Refused rows: %1").arg(refusedRows());
    return lines;
}

int ImportPlan::refusedRows() const
{
    // Lines are counted once each, so a row with three refusals adds one.
    QSet<int> lines;
    for (const Refusal& r : refusals)
        lines.insert(r.line);
    return static_cast<int>(lines.size());
}

QStringList ImportPlan::refusalLines() const
{
    QStringList lines;
    for (const Refusal& r : refusals)
        lines << QStringLiteral("line %1, %2: %3").arg(r.line).arg(r.column, r.reason);
    return lines;
}

} // namespace zt::ProductTransfer
