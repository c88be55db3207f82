// Tables on a full disk: each kind of write fails with the system's reason, naming the table, and leaves every file
// of the table byte for byte as it was, with no temporary file beside it.
#include "support/FullDisk.h"
#include "core/tables/Table.h"

#include <QDir>
#include <QMap>

#include <functional>

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// Every file in folder with its bytes.
QMap<QString, QByteArray> filesIn(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readFile(dir.filePath(name)));
    return files;
}

struct Case {
    const char* name;
    const char* file;
    FieldList fields;
    std::function<bool(Table&)> change; // the write that finds the disk full
};

TEST(TablesOnAFullDisk, KeepEveryFileAndNameTheReason)
{
    const FieldList dbase = {FieldDef::dbase("CODE", 'C', 10), FieldDef::dbase("NOTES", 'M', 10)};
    const FieldList paradox = {FieldDef::paradox("Code", 'A', 10), FieldDef::paradox("Price", '$')};
    const QString longNote(20000, QLatin1Char('n')); // more blocks than any slack the disk has left
    const Case cases[] = {
        {"dBASE pack", "Items.dbf", dbase, [](Table& t) { return t.pack(); }},
        {"dBASE record with a memo", "Items.dbf", dbase,
         [&](Table& t) {
             return t.append() && t.setValue(u"CODE", "D") && t.setValue(u"NOTES", longNote) && t.post();
         }},
        {"Paradox post", "Items.db", paradox,
         [](Table& t) { return t.first() && t.edit() && t.setValue(u"Price", 9.5) && t.post(); }},
        {"Paradox append", "Items.db", paradox,
         [](Table& t) { return t.append() && t.setValue(u"Code", "D") && t.post(); }},
        {"Paradox delete", "Items.db", paradox, [](Table& t) { return t.first() && t.deleteRow(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FullDisk disk;
        const QString path = disk.file(QString::fromLatin1(c.file));
        QString error;
        ASSERT_TRUE(Table::create(path, c.fields, &error)) << error.toStdString();
        {
            auto table = Table::open(path, &error);
            ASSERT_TRUE(table) << error.toStdString();
            // Rows enough to fill more than one block of each file, the last one deleted (dBASE keeps it marked).
            for (int i = 0; i < 200; ++i) {
                ASSERT_TRUE(table->append() && table->setValue(0, QStringLiteral("R%1").arg(i)) &&
                            table->setValue(1, c.fields.at(1).type == 'M' ? QVariant(QStringLiteral("note %1").arg(i))
                                                                          : QVariant(i + 0.25)) &&
                            table->post())
                    << table->errorString().toStdString();
            }
            ASSERT_TRUE(table->last() && table->deleteRow()) << table->errorString().toStdString();
        }
        const QMap<QString, QByteArray> before = filesIn(disk.path());
        const QString message = disk.whileFull([&] {
            auto table = Table::open(path, &error, Table::Access::Exclusive);
            if (!table)
                return error;
            return c.change(*table) ? QStringLiteral("written") : table->errorString();
        });
        EXPECT_TRUE(message.contains(disk.reason())) << message.toStdString();
        EXPECT_TRUE(message.contains(disk.file(QStringLiteral("Items.")))) << message.toStdString(); // .dbf, .dbt, .db
        EXPECT_EQ(filesIn(disk.path()), before);
    }
}

} // namespace
