// The catalogue window when another copy of the program has the list: read-only with a banner naming that copy
// until a Reload finds the list free, and a row that another program changed meanwhile is not written over.
#include "CatalogueUiSupport.h"

#include "core/pricelist/ListLock.h"
#include "gui/catalogue/CatalogueWindow.h"
#include "gui/catalogue/DefaultsPage.h"
#include "gui/catalogue/ProductEditor.h"
#include "gui/catalogue/ReadOnlyBanner.h"
#include "support/ListHolder.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace zt::test {
namespace {

// With ZT_SCREENSHOT_DIR set (under a real display), the window's picture for docs/screenshots.
void saveScreenshot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget.resize(1180, 720);
    QTest::qWait(200);
    EXPECT_TRUE(widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

class CatalogueSharingTest : public OpenList {
protected:
    std::unique_ptr<CatalogueWindow> openWindow()
    {
        auto window = std::make_unique<CatalogueWindow>(*data, messages);
        window->show();
        return window;
    }
    // The buttons that change the list, by whether they can be clicked.
    static QStringList enabledChangingButtons(const CatalogueWindow& w, bool enabled)
    {
        QStringList names;
        for (const char* name :
             {"spdAddCat", "spdEditCat", "spdDelCat", "spdNewProd", "spdEditProd", "spdDelProd", "spdDelAllProds",
              "spdImportProds", "spdNewSelOpt", "spdEdSelOpt", "spdDelSelOpt", "spdNShip", "spdRShip"}) {
            auto* b = child<QToolButton>(&w, QString::fromLatin1(name));
            if (b && b->isEnabled() == enabled)
                names << QString::fromLatin1(name);
        }
        return names;
    }
};

TEST_F(CatalogueSharingTest, ASecondCopysWindowIsReadOnlyNamingTheFirstUntilReloadFindsTheListFree)
{
    const pid_t other = claimEditingInChild(data->listPath());
    ASSERT_GT(other, 0);
    QString error;
    ASSERT_TRUE(data->claimEditing(&error)) << error.toStdString();
    ASSERT_TRUE(data->isReadOnly());
    const QByteArray products = readFile(data->listPath(QStringLiteral("PriceLst.Dbf")));

    auto w = openWindow();
    ReadOnlyBanner* banner = w->readOnlyBanner();
    ASSERT_TRUE(banner->isVisible());
    EXPECT_TRUE(
        banner->text()->text().contains(QStringLiteral("process %1 on %2").arg(other).arg(QSysInfo::machineHostName())))
        << banner->text()->text().toStdString();
    EXPECT_TRUE(banner->text()->text().contains(QStringLiteral("read-only"))) << banner->text()->text().toStdString();
    EXPECT_TRUE(enabledChangingButtons(*w, true).isEmpty())
        << enabledChangingButtons(*w, true).join(u' ').toStdString();
    EXPECT_TRUE(child<QToolButton>(w.get(), QStringLiteral("spdExportProds"))->isEnabled());
    EXPECT_FALSE(w->defaultsPage()->isEnabled());
    saveScreenshot(*w, QStringLiteral("catalogue-read-only"));
    // A change asked for another way (a double-click on a row) is refused with the reason; nothing is written.
    w->editProduct();
    w->deleteCategory();
    EXPECT_EQ(messages.log, (QStringList{QStringLiteral("info: ") + data->readOnlyReason(),
                                         QStringLiteral("info: ") + data->readOnlyReason()}));
    Table& cats = categories();
    ASSERT_TRUE(cats.first() && cats.edit() && cats.setValue(u"CATEGORY", QStringLiteral("Mine")));
    EXPECT_FALSE(cats.post());
    EXPECT_EQ(cats.errorString(), data->readOnlyReason());
    cats.cancel();

    // Reload while the other copy still has it: still read-only.
    banner->reloadButton()->click();
    EXPECT_TRUE(banner->isVisible());
    // The other copy closes (here: crashes); Reload makes the list this window's.
    killChild(other);
    banner->reloadButton()->click();
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(data->isReadOnly());
    EXPECT_TRUE(enabledChangingButtons(*w, false).isEmpty())
        << enabledChangingButtons(*w, false).join(u' ').toStdString();
    EXPECT_TRUE(w->defaultsPage()->isEnabled());
    EXPECT_EQ(readFile(data->listPath(QStringLiteral("PriceLst.Dbf"))), products);
    EXPECT_EQ(ListLock::editingHolder(data->listPath()),
              QStringLiteral("process %1 on %2").arg(::getpid()).arg(QSysInfo::machineHostName()));
    data->releaseEditing();
    EXPECT_EQ(ListLock::editingHolder(data->listPath()), QString());
}

TEST_F(CatalogueSharingTest, AProductChangedOnDiskWhileItsEditorWasOpenIsNotWrittenOverAndIsShownAgain)
{
    auto w = openWindow();
    w->pages()->setCurrentIndex(CatalogueWindow::ProductsPage);
    w->productView()->selectRow(0);
    const QString code = w->productView()->model()->index(0, 0).data().toString();
    QString theirs;
    bool ran = false;
    whenModal([&](QWidget* modal) {
        auto* editor = qobject_cast<ProductEditor*>(modal);
        ASSERT_NE(editor, nullptr);
        ran = true;
        // Another program changes the product's text meanwhile.
        QString error;
        auto other = Table::open(data->listPath(QStringLiteral("PriceLst.Dbf")), &error);
        ASSERT_TRUE(other) << error.toStdString();
        for (other->first(); !other->atEnd() && other->text(u"CODE") != code; other->next()) {
        }
        ASSERT_FALSE(other->atEnd());
        theirs = other->text(u"PRODUCT") + QStringLiteral(" (theirs)");
        ASSERT_TRUE(other->edit() && other->setValue(u"PRODUCT", theirs) && other->post())
            << other->errorString().toStdString();
        editor->buyPriceBox()->setText(QStringLiteral("55"));
        editor->acceptButton()->click();
    });
    messages.defaultAnswer = true;
    w->editProduct();
    ASSERT_TRUE(ran);
    ASSERT_FALSE(messages.log.isEmpty());
    EXPECT_TRUE(messages.log.last().startsWith(QStringLiteral("error: ")));
    EXPECT_TRUE(messages.log.last().contains(QStringLiteral("another program changed this row")))
        << messages.log.join(u'\n').toStdString();
    // The grid shows their change, and the product on disk has it with the old buy price.
    const QAbstractItemModel* grid = w->productView()->model();
    int shown = 0;
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c)
            shown += grid->index(r, c).data().toString() == theirs;
    }
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(findProduct(code));
    EXPECT_EQ(products().text(u"PRODUCT"), theirs);
    EXPECT_NE(products().number(u"BUYPRICE"), 55.0);
}

} // namespace
} // namespace zt::test
