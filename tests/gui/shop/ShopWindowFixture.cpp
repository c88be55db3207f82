/*
 * Prepares each shop window test with a program folder holding the open list "Shop" and its
 * default info file, and closes the list's tables afterwards. Each new window is built on that
 * list with the fixture's recorded messages and questions.
 */
#include "ShopWindowFixture.h"

#include "core/tables/Table.h"

namespace zt::test {

void ShopWindowTest::SetUp()
{
    ASSERT_TRUE(dir.ok()) << dir.error().toStdString();
    // data is set before the list is made, so TearDown still closes the tables when a later setup
    // step fails; an ASSERT here ends SetUp and the test body does not run.
    data = &dir.data();
    ASSERT_TRUE(dir.makeList(QStringLiteral("Shop"))) << dir.error().toStdString();
    ASSERT_TRUE(dir.openListTables()) << dir.error().toStdString();
    QString error;
    ASSERT_TRUE(data->ensureDefaultInfoFile(&error)) << error.toStdString();
    // Drops anything the setup recorded so each test's log starts empty.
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
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(reg.edit()) << reg.errorString().toStdString();
    ASSERT_TRUE(reg.setValue(u"TAXOPTION", option));
    ASSERT_TRUE(reg.post()) << reg.errorString().toStdString();
}

} // namespace zt::test
