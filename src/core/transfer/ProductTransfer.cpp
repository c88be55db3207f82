/*
 * Exports the list's products to a delimited file and imports such a file in two stages. Export
 * reads the categories (all, or one by name), the option-set titles and the products, groups the
 * products under their category in the category table's order, and writes one row per product with
 * stored values, mark-up rates and computed prices. Import first builds an ImportPlan without
 * writing: it maps header titles to columns, reads only the list products whose codes the file
 * names, and turns each row into refusals or a change. applyImport then writes a plan without
 * refusals into the shown tables, after saving their files in a folder, and records each write in
 * a Journal so a failure can be undone.
 */
#include "core/transfer/ProductTransfer.h"

#include "core/base/CodePage.h"
#include "core/pricelist/PriceListStore.h"
#include "core/pricelist/PriceCalc.h"
#include "core/base/Progress.h"
#include "core/tables/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSet>

#include <cmath>
#include <memory>

namespace zt::ProductTransfer {
namespace {

using namespace ListSchema;

// Column titles in the order of the column constants, up to ColumnCount. Header matching uses them
// without regard to case or spacing; the columns isReadOnly reports are written on export but
// never read on import.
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

// Widths of the product table's text fields and of the names the file refers to.
constexpr int kCodeWidth = 25;
constexpr int kProductWidth = 80;
constexpr int kUrlWidth = 250;
constexpr int kThumbnailWidth = 30;
constexpr int kCategoryWidth = 40;
constexpr int kTitleWidth = 30;
// The stored amounts are N(19,8).
constexpr int kAmountWidth = 19;
constexpr int kAmountDecimals = 8;
// The stored value for no shipping class; 0 to 5 are classes A to F.
constexpr int kShipNone = 6;

// Progress in at most about a hundred steps, whatever the number of rows.
class Steps {
public:
    Steps(Progress* progress, const QString& caption, qint64 total) : m_progress(progress)
    {
        // Ticks are grouped: with 250 rows m_per is 2 and the progress gets 125 steps; below 200
        // rows each tick is a step, and a total of 0 starts it with 0 steps.
        m_per = std::max<qint64>(1, total / 100);
        if (m_progress)
            m_progress->start(caption, static_cast<int>((total + m_per - 1) / m_per));
    }
    ~Steps()
    {
        if (m_progress)
            m_progress->finish();
    }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;
    void tick()
    {
        // Only every m_per-th tick reaches the progress object.
        if (m_progress && ++m_count % m_per == 0)
            m_progress->step();
    }

private:
    Progress* m_progress;
    qint64 m_per = 1;
    qint64 m_count = 0;
};

bool failWith(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// A number in plain notation with at most `decimals` decimals, trailing zeros dropped.
QString plain(double value, int decimals)
{
    // For example, 12.5 with eight decimals prints as 12.50000000 and ends as 12.5, 3 ends as 3,
    // and a tiny negative that prints as -0.00000000 ends as 0.
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString money(const QVariant& value)
{
    // An invalid value gives an empty cell rather than 0.00.
    return value.isValid() ? QString::number(value.toDouble(), 'f', 2) : QString();
}
QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString shipText(qint64 value)
{
    // 0 to 5 print as A to F, 6 as none, and any other value as its number.
    if (value >= 0 && value < kShipNone)
        return QString(QChar(u'A' + static_cast<char16_t>(value)));
    if (value == kShipNone)
        return QStringLiteral("none");
    return QString::number(value);
}

QString qtyTypeText(qint64 value)
{
    const QString name = PriceCalc::qtyTypeName(static_cast<int>(value));
    // A type without a name is exported as its number.
    return name.isEmpty() ? QString::number(value) : name;
}

std::unique_ptr<Table> openReadOnly(PriceListStore& data, int column, QString* error)
{
    auto table = Table::open(data.listPath(fileName(ListNameSet, column)), error, Table::Access::ReadOnly);
    return table;
}

// Field indexes of the product table.
struct ProductFields {
    int code, product, catId, buy, tax, retail, reseller, url, nSpec, rSpec, nShip, rShip, thumbnail, useBoth, weight,
        qtyWeight, dispType, desc;
    std::array<int, 4> opt, nl;

    explicit ProductFields(const Table& t)
    {
        code = t.fieldIndex(u"CODE");
        product = t.fieldIndex(u"PRODUCT");
        catId = t.fieldIndex(u"CATID");
        buy = t.fieldIndex(u"BUYPRICE");
        tax = t.fieldIndex(u"TAXRATE");
        retail = t.fieldIndex(u"NORMALMU");
        reseller = t.fieldIndex(u"RESELLERMU");
        url = t.fieldIndex(u"URLADDRESS");
        nSpec = t.fieldIndex(u"NSPEC");
        rSpec = t.fieldIndex(u"RSPEC");
        nShip = t.fieldIndex(u"NSHIP");
        rShip = t.fieldIndex(u"RSHIP");
        thumbnail = t.fieldIndex(u"THUMBNAIL");
        useBoth = t.fieldIndex(u"USEBOTH");
        weight = t.fieldIndex(u"WEIGHT");
        qtyWeight = t.fieldIndex(u"QTYWEIGHT");
        dispType = t.fieldIndex(u"DISPTYPE");
        desc = t.fieldIndex(u"PDESC");
        for (int i = 0; i < 4; ++i) {
            opt[i] = t.fieldIndex(QStringLiteral("OPTID%1").arg(i + 1));
            nl[i] = t.fieldIndex(QStringLiteral("NL%1").arg(i + 1));
        }
    }
    bool complete() const
    {
        for (int f : {code, product, catId, buy, tax, retail, reseller, url, nSpec, rSpec, nShip, rShip, thumbnail,
                      useBoth, weight, qtyWeight, dispType, desc}) {
            if (f < 0)
                return false;
        }
        for (int i = 0; i < 4; ++i) {
            if (opt[i] < 0 || nl[i] < 0)
                return false;
        }
        return true;
    }
};

ProductValues readProduct(const Table& t, const ProductFields& f)
{
    ProductValues v;
    v.code = t.text(f.code);
    v.product = t.text(f.product);
    v.description = t.text(f.desc);
    v.url = t.text(f.url);
    v.thumbnail = t.text(f.thumbnail);
    v.catId = t.integer(f.catId);
    v.buyPrice = t.number(f.buy);
    v.taxFactor = t.number(f.tax);
    v.retailMarkUp = t.number(f.retail);
    v.resellerMarkUp = t.number(f.reseller);
    v.weight = t.number(f.weight);
    v.qtyWeight = t.number(f.qtyWeight);
    v.retailShipping = static_cast<int>(t.integer(f.nShip));
    v.resellerShipping = static_cast<int>(t.integer(f.rShip));
    v.quantityType = static_cast<int>(t.integer(f.dispType));
    v.useBoth = t.logical(f.useBoth);
    v.retailSpecial = t.logical(f.nSpec);
    v.resellerSpecial = t.logical(f.rSpec);
    for (int i = 0; i < 4; ++i) {
        v.optionId[i] = t.integer(f.opt[i]);
        v.newLine[i] = t.logical(f.nl[i]);
    }
    return v;
}

// The same from the stored fields' values, as value() gives them.
ProductValues fromValues(const QList<QVariant>& values, const ProductFields& f)
{
    auto at = [&values](int field) { return values[field]; };
    ProductValues v;
    v.code = at(f.code).toString();
    v.product = at(f.product).toString();
    v.description = at(f.desc).toString();
    v.url = at(f.url).toString();
    v.thumbnail = at(f.thumbnail).toString();
    v.catId = at(f.catId).toLongLong();
    v.buyPrice = at(f.buy).toDouble();
    v.taxFactor = at(f.tax).toDouble();
    v.retailMarkUp = at(f.retail).toDouble();
    v.resellerMarkUp = at(f.reseller).toDouble();
    v.weight = at(f.weight).toDouble();
    v.qtyWeight = at(f.qtyWeight).toDouble();
    v.retailShipping = at(f.nShip).toInt();
    v.resellerShipping = at(f.rShip).toInt();
    v.quantityType = at(f.dispType).toInt();
    v.useBoth = at(f.useBoth).toBool();
    v.retailSpecial = at(f.nSpec).toBool();
    v.resellerSpecial = at(f.rSpec).toBool();
    for (int i = 0; i < 4; ++i) {
        v.optionId[i] = at(f.opt[i]).toLongLong();
        v.newLine[i] = at(f.nl[i]).toBool();
    }
    return v;
}

// Equal as stored: amounts keep eight decimals.
bool sameAmount(double a, double b)
{
    return std::llround(a * 1e8) == std::llround(b * 1e8);
}

bool sameProduct(const ProductValues& a, const ProductValues& b)
{
    if (a.code != b.code || a.product != b.product || a.description != b.description || a.url != b.url ||
        a.thumbnail != b.thumbnail || a.catId != b.catId || a.newCategory != b.newCategory ||
        !sameAmount(a.buyPrice, b.buyPrice) || !sameAmount(a.taxFactor, b.taxFactor) ||
        !sameAmount(a.retailMarkUp, b.retailMarkUp) || !sameAmount(a.resellerMarkUp, b.resellerMarkUp) ||
        !sameAmount(a.weight, b.weight) || !sameAmount(a.qtyWeight, b.qtyWeight) ||
        a.retailShipping != b.retailShipping || a.resellerShipping != b.resellerShipping ||
        a.quantityType != b.quantityType || a.useBoth != b.useBoth || a.retailSpecial != b.retailSpecial ||
        a.resellerSpecial != b.resellerSpecial)
        return false;
    return a.optionId == b.optionId && a.newOptionSet == b.newOptionSet && a.newLine == b.newLine;
}

QString normalTitle(const QString& title)
{
    // Titles match regardless of case and runs of white space: "  Buy   price " becomes "buy
    // price".
    return title.simplified().toLower();
}

} // namespace

QString columnTitle(int column)
{
    // An out-of-range column has an empty title.
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kTitles[column]) : QString();
}

bool isReadOnly(int column)
{
    return column >= RetailTaxAmount && column < ColumnCount;
}

QString safeCopyFolderName()
{
    return QStringLiteral("Before Import");
}

// ---------------------------------------------------------------- export

bool exportProducts(PriceListStore& data, const ExportOptions& options, Progress* progress, QByteArray* out, int* count,
                    QString* error)
{
    QString message;
    // The tables open one after another, each only when the one before it opened, so message holds
    // the first failure.
    auto cats = openReadOnly(data, CatPics, &message);
    auto opts = cats ? openReadOnly(data, SelOpts, &message) : nullptr;
    auto prod = opts ? openReadOnly(data, PriceLst, &message) : nullptr;
    if (!prod)
        return failWith(error, message);
    data.addProductFields(*prod);

    // Categories in the list's order; a key that occurs twice is written once.
    std::vector<std::pair<qint64, QString>> categories;
    QSet<qint64> seenKeys;
    // With options.category set, only categories of that exact name are kept; a name held under
    // several keys keeps each key, and a key met twice keeps its first name.
    for (bool ok = cats->first(); ok && !cats->atEnd(); ok = cats->next()) {
        const QString name = cats->text(u"CATEGORY");
        const qint64 key = cats->integer(u"CATID");
        if (!options.category.isEmpty() && name != options.category)
            continue;
        if (!seenKeys.contains(key)) {
            seenKeys.insert(key);
            categories.emplace_back(key, name);
        }
    }
    if (!cats->errorString().isEmpty())
        return failWith(error, cats->errorString());
    // A named category that matches nothing fails the export, so it does not produce a file with
    // only a header.
    if (!options.category.isEmpty() && categories.empty())
        return failWith(error, QStringLiteral("the list has no category named \"%1\"").arg(options.category));

    // An option-set key held by several rows keeps the first row's title.
    QHash<qint64, QString> titles;
    for (bool ok = opts->first(); ok && !opts->atEnd(); ok = opts->next()) {
        const qint64 key = opts->integer(u"OPTID");
        if (!titles.contains(key))
            titles.insert(key, opts->text(u"DISPTITLE"));
    }
    if (!opts->errorString().isEmpty())
        return failWith(error, opts->errorString());

    const ProductFields f(*prod);
    if (!f.complete())
        return failWith(error, QStringLiteral("%1: the product table lacks fields of this version").arg(prod->path()));
    // The derived fields are not part of the completeness check; the lines below empty the mark-up
    // rate cells when value() of a rate field is invalid.
    const int derived[] = {prod->fieldIndex(u"ActualNMarkUpRate"), prod->fieldIndex(u"ActualRMarkUpRate"),
                           prod->fieldIndex(u"NTaxAmount"),        prod->fieldIndex(u"RTaxAmount"),
                           prod->fieldIndex(u"NPriceEx"),          prod->fieldIndex(u"RPriceEx"),
                           prod->fieldIndex(u"NPriceInc"),         prod->fieldIndex(u"RPriceInc")};

    // The products of each category, in file order (the catalogue's CATID order keeps ties
    // in file order, so this is the order the window shows).
    QHash<qint64, std::vector<QStringList>> byCategory;
    QHash<qint64, QString> names;
    for (const auto& [key, name] : categories) {
        byCategory.insert(key, {});
        names.insert(key, name);
    }
    {
        // Each product is read once; a product whose category was not selected, or is not in the
        // category table, is skipped.
        Steps steps(progress, QStringLiteral("Reading products"), prod->rowCount());
        for (bool ok = prod->first(); ok && !prod->atEnd(); ok = prod->next()) {
            steps.tick();
            const qint64 catId = prod->integer(f.catId);
            const auto bucket = byCategory.find(catId);
            if (bucket == byCategory.end())
                continue; // another category, or none the catalogue shows
            const ProductValues v = readProduct(*prod, f);
            QStringList cells;
            cells.reserve(ColumnCount);
            // Tax is stored as a factor and exported as a percentage with six decimals: a factor
            // of 1.1 gives 10.000000000000009, which prints as 10.
            cells << names.value(catId) << v.code << v.product << v.description << plain(v.buyPrice, kAmountDecimals)
                  << plain((v.taxFactor - 1) * 100, kAmountDecimals - 2) << plain(v.retailMarkUp, kAmountDecimals)
                  << plain(prod->value(derived[0]).toDouble(), 4) << plain(v.resellerMarkUp, kAmountDecimals)
                  << plain(prod->value(derived[1]).toDouble(), 4) << plain(v.weight, kAmountDecimals)
                  << plain(v.qtyWeight, kAmountDecimals) << shipText(v.retailShipping) << shipText(v.resellerShipping)
                  << qtyTypeText(v.quantityType) << v.thumbnail << yesNo(v.useBoth) << v.url << yesNo(v.retailSpecial)
                  << yesNo(v.resellerSpecial);
            // Each option set is exported as its title, with an empty cell for -1 or an unknown
            // key, followed by its new-line flag as Yes or No.
            for (int i = 0; i < 4; ++i)
                cells << titles.value(v.optionId[i]) << yesNo(v.newLine[i]);
            // derived[2] to derived[7] are the tax amounts and the prices, written with two
            // decimals.
            for (int i = 2; i < 8; ++i)
                cells << money(prod->value(derived[i]));
            // plain() turned an invalid rate into 0; the cell is emptied so the file does not give
            // a 0% mark-up for it.
            if (!prod->value(derived[0]).isValid())
                cells[RetailMarkUpRate].clear();
            if (!prod->value(derived[1]).isValid())
                cells[ResellerMarkUpRate].clear();
            bucket->push_back(std::move(cells));
        }
        if (!prod->errorString().isEmpty())
            return failWith(error, prod->errorString());
    }

    Csv::Writer writer(options.format);
    QStringList header;
    for (int c = 0; c < ColumnCount; ++c)
        header << columnTitle(c);
    // The header holds only the fixed titles, so its error is not asked for.
    writer.addRecord(header, nullptr);
    int written = 0;
    // Rows follow the selected categories in the category table's order, and products within a
    // category in table order.
    for (const auto& [key, name] : categories) {
        for (const QStringList& cells : byCategory.value(key)) {
            QString cellError;
            if (!writer.addRecord(cells, &cellError)) {
                // Name the column rather than its number.
                const int cell = cellError.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(' '), 1).toInt();
                return failWith(error,
                                QStringLiteral("product %1, column \"%2\": %3 in %4")
                                    .arg(cells[Code], columnTitle(cell - 1), cellError.section(QLatin1String(": "), 1),
                                         Csv::encodingName(options.format.encoding)));
            }
            ++written;
        }
    }
    // count is set only when the whole file has been built.
    if (count)
        *count = written;
    *out = writer.bytes();
    return true;
}

bool exportProductsToFile(PriceListStore& data, const QString& path, const ExportOptions& options, Progress* progress,
                          int* count, QString* error)
{
    QByteArray bytes;
    if (!exportProducts(data, options, progress, &bytes, count, error))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return failWith(error, QStringLiteral("%1: cannot write the file: %2").arg(path, file.errorString()));
    return true;
}

// ---------------------------------------------------------------- import plan

namespace {

// Reading a cell into a value of the product, noting what is wrong with it.
class RowReader {
public:
    // Holds references to the record, the column map and the plan's refusal list, so it must not
    // outlive them; every refusal it makes is appended to that shared list.
    RowReader(const Csv::Record& record, const std::array<int, ColumnCount>& map, bool decimalComma,
              std::vector<Refusal>& refusals)
        : m_record(record), m_map(map), m_decimalComma(decimalComma), m_refusals(refusals)
    {
    }

    // map[column] is the index of the file cell for a known column, or -1 when the header lacks
    // that column.
    bool present(int column) const { return m_map[column] >= 0; }
    // The cell's text; empty when the column is absent or the row is short.
    QString raw(int column) const
    {
        const int i = m_map[column];
        // A short row reads as empty, the same as an empty cell.
        return i >= 0 && i < m_record.cells.size() ? m_record.cells[i] : QString();
    }
    QString cell(int column) const { return raw(column).trimmed(); }
    // present() asks whether the header has the column; given() asks whether this row's cell holds
    // text after trimming.
    bool given(int column) const { return !cell(column).isEmpty(); }
    bool refused() const { return m_refused; }

    // Records the line where the row starts together with the column's title; one row may collect
    // several refusals, each on its own line of the report.
    void refuse(int column, const QString& reason)
    {
        m_refusals.push_back({m_record.line, columnTitle(column), reason});
        m_refused = true;
    }

    // Text that the table can hold: within the width (0: a memo) and in its code page.
    bool text(int column, int width, QString* out)
    {
        // The detailed description keeps leading and trailing spaces; every other text is trimmed.
        const QString value = column == DetailedDescription ? raw(column) : cell(column);
        bool ascii = true;
        // Pure ASCII skips the code-page check; otherwise checkText gives the reason a character
        // cannot be stored, or an empty string when all of them can.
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
        // Width counts QString characters: a 26-character code is refused at width 25. A width of
        // 0, used for the memo, sets no limit.
        if (width > 0 && value.size() > width) {
            refuse(column, QStringLiteral("%1 characters are too long; at most %2 fit").arg(value.size()).arg(width));
            return false;
        }
        *out = value;
        return true;
    }

    // A number, when given; a decimal comma is taken in semicolon files; a percentage may
    // end in "%".
    bool number(int column, double* out)
    {
        // An empty cell returns false without a refusal, so the caller keeps its current value.
        QString value = cell(column);
        if (value.isEmpty())
            return false;
        QString digits = value;
        // A percent sign may end only a tax or mark-up rate: "15 %" reads as 15.
        if (column == TaxRate || column == RetailMarkUpRate || column == ResellerMarkUpRate) {
            if (digits.endsWith(QLatin1Char('%')))
                digits = digits.chopped(1).trimmed();
        }
        // In semicolon files "12,5" becomes 12.5. A cell with a dot or with two commas is left to
        // the parser, which refuses "1,234.5" because group separators are rejected.
        if (m_decimalComma && !digits.contains(QLatin1Char('.')) && digits.count(QLatin1Char(',')) == 1)
            digits.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        // The C locale takes a dot as the decimal sign whatever the system locale is; it is built
        // once and reused.
        static const QLocale c = [] {
            QLocale l = QLocale::c();
            l.setNumberOptions(QLocale::RejectGroupSeparator);
            return l;
        }();
        const double v = c.toDouble(digits, &ok);
        // Infinities and NaN are refused, as well as text that does not parse.
        if (!ok || !std::isfinite(v)) {
            refuse(column, QStringLiteral("\"%1\" is not a number").arg(value));
            return false;
        }
        *out = v;
        return true;
    }

    // A Yes/No cell, when given.
    bool flag(int column, bool* out)
    {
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
        // Matched in any case: yes, y, true, 1 and x mean true; no, n, false and 0 mean false.
        // Anything else is refused.
        if (isOneOf({QLatin1String("yes"), QLatin1String("y"), QLatin1String("true"), QLatin1String("1"),
                     QLatin1String("x")})) {
            *out = true;
            return true;
        }
        if (isOneOf({QLatin1String("no"), QLatin1String("n"), QLatin1String("false"), QLatin1String("0")})) {
            *out = false;
            return true;
        }
        refuse(column, QStringLiteral("\"%1\" is not Yes or No").arg(cell(column)));
        return false;
    }

    // A shipping class: A to F, or none; 0 to 6 as stored.
    bool shipping(int column, int* out)
    {
        const QString value = cell(column);
        if (value.isEmpty())
            return false;
        // A single letter a to f, in any case, maps to 0 to 5: "c" gives 2.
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
        // The stored numbers 0 to 6 are accepted too.
        bool ok = false;
        const int n = value.toInt(&ok);
        if (ok && n >= 0 && n <= kShipNone) {
            *out = n;
            return true;
        }
        refuse(column, QStringLiteral("\"%1\" is not a shipping class: A to F or none").arg(value));
        return false;
    }

    // A quantity type by name ("Check Box", "1 Digit Quantity", ...) or number 0 to 6.
    bool quantityType(int column, int* out)
    {
        const QString value = cell(column);
        if (value.isEmpty())
            return false;
        // The names of types 0 to 6 are fetched once and kept for the rest of the process.
        static const QStringList names = [] {
            QStringList list;
            for (int i = 0; i <= 6; ++i)
                list << PriceCalc::qtyTypeName(i);
            return list;
        }();
        for (int i = 0; i <= 6; ++i) {
            // Besides an exact match in any case, a value that differs from a name only in spacing
            // matches after both are simplified and lowercased.
            if (value.compare(names[i], Qt::CaseInsensitive) == 0 ||
                (value.size() != names[i].size() && normalTitle(value) == normalTitle(names[i]))) {
                *out = i;
                return true;
            }
        }
        bool ok = false;
        const int n = value.toInt(&ok);
        if (ok && n >= 0 && n <= 6) {
            *out = n;
            return true;
        }
        refuse(column, QStringLiteral("\"%1\" is not a quantity type: Check Box or 1 to 6 Digit Quantity").arg(value));
        return false;
    }

    // An amount must fit the stored width.
    bool fits(int column, double value)
    {
        // The amount must print in at most 19 characters with eight decimals: 9999999999.5 takes
        // 19 and fits, 12345678901 takes 20 and is refused; a minus sign takes one of the 19.
        if (QByteArray::number(value, 'f', kAmountDecimals).size() <= kAmountWidth)
            return true;
        refuse(column, QStringLiteral("%1 is too large to store").arg(plain(value, kAmountDecimals)));
        return false;
    }

private:
    const Csv::Record& m_record;
    const std::array<int, ColumnCount>& m_map;
    bool m_decimalComma;
    std::vector<Refusal>& m_refusals;
    bool m_refused = false;
};

// A list product whose code the file names; count is how many list rows hold that code.
struct Existing {
    ProductValues values;
    int count = 0;
};

} // namespace

// The plan is built in a local and moved into *plan only on success, so a failure leaves *plan as
// it was; plan->fileName is read as input for the result and the progress caption.
bool planImport(PriceListStore& data, const QByteArray& bytes, const Csv::ReadOptions& options, Progress* progress,
                ImportPlan* plan, QString* error)
{
    ImportPlan result;
    result.fileName = plan->fileName;
    Csv::Document doc;
    // Csv::read sets *error when the file cannot be used; the first record is taken as the header.
    if (!Csv::read(bytes, options, &doc, error))
        return false;
    result.format = doc.format;
    if (doc.records.empty())
        return failWith(error, QStringLiteral("the file is empty"));

    // The header: known titles in any order, without regard to case and spacing.
    std::array<int, ColumnCount> map;
    map.fill(-1);
    QHash<QString, int> known;
    for (int c = 0; c < ColumnCount; ++c)
        known.insert(normalTitle(columnTitle(c)), c);
    const QStringList& header = doc.records.front().cells;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString title = header[i].trimmed();
        if (title.isEmpty())
            continue;
        const auto it = known.constFind(normalTitle(title));
        if (it == known.cend()) {
            result.ignoredColumns.append(title);
            continue;
        }
        // A title that occurs twice fails the whole file, since a row would not say which of its
        // cells to use.
        if (map[*it] >= 0)
            return failWith(error, QStringLiteral("line %1: the column \"%2\" occurs twice")
                                       .arg(doc.records.front().line)
                                       .arg(columnTitle(*it)));
        map[*it] = static_cast<int>(i);
    }
    // The message lists the header's cells as they are, so the user can see how their titles were
    // read.
    if (map[Code] < 0)
        return failWith(error, QStringLiteral("line %1: the header has no \"%2\" column; the columns are: %3")
                                   .arg(doc.records.front().line)
                                   .arg(columnTitle(Code), header.join(QStringLiteral(", "))));

    // The list as it is: categories by name, option sets by title, products by code.
    QString message;
    auto cats = openReadOnly(data, CatPics, &message);
    auto opts = cats ? openReadOnly(data, SelOpts, &message) : nullptr;
    auto prod = opts ? openReadOnly(data, PriceLst, &message) : nullptr;
    if (!prod)
        return failWith(error, message);
    // A category name that occurs twice keeps its first key; the lookups below are by exact,
    // case-sensitive name.
    QHash<QString, qint64> categoryIds;
    for (bool ok = cats->first(); ok && !cats->atEnd(); ok = cats->next()) {
        const QString name = cats->text(u"CATEGORY");
        if (!categoryIds.contains(name))
            categoryIds.insert(name, cats->integer(u"CATID"));
    }
    QHash<QString, qint64> optionIds;
    for (bool ok = opts->first(); ok && !opts->atEnd(); ok = opts->next()) {
        const QString title = opts->text(u"DISPTITLE");
        if (!optionIds.contains(title))
            optionIds.insert(title, opts->integer(u"OPTID"));
    }
    if (!cats->errorString().isEmpty() || !opts->errorString().isEmpty())
        return failWith(error, cats->errorString().isEmpty() ? opts->errorString() : cats->errorString());

    const ProductFields f(*prod);
    if (!f.complete())
        return failWith(error, QStringLiteral("%1: the product table lacks fields of this version").arg(prod->path()));

    const qsizetype total = static_cast<qsizetype>(doc.records.size());
    // The total is twice the record count: half for reading the list, half for checking the rows.
    Steps steps(
        progress,
        QStringLiteral("Checking %1").arg(plan->fileName.isEmpty() ? QStringLiteral("the file") : plan->fileName),
        2 * total);

    // The file's codes, each with its slot in `existing` once the list has been read.
    QHash<QString, int> existingIndex;
    existingIndex.reserve(total);
    // Only codes are taken in this pass, so readProduct runs for the list rows the file names
    // rather than for the whole list.
    for (qsizetype r = 1; r < total; ++r) {
        const Csv::Record& rec = doc.records[static_cast<size_t>(r)];
        if (map[Code] < rec.cells.size()) {
            const QString code = rec.cells[map[Code]].trimmed();
            if (!code.isEmpty())
                existingIndex.insert(code, -1);
        }
    }
    std::vector<Existing> existing;
    int listRows = 0;
    int matched = 0;
    // count rises for each list row holding a file's code; a count above 1 makes that code
    // ambiguous below.
    for (bool ok = prod->first(); ok && !prod->atEnd(); ok = prod->next()) {
        ++listRows;
        const auto it = existingIndex.find(prod->text(f.code));
        if (it == existingIndex.end())
            continue;
        ++matched;
        if (*it < 0) {
            *it = static_cast<int>(existing.size());
            existing.push_back({readProduct(*prod, f), 0});
        }
        ++existing[static_cast<size_t>(*it)].count;
        if (listRows % 1000 == 0)
            steps.tick();
    }
    if (!prod->errorString().isEmpty())
        return failWith(error, prod->errorString());
    // A list row whose code the file names counts as matched even when that file row is refused
    // later.
    result.notInFile = listRows - matched;
    for (qsizetype i = 0; i < total; ++i)
        steps.tick(); // half the work is reading the list

    // The list's defaults for new products, as the product editor gives them.
    Table& reg = *data.registry();
    const int method = data.calcMethod();
    // With regional tax (TAXOPTION 1) new products get a factor of 1; otherwise a DEFTAX of 10
    // gives 1.1.
    const bool regionalTax = reg.integer(u"TAXOPTION") == 1;
    ProductValues defaults;
    defaults.taxFactor = regionalTax ? 1 : reg.number(u"DEFTAX") / 100 + 1;
    defaults.weight = reg.number(u"DEFWEIGHT");
    defaults.qtyWeight = reg.number(u"DEFQWEIGHT");
    defaults.retailShipping = static_cast<int>(reg.integer(u"DEFNSHIP"));
    defaults.resellerShipping = static_cast<int>(reg.integer(u"DEFRSHIP"));
    defaults.quantityType = static_cast<int>(reg.integer(u"DEFQTYPE"));
    const double defaultRetailRate = reg.number(u"DEFNMUP");
    const double defaultResellerRate = reg.number(u"DEFRMUP");

    // A decimal comma is taken only in semicolon files, where a comma cannot be the delimiter.
    const bool decimalComma = doc.format.delimiter == QLatin1Char(';');
    QHash<QString, int> firstLine;
    firstLine.reserve(total);
    QHash<QString, int> newCategoryIndex;
    QHash<QString, int> newOptionIndex;
    for (qsizetype r = 1; r < total; ++r) {
        steps.tick();
        const Csv::Record& rec = doc.records[static_cast<size_t>(r)];
        // A row whose cells are all blank is skipped and not counted in rows.
        bool blank = true;
        for (const QString& c : rec.cells) {
            if (!c.trimmed().isEmpty()) {
                blank = false;
                break;
            }
        }
        if (blank)
            continue;
        ++result.rows;
        RowReader row(rec, map, decimalComma, result.refusals);

        // Non-empty cells past the header are refused straight into the plan's list rather than
        // through row.refuse, so the row itself still plans its change; that refusal alone stops
        // applyImport.
        for (qsizetype i = header.size(); i < rec.cells.size(); ++i) {
            if (!rec.cells[i].trimmed().isEmpty()) {
                result.refusals.push_back({rec.line, QStringLiteral("(cell %1)").arg(i + 1),
                                           QStringLiteral("the row has more cells than the header")});
                break;
            }
        }

        QString code;
        const Existing* old = nullptr;
        // The code is checked first: missing, too long or not storable, repeated in the file (the
        // later line is refused and names the first), or held by more than one list product.
        if (!row.given(Code)) {
            row.refuse(Code, QStringLiteral("the code is missing"));
        } else if (row.text(Code, kCodeWidth, &code)) {
            const auto seen = firstLine.constFind(code);
            if (seen != firstLine.cend()) {
                row.refuse(Code, QStringLiteral("the code %1 is also on line %2").arg(code).arg(*seen));
            } else {
                // The first line is noted before the ambiguity check, so a repeat of an ambiguous
                // code is also refused as a repeat.
                firstLine.insert(code, rec.line);
                const int index = existingIndex.value(code, -1);
                if (index >= 0)
                    old = &existing[static_cast<size_t>(index)];
                if (old && old->count > 1)
                    row.refuse(Code, QStringLiteral("the code %1 is used by %2 products of the list; which one to "
                                                    "update is not clear")
                                         .arg(code)
                                         .arg(old->count));
            }
        }

        // An update starts from the stored values and a new product from the list's defaults; only
        // the cells the file gives replace them.
        ProductValues v = old ? old->values : defaults;
        v.code = code;

        // Category by name; a missing one is created.
        QString category;
        if (row.given(Category)) {
            if (row.text(Category, kCategoryWidth, &category)) {
                const auto it = categoryIds.constFind(category);
                // A name not in the list gets catId 0 and an index into newCategories; rows naming
                // the same new category share one index, so it is created once.
                v.newCategory = -1;
                if (it != categoryIds.cend()) {
                    v.catId = *it;
                } else {
                    v.catId = 0;
                    v.newCategory = static_cast<int>(newCategoryIndex.value(category, -1));
                    if (v.newCategory < 0) {
                        v.newCategory = static_cast<int>(result.newCategories.size());
                        newCategoryIndex.insert(category, v.newCategory);
                        result.newCategories.append(category);
                    }
                }
            }
        } else if (!old) {
            // An existing product without a category cell keeps its category.
            row.refuse(Category, QStringLiteral("a new product needs a category"));
        }

        // A text column that the header has but this row leaves empty clears the stored text; a
        // column the header lacks leaves it as it is.
        if (row.present(ShortDescription))
            row.text(ShortDescription, kProductWidth, &v.product);
        if (row.present(DetailedDescription))
            row.text(DetailedDescription, 0, &v.description);
        if (row.present(UrlAddress))
            row.text(UrlAddress, kUrlWidth, &v.url);
        // The folder check runs only on a thumbnail that passed the text checks.
        if (row.present(Thumbnail) && row.text(Thumbnail, kThumbnailWidth, &v.thumbnail) &&
            (v.thumbnail.contains(QLatin1Char('/')) || v.thumbnail.contains(QLatin1Char('\\')))) {
            row.refuse(Thumbnail, QStringLiteral("a thumbnail is a bare file name, without a folder"));
        }

        // Empty number cells keep the current value; a value that does not fit is refused and not
        // taken.
        double number = 0;
        if (row.number(BuyPrice, &number) && row.fits(BuyPrice, number))
            v.buyPrice = number;
        // The file gives tax as a percentage and the store holds a factor: 8 gives 1.08, and it is
        // the factor that must fit.
        if (row.number(TaxRate, &number) && row.fits(TaxRate, number / 100 + 1))
            v.taxFactor = number / 100 + 1;
        if (row.number(Weight, &number) && row.fits(Weight, number))
            v.weight = number;
        if (row.number(QtyWeight, &number) && row.fits(QtyWeight, number))
            v.qtyWeight = number;

        // Mark-ups: the amount when given, else the percentage converted under the list's
        // method as the price sheet does, else as they are (a new product: the default rates).
        PriceCalc::SheetInput sheet;
        sheet.buyPrice = v.buyPrice;
        sheet.taxRate = (v.taxFactor - 1) * 100;
        sheet.nMUpRate = defaultRetailRate;
        sheet.rMUpRate = defaultResellerRate;
        // A new product converts the default rates unless the row gives an amount; an existing one
        // keeps its mark-ups unless the row gives a rate. A rate that fails to parse turns the
        // conversion off for that side.
        bool convertRetail = !old;
        bool convertReseller = !old;
        double amount = 0;
        if (row.given(RetailMarkUp)) {
            convertRetail = false;
            if (row.number(RetailMarkUp, &amount) && row.fits(RetailMarkUp, amount))
                v.retailMarkUp = amount;
        } else if (row.given(RetailMarkUpRate)) {
            convertRetail = row.number(RetailMarkUpRate, &sheet.nMUpRate);
        }
        if (row.given(ResellerMarkUp)) {
            convertReseller = false;
            if (row.number(ResellerMarkUp, &amount) && row.fits(ResellerMarkUp, amount))
                v.resellerMarkUp = amount;
        } else if (row.given(ResellerMarkUpRate)) {
            convertReseller = row.number(ResellerMarkUpRate, &sheet.rMUpRate);
        }
        // The sheet uses this row's buy price and tax, so a conversion follows those values even
        // when they came from the file.
        if (convertRetail || convertReseller) {
            const PriceCalc::SheetPrices prices = PriceCalc::sheet(sheet, method);
            // A converted amount that does not fit is refused under the rate column, the cell the
            // user gave.
            if (convertRetail && row.fits(RetailMarkUpRate, prices.calcNMUpAmount))
                v.retailMarkUp = prices.calcNMUpAmount;
            if (convertReseller && row.fits(ResellerMarkUpRate, prices.calcRMUpAmount))
                v.resellerMarkUp = prices.calcRMUpAmount;
        }

        // Each of these calls leaves the value as it is when its cell is empty or refused.
        row.shipping(RetailShipping, &v.retailShipping);
        row.shipping(ResellerShipping, &v.resellerShipping);
        row.quantityType(QuantityType, &v.quantityType);
        row.flag(DisplayBoth, &v.useBoth);
        row.flag(RetailSpecial, &v.retailSpecial);
        row.flag(ResellerSpecial, &v.resellerSpecial);

        // Option sets by title; a missing one is created (without options, to be filled in
        // the option-set editor).
        for (int i = 0; i < 4; ++i) {
            // Option set i sits in column OptionSet1 + 2i, and its new-line flag in the column
            // after it.
            const int column = OptionSet1 + 2 * i;
            // The new-line flag is read even when the header lacks the option-set column.
            row.flag(column + 1, &v.newLine[i]);
            if (!row.present(column))
                continue;
            QString title;
            if (!row.text(column, kTitleWidth, &title))
                continue;
            // An empty title removes the option set (-1), a known title takes its first key, and
            // an unknown title gets an index shared by every row that names it, as new categories
            // do.
            v.newOptionSet[i] = -1;
            if (title.isEmpty()) {
                v.optionId[i] = -1;
                continue;
            }
            const auto it = optionIds.constFind(title);
            if (it != optionIds.cend()) {
                v.optionId[i] = *it;
                continue;
            }
            v.optionId[i] = -1;
            v.newOptionSet[i] = newOptionIndex.value(title, -1);
            if (v.newOptionSet[i] < 0) {
                v.newOptionSet[i] = static_cast<int>(result.newOptionSets.size());
                newOptionIndex.insert(title, v.newOptionSet[i]);
                result.newOptionSets.append(title);
            }
        }

        // A refused row plans no change, but the names it introduced stay in the plan's lists of
        // names to create.
        if (row.refused())
            continue;
        if (!old) {
            ++result.added;
            result.changes.push_back({true, true, std::move(v)});
        } else if (sameProduct(v, old->values)) {
            ++result.unchanged;
        } else {
            ++result.updated;
            // newDescription lets applyImport skip reading and writing the memo when only other
            // fields change.
            const bool newDescription = v.description != old->values.description;
            result.changes.push_back({false, newDescription, std::move(v)});
        }
    }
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
    // The device error is checked after readAll, which can return short data when a read fails.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failWith(error, QStringLiteral("%1: cannot read the file: %2").arg(path, file.errorString()));
    // Only the file name, without its folders, is kept for the summary and the progress caption.
    plan->fileName = QFileInfo(path).fileName();
    return planImport(data, bytes, options, progress, plan, error);
}

QStringList ImportPlan::summaryLines() const
{
    QStringList lines;
    // The file name shows as "-" when planImport ran on bytes without one.
    lines << QStringLiteral("File: %1 (%2, %3), %4 product rows")
                 .arg(fileName.isEmpty() ? QStringLiteral("-") : fileName, Csv::delimiterName(format.delimiter),
                      Csv::encodingName(format.encoding))
                 .arg(rows);
    lines << QStringLiteral("To add: %1").arg(added);
    lines << QStringLiteral("To update: %1").arg(updated);
    lines << QStringLiteral("Left alone (the same in the file and the list): %1").arg(unchanged);
    lines << QStringLiteral("Not in the file (kept as they are): %1").arg(notInFile);
    auto names = [](const QStringList& list) {
        return list.isEmpty() ? QString() : QStringLiteral(": ") + list.join(QStringLiteral(", "));
    };
    // Each list shows its count, then its names after a colon when there are any.
    lines << QStringLiteral("Categories to create: %1%2").arg(newCategories.size()).arg(names(newCategories));
    lines << QStringLiteral("Option sets to create: %1%2").arg(newOptionSets.size()).arg(names(newOptionSets));
    if (!ignoredColumns.isEmpty())
        lines << QStringLiteral("Columns not imported: %1").arg(ignoredColumns.join(QStringLiteral(", ")));
    lines << QStringLiteral("Refused rows: %1").arg(refusedRows());
    return lines;
}

int ImportPlan::refusedRows() const
{
    // Counts distinct lines, so a row with three refusals counts once.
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

// ---------------------------------------------------------------- apply

namespace {

// Sets the product fields that differ from `old` (all of them for a new row). Memo text is
// only set when it changes: every set memo takes a new block in the memo file.
bool writeProduct(Table& t, const ProductFields& f, const ProductValues& v, const ProductValues* old)
{
    // A value equal to the one given in before is not set; for a new row, where before is null,
    // every value is set.
    auto text = [&](int field, const QString& value, const QString* before) {
        return (before && *before == value) || t.setValue(field, value);
    };
    auto amount = [&](int field, double value, const double* before) {
        return (before && sameAmount(*before, value)) || t.setValue(field, value);
    };
    auto whole = [&](int field, qint64 value, const qint64* before) {
        return (before && *before == value) || t.setValue(field, static_cast<double>(value));
    };
    auto flag = [&](int field, bool value, const bool* before) {
        return (before && *before == value) || t.setValue(field, value);
    };
    const qint64 ship = v.retailShipping, rship = v.resellerShipping, qty = v.quantityType;
    const qint64 oldShip = old ? old->retailShipping : 0, oldRShip = old ? old->resellerShipping : 0,
                 oldQty = old ? old->quantityType : 0;
    // The chain stops at the first field whose setValue fails and leaves ok false.
    bool ok = text(f.code, v.code, old ? &old->code : nullptr) &&
              text(f.product, v.product, old ? &old->product : nullptr) &&
              whole(f.catId, v.catId, old ? &old->catId : nullptr) &&
              amount(f.buy, v.buyPrice, old ? &old->buyPrice : nullptr) &&
              amount(f.tax, v.taxFactor, old ? &old->taxFactor : nullptr) &&
              amount(f.retail, v.retailMarkUp, old ? &old->retailMarkUp : nullptr) &&
              amount(f.reseller, v.resellerMarkUp, old ? &old->resellerMarkUp : nullptr) &&
              text(f.url, v.url, old ? &old->url : nullptr) &&
              flag(f.nSpec, v.retailSpecial, old ? &old->retailSpecial : nullptr) &&
              flag(f.rSpec, v.resellerSpecial, old ? &old->resellerSpecial : nullptr) &&
              whole(f.nShip, ship, old ? &oldShip : nullptr) && whole(f.rShip, rship, old ? &oldRShip : nullptr) &&
              text(f.thumbnail, v.thumbnail, old ? &old->thumbnail : nullptr) &&
              flag(f.useBoth, v.useBoth, old ? &old->useBoth : nullptr) &&
              amount(f.weight, v.weight, old ? &old->weight : nullptr) &&
              amount(f.qtyWeight, v.qtyWeight, old ? &old->qtyWeight : nullptr) &&
              whole(f.dispType, qty, old ? &oldQty : nullptr);
    for (int i = 0; ok && i < 4; ++i) {
        ok = whole(f.opt[i], v.optionId[i], old ? &old->optionId[i] : nullptr) &&
             flag(f.nl[i], v.newLine[i], old ? &old->newLine[i] : nullptr);
    }
    // The memo is set for an update whose text differs, and for a new row only when the text is
    // not empty.
    if (ok && (!old || old->description != v.description) && !(v.description.isEmpty() && !old))
        ok = t.setValue(f.desc, v.description);
    return ok;
}

// The writes of one import, to be undone if a later one fails.
class Journal {
public:
    // Slots of appended rows, kept per table so undo can delete them; m_appended has three entries
    // and is indexed by the table constant.
    void appended(int column, qint64 slot) { m_appended[column].insert(slot); }
    // A changed row's values before the import; the field `unread` was not read (nor changed).
    void changed(qint64 slot, QList<QVariant> before, int unread = -1)
    {
        // unread is the index of the field that was neither read nor written, or -1 when every
        // field was read.
        m_changed.insert(slot, {std::move(before), unread});
    }

    // Undoes every noted write, in one pass over each table. Returns false with *error
    // when a write of the undo fails.
    bool undo(PriceListStore& data, QString* error)
    {
        bool ok = true;
        // Products are undone first, then option sets, then categories.
        for (int column : {PriceLst, SelOpts, CatPics}) {
            Table* t = data.table(column);
            const QSet<qint64>& appended = m_appended[column];
            // A table with nothing to undo is not walked.
            if (appended.isEmpty() && (column != PriceLst || m_changed.isEmpty()))
                continue;
            // Any pending edit left by the failed write is dropped, and the range and order are
            // cleared so the walk covers all rows in stored order.
            t->cancel();
            t->clearRange();
            t->setOrder({});
            bool more = t->first();
            while (more && !t->atEnd()) {
                const qint64 slot = t->slot();
                if (appended.contains(slot)) {
                    if (!t->deleteRow()) {
                        ok = false;
                        if (error)
                            *error = t->errorString();
                        more = t->next();
                    } else {
                        // The cursor is on the next row, or on the new last row when the
                        // deleted one was last (already seen: step past it).
                        more = !t->atEnd();
                        if (more && t->slot() < slot)
                            more = t->next();
                    }
                    continue;
                }
                // Only product rows are restored; the import changes categories and option sets
                // only by appending rows.
                if (column == PriceLst) {
                    const auto it = m_changed.constFind(slot);
                    if (it != m_changed.cend() && !restore(*t, it->first, it->second)) {
                        ok = false;
                        if (error)
                            *error = t->errorString();
                        // A failed restore cancels its edit and the walk goes on to the rest;
                        // error keeps the last message.
                        t->cancel();
                    }
                }
                more = t->next();
            }
        }
        return ok;
    }

private:
    // Gives the current row its values before the import; the field `skip` was not read.
    static bool restore(Table& t, const QList<QVariant>& before, int skip)
    {
        if (!t.edit())
            return false;
        // Fields that already hold their old value are not set, so an unchanged memo takes no new
        // block; skip is the description when it was not read.
        for (int i = 0; i < before.size(); ++i) {
            if (i == skip)
                continue;
            const QVariant now = t.value(i);
            if (now == before[i])
                continue;
            if (!t.setValue(i, before[i]))
                return false;
        }
        return t.post();
    }

    std::array<QSet<qint64>, 3> m_appended;
    QHash<qint64, std::pair<QList<QVariant>, int>> m_changed;
};

} // namespace

// Writes straight into the store's shown tables, with a copy of their files and a Journal of the
// writes to fall back on.
bool applyImport(PriceListStore& data, const ImportPlan& plan, Progress* progress, QString* error)
{
    if (!plan.canImport())
        return failWith(
            error, QStringLiteral("%1 rows of the file are refused; nothing was imported").arg(plan.refusedRows()));
    Table* prod = data.table(PriceLst);
    Table* cats = data.table(CatPics);
    Table* opts = data.table(SelOpts);
    if (!prod || !cats || !opts)
        return failWith(error, QStringLiteral("the list's tables are not open"));
    if (plan.changes.empty())
        return true;
    const ProductFields f(*prod);
    if (!f.complete())
        return failWith(error, QStringLiteral("%1: the product table lacks fields of this version").arg(prod->path()));

    // The safe copy: the three catalogue tables as they are, until the import has finished.
    const QString safe = data.listPath(safeCopyFolderName());
    // A leftover folder means an earlier import neither finished nor was undone, and its copy may
    // be the only good one, so it is never overwritten.
    if (QFileInfo::exists(safe))
        return failWith(error, QStringLiteral("an earlier import into this list did not finish: the folder \"%1\" "
                                              "holds the list's product, category and option-set tables as they "
                                              "were before it. Put those files back into the list's folder (or "
                                              "remove the folder if the list is as it should be), then import again")
                                   .arg(QDir::toNativeSeparators(safe)));
    if (!QDir().mkpath(safe))
        return failWith(error, QStringLiteral("%1: cannot create the folder").arg(safe));
    // Every file of each table is copied before the first write; a failed copy removes the folder,
    // and nothing is written.
    for (int column : {PriceLst, CatPics, SelOpts}) {
        for (const QString& file : Table::tableFiles(data.listPath(fileName(ListNameSet, column)))) {
            QString message;
            if (!PriceListStore::copyDataFile(file, QDir(safe).filePath(QFileInfo(file).fileName()), &message)) {
                QDir(safe).removeRecursively();
                return failWith(error, message);
            }
        }
    }

    // Where the catalogue window's cursors stand, to put them back afterwards.
    const qint64 catRow = cats->row();
    // The product cursor is saved by slot, since row numbers change with the CATID order set back
    // at the end.
    const qint64 prodSlot = prod->slot();
    const qint64 optRow = opts->row();

    Journal journal;
    QString failure;
    auto failed = [&](Table& t) {
        failure = t.errorString();
        t.cancel();
        return false;
    };
    auto write = [&]() -> bool {
        Steps steps(progress, QStringLiteral("Importing products"),
                    static_cast<qint64>(plan.changes.size()) + plan.newCategories.size() + plan.newOptionSets.size());
        // Keys come from the registry counters. A counter can lag behind the keys a table
        // already holds (a list made from the sample tables starts its counters at 0), so a
        // key in use is passed over and the next one taken.
        auto nextFreeKey = [&](const QString& counter, const QSet<qint64>& used) {
            qint64 key = -1;
            do {
                key = data.nextSequenceValue(counter, &failure);
            } while (key >= 0 && used.contains(key));
            return key;
        };
        auto keysOf = [](Table& t, QStringView field) {
            QSet<qint64> keys;
            for (bool more = t.first(); more && !t.atEnd(); more = t.next())
                keys.insert(t.integer(field));
            return keys;
        };
        std::vector<qint64> categoryKeys;
        // Reading the keys moves the shown tables' cursors; they are put back after the write.
        const QSet<qint64> usedCategoryKeys = plan.newCategories.isEmpty() ? QSet<qint64>() : keysOf(*cats, u"CATID");
        for (const QString& name : plan.newCategories) {
            const qint64 key = nextFreeKey(QStringLiteral("NextCatID"), usedCategoryKeys);
            if (key < 0)
                return false;
            if (!cats->append() || !cats->setValue(u"CATEGORY", name) ||
                !cats->setValue(u"CATID", static_cast<double>(key)) || !cats->post())
                return failed(*cats);
            // Each new row's slot is noted right after its post, so undo can delete it.
            journal.appended(CatPics, cats->slot());
            categoryKeys.push_back(key);
            steps.tick();
        }
        std::vector<qint64> optionKeys;
        const QSet<qint64> usedOptionKeys = plan.newOptionSets.isEmpty() ? QSet<qint64>() : keysOf(*opts, u"OPTID");
        for (const QString& title : plan.newOptionSets) {
            const qint64 key = nextFreeKey(QStringLiteral("NextOptID"), usedOptionKeys);
            if (key < 0)
                return false;
            if (!opts->append() || !opts->setValue(u"OPTID", static_cast<double>(key)) ||
                !opts->setValue(u"DISPTITLE", title) || !opts->post())
                return failed(*opts);
            journal.appended(SelOpts, opts->slot());
            optionKeys.push_back(key);
            steps.tick();
        }
        auto resolved = [&](ProductValues v) {
            if (v.newCategory >= 0)
                v.catId = categoryKeys[static_cast<size_t>(v.newCategory)];
            v.newCategory = -1;
            for (int i = 0; i < 4; ++i) {
                if (v.newOptionSet[i] >= 0)
                    v.optionId[i] = optionKeys[static_cast<size_t>(v.newOptionSet[i])];
                v.newOptionSet[i] = -1;
            }
            return v;
        };

        // Updates in one pass over the products in file order, then the new rows.
        QHash<QString, const ImportPlan::Change*> updates;
        updates.reserve(static_cast<qsizetype>(plan.changes.size()));
        for (const auto& change : plan.changes) {
            if (!change.add)
                updates.insert(change.values.code, &change);
        }
        prod->clearRange();
        prod->setOrder({});
        if (!updates.isEmpty()) {
            for (bool ok = prod->first(); ok && !prod->atEnd(); ok = prod->next()) {
                const auto it = updates.constFind(prod->text(f.code));
                if (it == updates.cend())
                    continue;
                // The row as it is, for the undo. A description that stays is not read: it is
                // neither written nor undone.
                const ImportPlan::Change& change = **it;
                QList<QVariant> before;
                before.reserve(prod->fieldCount());
                for (int i = 0; i < prod->fieldCount(); ++i)
                    before.append(i == f.desc && !change.newDescription ? QVariant() : prod->value(i));
                ProductValues old = fromValues(before, f);
                if (!change.newDescription)
                    old.description = change.values.description;
                // The slot is taken before the edit, so the journal notes the row that is being
                // changed.
                const qint64 slot = prod->slot();
                if (!prod->edit() || !writeProduct(*prod, f, resolved(change.values), &old) || !prod->post())
                    return failed(*prod);
                // A row whose write failed is not noted here: failed() cancels its edit. With the
                // description unread, the undo skips that field.
                journal.changed(slot, std::move(before), change.newDescription ? -1 : f.desc);
                steps.tick();
            }
            if (!prod->errorString().isEmpty())
                return failed(*prod);
        }
        for (const auto& change : plan.changes) {
            if (!change.add)
                continue;
            if (!prod->append() || !writeProduct(*prod, f, resolved(change.values), nullptr) || !prod->post())
                return failed(*prod);
            // New products are noted by slot, the same as new categories and option sets.
            journal.appended(PriceLst, prod->slot());
            steps.tick();
        }
        return true;
    };

    const bool ok = write();
    bool undone = true;
    QString undoError;
    // Undo runs only after a failed write: it deletes the appended rows and restores the changed
    // products.
    if (!ok)
        undone = journal.undo(data, &undoError);

    // The catalogue window's view: products of the current category in CATID order.
    prod->setOrder({QStringLiteral("CATID")});
    if (catRow >= 0)
        cats->moveTo(catRow);
    if (optRow >= 0)
        opts->moveTo(optRow);
    // The product cursor is searched for only after the current category is followed, since that
    // sets the products the window shows.
    data.followCurrentCategory();
    if (prodSlot >= 0) {
        for (bool more = prod->first(); more && !prod->atEnd() && prod->slot() != prodSlot; more = prod->next()) {
        }
        if (prod->atEnd())
            prod->first();
    }

    // The folder is removed once the list is known to be right, either imported or undone; when
    // the undo failed it stays, and the next import refuses to start until it is dealt with.
    if (ok || undone)
        QDir(safe).removeRecursively();
    if (ok)
        return true;
    if (undone)
        return failWith(error, QStringLiteral("the import failed and nothing was imported: %1").arg(failure));
    // Both errors and the folder are named so the user can put the tables back by hand.
    return failWith(error, QStringLiteral("the import failed (%1) and undoing it failed too (%2). The list's product, "
                                          "category and option-set tables as they were before the import are in "
                                          "the folder \"%3\"; close the list and put those files back into its "
                                          "folder")
                               .arg(failure, undoError, QDir::toNativeSeparators(safe)));
}

} // namespace zt::ProductTransfer
