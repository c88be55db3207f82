// A fresh program folder with one empty list whose tables are open, shop settings at their defaults, fixed locale
// values and recorded messages: what a page writer needs. Rows go in through Table; pages come out as bytes.
#pragma once

#include "core/base/UserMessages.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/LocaleValues.h"
#include "core/pricelist/ListOperations.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"
#include "support/ProgramFolder.h"
#include "support/RecordedMessages.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

namespace zt::test {

class PageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok()) << dir.error().toStdString();
        data = &dir.data();
        ASSERT_TRUE(dir.makeList(QStringLiteral("Pages"), ProgramFolder::Template::Empty, 1, std::nullopt, &messages))
            << dir.error().toStdString();
        ASSERT_TRUE(dir.openListTables()) << dir.error().toStdString();
        // The empty templates come with checkout rows; each test puts in its own.
        for (ListTable column : {ListTable::RetailPersonalDetails, ListTable::RetailPaymentMethods,
                                 ListTable::RetailDeliveryMethods, ListTable::ResellerPersonalDetails,
                                 ListTable::ResellerPaymentMethods, ListTable::ResellerDeliveryMethods})
            clear(column);
        table(ListTable::Products).clearRange();
        ctx = std::make_unique<GenerationContext>(*data, settings, locale, messages);
    }

    void TearDown() override
    {
        ctx.reset();
        if (data)
            data->closeListTables();
    }

    Table& table(ListTable column)
    {
        Table* t = data->table(column);
        EXPECT_NE(t, nullptr);
        return *t;
    }

    void clear(ListTable column)
    {
        Table& t = table(column);
        while (t.first())
            ASSERT_TRUE(t.deleteRow()) << t.errorString().toStdString();
    }

    // Appends one row with these values.
    void add(ListTable column, const QVariantMap& values)
    {
        Table& t = table(column);
        ASSERT_TRUE(t.append()) << t.errorString().toStdString();
        for (auto it = values.begin(); it != values.end(); ++it)
            ASSERT_TRUE(t.setValue(it.key(), it.value()))
                << it.key().toStdString() << ": " << t.errorString().toStdString();
        ASSERT_TRUE(t.post()) << t.errorString().toStdString();
    }

    // A product row with the fields a grid reads; values override the defaults.
    void addProduct(const QVariantMap& values)
    {
        QVariantMap row{{"CODE", "C1"},     {"PRODUCT", "Scarf"}, {"CATID", 1},        {"BUYPRICE", 10.0},
                        {"TAXRATE", 1.1},   {"NORMALMU", 2.0},    {"RESELLERMU", 1.0}, {"WEIGHT", 2.0},
                        {"QTYWEIGHT", 1.0}, {"NSHIP", 0},         {"RSHIP", 1},        {"OPTID1", -1},
                        {"OPTID2", -1},     {"OPTID3", -1},       {"OPTID4", -1},      {"DISPTYPE", 3}};
        for (auto it = values.begin(); it != values.end(); ++it)
            row[it.key()] = it.value();
        add(ListTable::Products, row);
    }

    QString sideFile(ShopSide side, const QString& name) const { return ctx->sideDir(side) + name; }

    // The lines of a written file, decoded from Windows-1252; every line must end with CR LF.
    QStringList pageLines(ShopSide side, const QString& name) { return fileLines(sideFile(side, name)); }
    QStringList fileLines(const QString& path)
    {
        const QString name = path;
        const QByteArray bytes = readFile(path);
        EXPECT_TRUE(bytes.endsWith("\r\n")) << name.toStdString();
        QStringDecoder decode("Windows-1252");
        const QString text = decode(bytes);
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (const QString& line : lines)
            EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
                << "bare line end in " << name.toStdString();
        return lines;
    }

    void writeInsert(const QString& name, const QByteArray& bytes) { writeFile(ctx->insertDir() + name, bytes); }

    ProgramFolder dir;
    RecordedMessages messages;
    ShopSettings settings;
    LocaleValues locale; // "$" before the amount, "." and ",", two decimals
    PriceListStore* data = nullptr;
    std::unique_ptr<GenerationContext> ctx;
};

} // namespace zt::test
