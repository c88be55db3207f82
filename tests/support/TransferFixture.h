#pragma once

// A program folder laid out from the build tree with two lists of the same calculation
// method: "Sample" (the sample catalogue) and "Empty". Each test opens one of them at a time
// as the catalogue window does and exports or imports through the price-list store.
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "core/transfer/ProductTransfer.h"
#include "support/ProgramFolder.h"
#include "support/RecordedMessages.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

namespace zt::test {

class TransferTest : public ::testing::Test {
protected:
    void makeLists(int method = 1)
    {
        ASSERT_TRUE(folder.ok()) << folder.error().toStdString();
        data = &folder.data();
        ASSERT_TRUE(
            folder.makeList(QStringLiteral("Sample"), ProgramFolder::Template::Sample, method, std::nullopt, &messages))
            << folder.error().toStdString();
        ASSERT_TRUE(
            folder.makeList(QStringLiteral("Empty"), ProgramFolder::Template::Empty, method, std::nullopt, &messages))
            << folder.error().toStdString();
    }

    // Runs body with the list open (tables open, first category current), as the window does.
    void withList(const QString& name, const std::function<void()>& body)
    {
        ASSERT_TRUE(folder.openList(name, body, 1, &messages)) << folder.error().toStdString();
    }

    QByteArray exportList(const QString& name, const ProductTransfer::ExportOptions& options = {})
    {
        QByteArray bytes;
        withList(name, [&] {
            QString error;
            int count = 0;
            EXPECT_TRUE(ProductTransfer::exportProducts(*data, options, nullptr, &bytes, &count, &error))
                << error.toStdString();
        });
        return bytes;
    }

    ProductTransfer::ImportPlan plan(const QByteArray& bytes, const Csv::ReadOptions& options = {})
    {
        ProductTransfer::ImportPlan result;
        QString error;
        EXPECT_TRUE(ProductTransfer::planImport(*data, bytes, options, nullptr, &result, &error))
            << error.toStdString();
        return result;
    }

    // Plans and applies a file into the open list; false when refused or failed.
    bool import(const QByteArray& bytes, ProductTransfer::ImportPlan* planned = nullptr, QString* error = nullptr)
    {
        ProductTransfer::ImportPlan p = plan(bytes);
        if (planned)
            *planned = p;
        QString message;
        const bool ok = ProductTransfer::applyImport(*data, p, nullptr, &message);
        if (error)
            *error = message;
        return ok;
    }

    Table& products() { return *data->table(ListTable::Products); }
    Table& categories() { return *data->table(ListTable::Categories); }
    Table& optionSets() { return *data->table(ListTable::OptionSets); }

    // Moves the product table to the product with this code (whatever the category).
    bool findProduct(const QString& code)
    {
        Table& t = products();
        t.clearRange();
        for (bool ok = t.first(); ok && !t.atEnd(); ok = t.next()) {
            if (t.text(u"CODE") == code)
                return true;
        }
        return false;
    }

    ProgramFolder folder;
    RecordedMessages messages;
    PriceListStore* data = nullptr;
};

// A CSV file of the given lines, with CR LF line ends.
inline QByteArray csvFile(const QStringList& lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace zt::test
