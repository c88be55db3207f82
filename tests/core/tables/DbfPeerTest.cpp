// dBASE tables exchanged with python3-dbf and dbfread (tests/peers/dbfpeer.py).
#include "core/tables/DbfFile.h"
#include "support/TestUtil.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using zt::DbfFile;
using zt::FieldDef;
using zt::test::readFile;
using zt::test::runPythonPeer;
using zt::test::TempFolder;

namespace {

// Runs the Python peer on one table and returns the "rows" array of its JSON output. If the output
// is not a JSON object, the result is an empty array, so the size check in expectRows catches it.
QJsonArray peerRows(const char* command, const QString& path)
{
    const auto r = runPythonPeer("dbfpeer.py", {command, path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object().value("rows").toArray();
}

// Our value against the peer's JSON: dates as ISO text; the peers give null
// where this program reads an empty text or memo.
void expectSame(const QVariant& ours, const QJsonValue& theirs, const std::string& where)
{
    // A key missing from the peer's row reads as undefined, and it is treated the same as an
    // explicit null.
    if (theirs.isNull() || theirs.isUndefined()) {
        EXPECT_TRUE(!ours.isValid() || (ours.typeId() == QMetaType::QString && ours.toString().isEmpty()))
            << where << ": " << ours.toString().toStdString();
        return;
    }
    // Numbers must be exactly equal, so a value must decode to the very same double the peer
    // produced.
    switch (ours.typeId()) {
    case QMetaType::QString: EXPECT_EQ(ours.toString(), theirs.toString()) << where; break;
    case QMetaType::Double: EXPECT_EQ(ours.toDouble(), theirs.toDouble()) << where; break;
    case QMetaType::Bool: EXPECT_EQ(ours.toBool(), theirs.toBool()) << where; break;
    case QMetaType::QDate: EXPECT_EQ(ours.toDate().toString(Qt::ISODate), theirs.toString()) << where; break;
    // Reached when our value is invalid, or of a type not listed above, while the peer has a
    // value.
    default: ADD_FAILURE() << where << ": null here, " << theirs.toVariant().toString().toStdString() << " there";
    }
}

// Compares every field of the listed slotList with the peer's rows, in order.
void expectRows(DbfFile& t, const QList<qint64>& slotList, const QJsonArray& rows)
{
    // ASSERT inside a void helper returns only from this helper, and the calling test carries on.
    ASSERT_EQ(rows.size(), slotList.size());
    for (int i = 0; i < slotList.size(); ++i) {
        // slot() gives null on failure, and errorString() then holds the reason.
        const char* raw = t.slot(slotList[i]);
        ASSERT_TRUE(raw) << t.errorString().toStdString();
        const QJsonObject row = rows[i].toObject();
        // Each field is looked up by its name in the peer's row object, so the order of fields in
        // the JSON does not matter.
        for (int f = 0; f < t.fields().size(); ++f) {
            const QString name = t.fields()[f].name;
            expectSame(t.value(raw, f), row.value(name),
                       "slot " + std::to_string(slotList[i]) + " " + name.toStdString());
        }
    }
}

// Returns the index of the field with exactly this name, or -1 when the table has none.
int field(const DbfFile& t, const char* name)
{
    for (int i = 0; i < t.fields().size(); ++i) {
        if (t.fields()[i].name == QLatin1String(name))
            return i;
    }
    return -1;
}

// Writes the named fields into slot n and keeps the other fields as they are. It starts from a
// copy of the existing record when n is below slotCount, and from a blank record otherwise, so n
// equal to slotCount appends a row. A caller may also pass a prepared record in raw.
bool put(DbfFile& t, qint64 n, const QVariantMap& values, QByteArray raw = {})
{
    if (raw.isEmpty())
        raw = n < t.slotCount() ? QByteArray(t.slot(n), t.recordLength()) : t.blankRecord();
    QMap<int, QVariant> memos;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int f = field(t, it.key().toLatin1().constData());
        // Memo fields are not encoded into the record. They go to write() in a map of field index
        // to value, alongside the record.
        if (t.fields()[f].kind == zt::FieldKind::Memo)
            memos.insert(f, it.value());
        else if (!t.encode(raw, f, it.value()))
            return false;
    }
    // Returns false as soon as any non-memo value is refused by encode; write() is then never
    // called.
    return t.write(n, raw, memos);
}

} // namespace

// The peer builds goods.dbf from a JSON fixture; this program then reads it and compares every row
// with the peer's own dumps.
TEST(DbfPeer, ReadsWhatPythonDbfWrote)
{
    TempFolder dir;
    const QString path = dir.file("goods.dbf");
    const auto made = runPythonPeer("dbfpeer.py", {"create", path, "@" ZT_FIXTURES_DIR "/dbase/goods.json"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    QString error;
    auto t = DbfFile::open(path, false, &error);
    ASSERT_TRUE(t) << error.toStdString();
    EXPECT_EQ(t->version(), 0x83);
    EXPECT_EQ(t->codePage().number(), 1252);
    ASSERT_EQ(t->slotCount(), 4);
    // dumpall lists all four slots, deleted ones included. dump skips the deleted slot 2, so it
    // matches slots 0, 1 and 3.
    expectRows(*t, {0, 1, 2, 3}, peerRows("dumpall", path));
    expectRows(*t, {0, 1, 3}, peerRows("dump", path));

    // The same, spelt out where the peers could agree with a wrong reading.
    EXPECT_TRUE(t->isDeleted(t->slot(2)));
    EXPECT_FALSE(t->isDeleted(t->slot(1)));
    EXPECT_EQ(t->value(t->slot(1), field(*t, "NAME")).toString(), QString::fromUtf8("Straße € Karte"));
    EXPECT_TRUE(t->isNull(t->slot(1), field(*t, "STOCK")));
    EXPECT_EQ(t->number(t->slot(1), field(*t, "PRICE")), -12.75);
    // The line breaks stored in the memo come back unchanged as CR LF pairs.
    EXPECT_EQ(t->value(t->slot(3), field(*t, "NOTES")).toString(), QString("eins\r\nzwei\r\ndrei"));
    EXPECT_EQ(t->value(t->slot(3), field(*t, "WEIGHT")).toDouble(), 1234567.1234);
}

// Builds a table here, edits it, and checks that the peer reads every state of it. The states are
// after the edits, after a delete, after a pack, and after an append that follows the pack.
TEST(DbfPeer, PeersReadWhatWeWroteBeforeAndAfterPack)
{
    TempFolder dir;
    const QString path = dir.file("stock.dbf");
    QString error;
    ASSERT_TRUE(DbfFile::create(path,
                                {FieldDef::dbase("CODE", 'C', 8), FieldDef::dbase("NAME", 'C', 24),
                                 FieldDef::dbase("PRICE", 'N', 10, 2), FieldDef::dbase("WEIGHT", 'F', 12, 4),
                                 FieldDef::dbase("STOCK", 'N', 6, 0), FieldDef::dbase("ACTIVE", 'L'),
                                 FieldDef::dbase("ADDED", 'D'), FieldDef::dbase("NOTES", 'M')},
                                &error))
        << error.toStdString();
    auto t = DbfFile::open(path, true, &error);
    ASSERT_TRUE(t) << error.toStdString();
    ASSERT_TRUE(put(*t, 0,
                    {{"CODE", "A-1"},
                     {"NAME", QString::fromUtf8("Café € ß")},
                     {"PRICE", 3.5},
                     {"WEIGHT", 0.1234},
                     {"STOCK", 7},
                     {"ACTIVE", true},
                     {"ADDED", QDate(2024, 2, 29)},
                     {"NOTES", QString::fromUtf8("first line\r\nsecond — line")}}))
        << t->errorString().toStdString();
    // PRICE is given as the whole number -1, which the N(10,2) field must accept like a double.
    ASSERT_TRUE(put(*t, 1, {{"CODE", "B-2"}, {"NAME", "to delete"}, {"PRICE", -1}, {"NOTES", "gone soon"}}));
    // Null PRICE and null NOTES must come back as null from the peer, or as empty for the memo.
    ASSERT_TRUE(put(*t, 2, {{"CODE", "C-3"}, {"PRICE", QVariant()}, {"ACTIVE", false}, {"NOTES", QVariant()}}));
    // Each value fills its field to the edge: -99999 is 6 characters in the N(6,0) field, and
    // 99999.99 is 8 of the 10 characters of PRICE.
    ASSERT_TRUE(put(*t, 3, {{"CODE", "D-4"}, {"PRICE", 99999.99}, {"STOCK", -99999}, {"NOTES", "kept"}}));
    // An edit, a memo replaced, a delete.
    ASSERT_TRUE(put(*t, 0, {{"PRICE", 4.25}, {"NOTES", QString::fromUtf8("replaced\r\nmemo ü")}}));
    // An empty memo: the peer reports null, which expectSame accepts against an empty string.
    ASSERT_TRUE(put(*t, 3, {{"NOTES", QString()}}));
    // remove() only marks the row, so dumpall still shows it with _deleted set and its memo
    // readable.
    ASSERT_TRUE(t->remove(1));

    const QJsonArray visible = peerRows("dump", path);
    expectRows(*t, {0, 2, 3}, visible);
    EXPECT_EQ(visible[0].toObject().value("NOTES").toString(), QString::fromUtf8("replaced\r\nmemo ü"));
    EXPECT_EQ(visible[0].toObject().value("PRICE").toDouble(), 4.25);
    const QJsonArray all = peerRows("dumpall", path);
    expectRows(*t, {0, 1, 2, 3}, all);
    ASSERT_EQ(all.size(), 4);
    EXPECT_TRUE(all[1].toObject().value("_deleted").toBool());
    EXPECT_EQ(all[1].toObject().value("NOTES").toString(), QString("gone soon"));

    // The memo companion takes the table's base name with the .dbt extension.
    const QString dbt = dir.file("stock.dbt");
    const QByteArray memoBefore = readFile(dbt);
    ASSERT_TRUE(t->pack()) << t->errorString().toStdString();
    EXPECT_EQ(readFile(dbt), memoBefore); // memos and their references stay as they are
    ASSERT_EQ(t->slotCount(), 3);
    const QJsonArray packed = peerRows("dumpall", path);
    ASSERT_EQ(packed.size(), 3);
    for (const QJsonValue& row : packed)
        EXPECT_FALSE(row.toObject().value("_deleted").toBool());
    expectRows(*t, {0, 1, 2}, packed);
    // After the pack, slots 0, 1 and 2 hold the rows the peer showed as visible before it, in the
    // same order.
    expectRows(*t, {0, 1, 2}, visible); // the same rows as before the pack
    // A 32-byte header, one 32-byte descriptor for each of the 8 fields, one terminator byte, the
    // three remaining records, and one closing byte.
    EXPECT_EQ(readFile(path).size(), 32 + 8 * 32 + 1 + 3 * t->recordLength() + 1);

    // The handle goes on working after the pack.
    ASSERT_TRUE(put(*t, 3, {{"CODE", "E-5"}, {"NOTES", "after pack"}}));
    const QJsonArray last = peerRows("dump", path);
    ASSERT_EQ(last.size(), 4);
    EXPECT_EQ(last[3].toObject().value("NOTES").toString(), QString("after pack"));
}
