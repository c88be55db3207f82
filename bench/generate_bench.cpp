// Fills a price list for the generation benchmark: CATEGORIES categories of PER products each,
// a special on one product in ten (both sides), option sets on one product in five.
//   generate_bench fill LISTFOLDER CATEGORIES PER
// The list must exist (made by "zantrove-cli new"); its catalogue tables are replaced.
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace zt;

namespace {

// Prints the message with the program's prefix and returns 1, for use as the exit status.
int die(const QString& message)
{
    std::fprintf(stderr, "generate_bench: %s\n", qPrintable(message));
    return 1;
}

// Removes every file the table consists of, creates an empty table with the schema's fields for
// that list table, and opens it exclusively. Returns nullptr with error set if creating or opening
// fails.
std::unique_ptr<Table> recreate(const QString& folder, ListTable column, QString* error)
{
    const QString path = QDir(folder).filePath(ListSchema::fileName(ListSchema::ListNameSet, column));
    for (const QString& file : Table::tableFiles(path))
        QFile::remove(file);
    if (!Table::create(path, ListSchema::fields(column), error))
        return nullptr;
    return Table::open(path, error, Table::Access::Exclusive);
}

int fill(const QString& folder, int categories, int per)
{
    QString error;
    // The calls are chained so that the first failure stops the rest. Only prods needs checking,
    // since it is null whenever an earlier step failed, and error then holds that step's message.
    auto opts = recreate(folder, ListTable::OptionSets, &error);
    auto cats = opts ? recreate(folder, ListTable::Categories, &error) : nullptr;
    auto prods = cats ? recreate(folder, ListTable::Products, &error) : nullptr;
    if (!prods)
        return die(error);
    // Two option sets with the choices separated by CRLF: OPTID 0 is "Size" with three choices,
    // and OPTID 1 is "Colour" with four.
    const struct {
        const char* title;
        const char* options;
    } sets[] = {{"Size", "Small\r\nMedium\r\nLarge"}, {"Colour", "Red\r\nGreen\r\nBlue\r\nNavy"}};
    for (int i = 0; i < 2; ++i) {
        if (!opts->append() || !opts->setValue(u"OPTID", i) ||
            !opts->setValue(u"DISPTITLE", QString::fromLatin1(sets[i].title)) ||
            !opts->setValue(u"OPTIONS", QString::fromLatin1(sets[i].options)) || !opts->post())
            return die(opts->errorString());
    }
    // Category ids run from 0 to categories - 1, matching the CATID given to products below.
    for (int c = 0; c < categories; ++c) {
        if (!cats->append() || !cats->setValue(u"CATEGORY", QStringLiteral("Category %1").arg(c + 1)) ||
            !cats->setValue(u"CATID", c) ||
            !cats->setValue(u"NABOUT", QStringLiteral("Everything for group %1.").arg(c + 1)) || !cats->post())
            return die(cats->errorString());
    }
    // n counts products across all categories, so the one-in-five and one-in-ten patterns run on
    // from one category into the next. With PER 7, the second category starts at n = 7.
    int n = 0;
    for (int c = 0; c < categories; ++c) {
        for (int p = 0; p < per; ++p, ++n) {
            // Every fifth product gets both option sets: OPTID1 is Size (0) and OPTID2 is Colour
            // (1). The rest get -1 in all four option slots.
            const bool options = n % 5 == 0;
            // CODE joins the category and product numbers, for example "C2-P5". NSPEC and RSPEC
            // are set together on every tenth product. NSHIP and RSHIP cycle through 0, 1 and 2.
            bool ok = prods->append() && prods->setValue(u"CODE", QStringLiteral("C%1-P%2").arg(c).arg(p)) &&
                      prods->setValue(u"PRODUCT", QStringLiteral("Product %1 of category %2, blue").arg(p).arg(c)) &&
                      prods->setValue(u"CATID", c) && prods->setValue(u"BUYPRICE", 2.5 + (n % 200) * 0.25) &&
                      prods->setValue(u"TAXRATE", 1.2) && prods->setValue(u"NORMALMU", 1.75) &&
                      prods->setValue(u"RESELLERMU", 0.8) && prods->setValue(u"NSPEC", n % 10 == 0) &&
                      prods->setValue(u"RSPEC", n % 10 == 0) && prods->setValue(u"NSHIP", n % 3) &&
                      prods->setValue(u"RSHIP", n % 3) && prods->setValue(u"WEIGHT", 250) &&
                      prods->setValue(u"QTYWEIGHT", 1) && prods->setValue(u"OPTID1", options ? 0 : -1) &&
                      prods->setValue(u"OPTID2", options ? 1 : -1) && prods->setValue(u"OPTID3", -1) &&
                      prods->setValue(u"OPTID4", -1) && prods->setValue(u"DISPTYPE", 2) &&
                      prods->setValue(u"PDESC", QStringLiteral("A sturdy item for every day."));
            if (!ok || !prods->post())
                return die(prods->errorString());
        }
    }
    // n now equals categories × per.
    std::printf("filled %d categories, %d products\n", categories, n);
    return 0;
}

} // namespace

// Needs exactly four arguments after the program name. Counts that are not numbers become 0, which
// writes no categories or products.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args[1] == QLatin1String("fill"))
        return fill(args[2], args[3].toInt(), args[4].toInt());
    return die(QStringLiteral("usage: generate_bench fill LISTFOLDER CATEGORIES PER"));
}
