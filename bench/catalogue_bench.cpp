// Scale check of the catalogue window: one category of N products (100,000 by default) and a
// small one beside it. Times opening the window, showing each category's products and
// scrolling the product grid, and reports the peak memory of the process.
//   catalogue_bench INSTALLED_DIR [N]
// INSTALLED_DIR is a program folder with the installed files (the build tree); the list is
// made in a temporary folder. Runs headless unless QT_QPA_PLATFORM says otherwise.
#include "core/base/UserMessages.h"
#include "core/pricelist/ListOperations.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "gui/catalogue/CatalogueWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace zt;

namespace {

// Answers the list operations without any dialog, so a headless run never blocks. Errors go to
// stderr, information and messages are dropped, and every question is answered yes.
class Silent : public UserMessages {
public:
    void error(const QString& t) override { std::fprintf(stderr, "error: %s\n", qPrintable(t)); }
    void information(const QString&) override {}
    void message(const QString&) override {}
    bool question(const QString&) override { return true; }
};

// Prints the message with the program's prefix and returns 1, so main can return its result
// directly as the exit status.
int die(const QString& message)
{
    std::fprintf(stderr, "catalogue_bench: %s\n", qPrintable(message));
    return 1;
}

// ru_maxrss is a peak, so it never falls, and on Linux it is in kilobytes. Dividing by 1024 turns,
// for example, 204800 into 200 MB.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Lets the window lay out and paint what changed.
void settle(QWidget* w)
{
    // Handles pending show and layout events first, so the repaint below draws the updated layout.
    QApplication::processEvents();
    // repaint() paints at once instead of scheduling a paint, so the timed step includes the
    // drawing itself.
    w->repaint();
    QApplication::processEvents();
}

// Fills the list's tables through cursors of their own (file order, so each post only appends).
bool fill(PriceListStore& data, int count, QString* error)
{
    // Both tables are opened exclusively with cursors of their own. On failure, Table::open writes
    // the reason into error.
    auto catsTable = Table::open(data.listPath(ListSchema::fileName(ListSchema::ListNameSet, ListTable::Categories)),
                                 error, Table::Access::Exclusive);
    auto prodsTable = Table::open(data.listPath(ListSchema::fileName(ListSchema::ListNameSet, ListTable::Products)),
                                  error, Table::Access::Exclusive);
    if (!catsTable || !prodsTable)
        return false;
    Table& cats = *catsTable;
    Table& prods = *prodsTable;
    // Two categories: CATID 0 is "Category 1" and CATID 1 is "Category 2".
    for (int c = 0; c < 2; ++c) {
        if (!cats.append() || !cats.setValue(u"CATEGORY", QStringLiteral("Category %1").arg(c + 1)) ||
            !cats.setValue(u"CATID", c) || !cats.post()) {
            *error = cats.errorString();
            return false;
        }
    }
    // Writes count + 20 products. The first count go to CATID 0, the large category, and the last
    // 20 to CATID 1, the small one. With count 100000, rows 0 to 99999 are large and rows 100000
    // to 100019 are small.
    for (int n = 0; n < count + 20; ++n) {
        const int c = n < count ? 0 : 1;
        // CODE is "P" plus n padded to six digits (42 gives "P000042"). BUYPRICE cycles through
        // 200 prices from 2.5 to 52.25 (n 3 gives 3.25). NSPEC is set on every tenth product.
        const bool ok =
            prods.append() && prods.setValue(u"CODE", QStringLiteral("P%1").arg(n, 6, 10, QLatin1Char('0'))) &&
            prods.setValue(u"PRODUCT", QStringLiteral("Product %1, blue").arg(n)) && prods.setValue(u"CATID", c) &&
            prods.setValue(u"BUYPRICE", 2.5 + (n % 200) * 0.25) && prods.setValue(u"TAXRATE", 1.2) &&
            prods.setValue(u"NORMALMU", 1.75) && prods.setValue(u"RESELLERMU", 0.8) &&
            prods.setValue(u"NSPEC", n % 10 == 0) && prods.setValue(u"RSPEC", false) && prods.setValue(u"OPTID1", -1) &&
            prods.setValue(u"OPTID2", -1) && prods.setValue(u"OPTID3", -1) && prods.setValue(u"OPTID4", -1) &&
            prods.setValue(u"PDESC", QStringLiteral("A sturdy item."));
        // The first failed field or post stops the fill, and the table's own error text is passed
        // back.
        if (!ok || !prods.post()) {
            *error = prods.errorString();
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform must be set before QApplication is built, because the platform plugin is chosen
    // when it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return die(QStringLiteral("usage: catalogue_bench INSTALLED_DIR [N]"));
    // toInt() gives 0 for text that is not a number, which would leave the large category empty.
    const int count = args.size() > 2 ? args.at(2).toInt() : 100000;
    QTemporaryDir dir;
    QString error;
    if (!Paths::layOut(dir.path(), args.at(1), &error))
        return die(error);
    PriceListStore data{Paths(dir.path())};
    Silent messages;
    // The registry has to be open before newList, because the callback below writes the new list's
    // name into it.
    if (!data.openRegistry(&error))
        return die(error);
    ListOperations ops(data, messages);
    // The callback marks the list as empty and sets its name and CALCMETH. Any result other than
    // Done ends the run.
    if (ops.newList(
            [](PriceListStore& d, bool* empty) {
                *empty = true;
                return d.registry()->setValue(u"PLNAME", QStringLiteral("Bench")) &&
                       d.registry()->setValue(u"CALCMETH", 1);
            },
            &error) != ListOperations::Result::Done)
        return die(error);
    // Makes the new list's folder current, so the listPath calls in fill() resolve into it.
    data.setCurrentListDir(data.registry()->text(u"DBPATH"));
    if (!fill(data, count, &error))
        return die(error);
    // Taken after filling but before the tables are opened and the window is built, so the final
    // figure shows how much the window adds on top.
    const double beforeWindow = peakMegabytes();

    QElapsedTimer timer;
    timer.start();
    if (!data.openListTables(&error))
        return die(error);
    // restart() returns the milliseconds since the last start and starts counting again, so each
    // figure covers only its own step.
    const qint64 openTables = timer.restart();
    CatalogueWindow window(data, messages);
    // The products page is chosen before show(), so the first paint already includes the product
    // grid.
    window.pages()->setCurrentIndex(CatalogueWindow::ProductsPage);
    window.show();
    settle(&window);
    const qint64 openWindow = timer.restart();
    QTableView* grid = window.productView();

    // The small category is shown first and the large one second, so each switch is timed
    // separately.
    window.categoryView()->selectRow(1);
    settle(&window);
    const qint64 showSmall = timer.restart();
    window.categoryView()->selectRow(0);
    settle(&window);
    const qint64 showLarge = timer.restart();
    // Counted after the large category is shown. This is the figure compared with count to decide
    // the exit status.
    const int rows = grid->model()->rowCount();

    // Scrolling: page by page through the first screens, then jumps across the whole grid.
    QScrollBar* bar = grid->verticalScrollBar();
    for (int i = 0; i < 50; ++i) {
        bar->setValue(bar->value() + bar->pageStep());
        settle(grid);
    }
    const qint64 pages = timer.restart();
    for (int i = 0; i <= 50; ++i) {
        // Integer division can stop the last jump short of the end. With a maximum of 99990 each
        // step is 1999, and i = 50 reaches 99950, which is why scrollToBottom is timed separately
        // below.
        bar->setValue(bar->maximum() / 50 * i);
        settle(grid);
    }
    const qint64 jumps = timer.restart();
    grid->scrollToBottom();
    settle(grid);
    const qint64 bottom = timer.restart();

    std::printf("products in the large category: %d (grid rows %d)\n", count, rows);
    std::printf("open the list's tables:            %6lld ms\n", static_cast<long long>(openTables));
    std::printf("open and show the window:          %6lld ms\n", static_cast<long long>(openWindow));
    std::printf("show the small category:           %6lld ms\n", static_cast<long long>(showSmall));
    std::printf("show the large category:           %6lld ms\n", static_cast<long long>(showLarge));
    std::printf("50 page-downs, each painted:       %6lld ms (%.1f ms each)\n", static_cast<long long>(pages),
                pages / 50.0);
    std::printf("51 jumps across the grid, painted: %6lld ms (%.1f ms each)\n", static_cast<long long>(jumps),
                jumps / 51.0);
    std::printf("scroll to the last row:            %6lld ms\n", static_cast<long long>(bottom));
    std::printf("peak memory: %.0f MB (%.0f MB before the window)\n", peakMegabytes(), beforeWindow);
    // Exits with 0 only if the grid shows exactly count rows, that is, every product of the large
    // category.
    return rows == count ? 0 : 1;
}
