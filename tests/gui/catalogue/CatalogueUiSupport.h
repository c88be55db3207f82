#pragma once

// Shared pieces of the catalogue window's tests: a QApplication for the whole run (headless,
// fixed C locale), a laid-out program folder with one price list made from the sample
// templates and opened as the manager opens it, recorded message boxes, and a way to act on
// the next modal dialog.
#include "core/pricelist/ListOperations.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"
#include "support/RecordedMessages.h"
#include "support/TestUtil.h"
#include "support/UiTestApplication.h"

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

    Table& products() { return *data->table(ListSchema::PriceLst); }
    Table& categories() { return *data->table(ListSchema::CatPics); }
    Table& optionSets() { return *data->table(ListSchema::SelOpts); }
    qint64 registryInteger(const char* field) { return data->registry()->integer(QString::fromLatin1(field)); }
    // Counts the products of the whole list (every category).
    int productCount();
    // Moves the product table to the product with this code (in the current category's range
    // or the whole list): true when found.
    bool findProduct(const QString& code);
    // Reopens the list's tables from disk, as after a restart of the program.
    void reopen();

    std::unique_ptr<TempFolder> dir;
    std::unique_ptr<PriceListStore> data;
    RecordedMessages messages;
};

// Runs action on the next modal widget once it is showing (inside its exec()).
void whenModal(std::function<void(QWidget*)> action);

template <typename T> T* child(QWidget* window, const char* name)
{
    return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace zt::test
