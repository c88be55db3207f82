#include "CatalogueUiSupport.h"
#include "support/UiTestApplication.h"

#include <QLocale>
#include <QTimer>

namespace zt::test {
namespace {

[[maybe_unused]] ::testing::Environment* const environment = addUiTestApplication();

} // namespace

void OpenList::TearDown()
{
    if (data)
        data->closeListTables();
}

void OpenList::makeList(int calcMethod, int taxOption, bool empty)
{
    data.reset();
    dir = std::make_unique<TempFolder>();
    QString error;
    ASSERT_TRUE(Paths::layOut(dir->path(), QStringLiteral(ZT_BUILD_DIR), &error)) << error.toStdString();
    data = std::make_unique<PriceListStore>(Paths(dir->path()));
    ASSERT_TRUE(data->openRegistry(&error)) << error.toStdString();
    ListOperations ops(*data, messages);
    const auto result = ops.newList(
        [&](PriceListStore& d, bool* startEmpty) {
            *startEmpty = empty;
            return d.registry()->setValue(u"PLNAME", QStringLiteral("Shop")) &&
                   d.registry()->setValue(u"CALCMETH", calcMethod) && d.registry()->setValue(u"TAXOPTION", taxOption);
        },
        &error);
    ASSERT_EQ(result, ListOperations::Result::Done) << error.toStdString();
    data->setCurrentListDir(data->registry()->text(u"DBPATH"));
    ASSERT_TRUE(data->ensureDefaultInfoFile(&error) && data->markListCurrentVersion(&error)) << error.toStdString();
    ASSERT_TRUE(data->openListTables(&error)) << error.toStdString();
    messages.log.clear();
}

void OpenList::setRegistry(const char* field, const QVariant& value)
{
    Table& reg = *data->registry();
    ASSERT_TRUE(reg.edit() && reg.setValue(QString::fromLatin1(field), value) && reg.post())
        << reg.errorString().toStdString();
}

int OpenList::productCount()
{
    auto all = Table::open(data->listPath(ListSchema::fileName(ListSchema::ListNameSet, ListSchema::PriceLst)), nullptr,
                           Table::Access::ReadOnly);
    return all ? static_cast<int>(all->rowCount()) : -1;
}

bool OpenList::findProduct(const QString& code)
{
    Table& p = products();
    for (bool ok = p.first(); ok && !p.atEnd(); ok = p.next()) {
        if (p.text(u"CODE") == code)
            return true;
    }
    return false;
}

void OpenList::reopen()
{
    data->closeListTables();
    QString error;
    ASSERT_TRUE(data->openListTables(&error)) << error.toStdString();
}

void whenModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr) << "no modal dialog is showing";
        action(modal);
    });
}

} // namespace zt::test
