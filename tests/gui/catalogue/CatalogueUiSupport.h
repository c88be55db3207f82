#pragma once

// Shared pieces of the catalogue window's tests: a QApplication for the whole run (headless,
// fixed C locale), a laid-out program folder with one price list made from the sample
// templates and opened as the manager opens it, recorded message boxes, and a way to act on
// the next modal dialog.
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "support/ProgramFolder.h"
#include "support/RecordedMessages.h"
#include "support/TestUtil.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

namespace zt::test {

// A program folder with the list "Shop" (sample tables unless empty), its tables open.
class OpenList : public ::testing::Test {
protected:
    void SetUp() override { makeList(1, 0, false); }
    void TearDown() override;

    // Makes the list anew with this calculation method and tax option and opens it.
    void makeList(int calcMethod, int taxOption, bool empty);
    // Changes a field of the list's registry row (CALCMETH, TAXOPTION, DEFTAX, ...).
    void setRegistry(const char* field, const QVariant& value);

    Table& products() { return *data->table(ListTable::Products); }
    Table& categories() { return *data->table(ListTable::Categories); }
    Table& optionSets() { return *data->table(ListTable::OptionSets); }
    qint64 registryInteger(const char* field) { return data->registry()->integer(QString::fromLatin1(field)); }
    // Counts the products of the whole list (every category).
    int productCount();
    // Moves the product table to the product with this code (in the current category's range
    // or the whole list): true when found.
    bool findProduct(const QString& code);
    // Reopens the list's tables from disk, as after a restart of the program.
    void reopen();

    // Made anew by every makeList.
    std::unique_ptr<ProgramFolder> folder;
    PriceListStore* data = nullptr;
    RecordedMessages messages;
};

} // namespace zt::test
