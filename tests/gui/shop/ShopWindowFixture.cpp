#include "ShopWindowFixture.h"
#include "support/UiTestApplication.h"

#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>

namespace zt::test {
namespace {

[[maybe_unused]] ::testing::Environment* const environment = addUiTestApplication();

} // namespace

void ShopWindowTest::SetUp()
{
    QString error;
    ASSERT_TRUE(Paths::layOut(dir.path(), QStringLiteral(ZT_BUILD_DIR), &error)) << error.toStdString();
    data = std::make_unique<PriceListStore>(Paths(dir.path()));
    ASSERT_TRUE(data->openRegistry(&error)) << error.toStdString();
    ListOperations ops(*data, messages);
    ASSERT_EQ(ops.newList(
                  [](PriceListStore& d, bool* startEmpty) {
                      *startEmpty = false;
                      return d.registry()->setValue(u"PLNAME", QStringLiteral("Shop")) &&
                             d.registry()->setValue(u"CALCMETH", 1);
                  },
                  &error),
              ListOperations::Result::Done)
        << error.toStdString();
    ASSERT_TRUE(data->openListTables(&error)) << error.toStdString();
    ASSERT_TRUE(data->ensureDefaultInfoFile(&error)) << error.toStdString();
    messages.log.clear();
}

void ShopWindowTest::TearDown()
{
    if (data)
        data->closeListTables();
}

std::unique_ptr<ShopGenerationWindow> ShopWindowTest::newWindow()
{
    return std::make_unique<ShopGenerationWindow>(*data, messages, questions);
}

void ShopWindowTest::setTaxOption(int option)
{
    Table& reg = *data->registry();
    ASSERT_TRUE(reg.edit()) << reg.errorString().toStdString();
    ASSERT_TRUE(reg.setValue(u"TAXOPTION", option));
    ASSERT_TRUE(reg.post()) << reg.errorString().toStdString();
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
