// Table engine benchmark: builds a product table and times whole-table reads and single-row posts.
//   table_bench build FILE ROWS      build a product table of ROWS rows (a memo on every tenth row)
//   table_bench read-all FILE        read every field of every row, memos included
//   table_bench sum FILE             sum BUYPRICE over all rows
//   table_bench post FILE COUNT      change one row and post it COUNT times; prints microseconds per post
// Every command prints one line "result=... seconds=..." for the driver script.
#include "core/tables/Table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using zt::FieldDef;
using zt::Table;

namespace {

// dBASE-style fields: C is text of the given width, N is numeric with width and decimals, L is
// logical, and M is a memo. There are 26 fields in all, four of them OPTID1 to OPTID4 and four NL1
// to NL4.
zt::FieldList productFields()
{
    zt::FieldList f{FieldDef::dbase("CODE", 'C', 25),          FieldDef::dbase("PRODUCT", 'C', 80),
                    FieldDef::dbase("CATID", 'N', 10, 0),      FieldDef::dbase("BUYPRICE", 'N', 14, 4),
                    FieldDef::dbase("TAXRATE", 'N', 10, 4),    FieldDef::dbase("NORMALMU", 'N', 14, 4),
                    FieldDef::dbase("RESELLERMU", 'N', 14, 4), FieldDef::dbase("URLADDRESS", 'C', 250),
                    FieldDef::dbase("NSPEC", 'L', 1),          FieldDef::dbase("RSPEC", 'L', 1),
                    FieldDef::dbase("NSHIP", 'N', 2, 0),       FieldDef::dbase("RSHIP", 'N', 2, 0),
                    FieldDef::dbase("THUMBNAIL", 'C', 30),     FieldDef::dbase("USEBOTH", 'L', 1),
                    FieldDef::dbase("WEIGHT", 'N', 10, 3),     FieldDef::dbase("QTYWEIGHT", 'N', 10, 3)};
    for (int i = 1; i <= 4; ++i)
        f.append(FieldDef::dbase(QStringLiteral("OPTID%1").arg(i), 'N', 10, 0));
    for (int i = 1; i <= 4; ++i)
        f.append(FieldDef::dbase(QStringLiteral("NL%1").arg(i), 'L', 1));
    f.append(FieldDef::dbase("PDESC", 'M', 10));
    f.append(FieldDef::dbase("DISPTYPE", 'N', 6, 0));
    return f;
}

// Peak resident memory of this process image in kB (VmHWM; not counting the launcher before exec).
long peakKb()
{
    // Returns -1 if the status file cannot be read or has no VmHWM line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

int die(const QString& message)
{
    std::fprintf(stderr, "table_bench: %s\n", qPrintable(message));
    return 1;
}

// Any earlier table at FILE is deleted first, so every build starts empty.
int build(const QString& path, int rows)
{
    QString error;
    for (const QString& file : Table::tableFiles(path))
        QFile::remove(file);
    if (!Table::create(path, productFields(), &error))
        return die(error);
    auto t = Table::open(path, &error, Table::Access::Exclusive);
    if (!t)
        return die(error);
    const QString memo = QStringLiteral("A detailed description of the product, with its uses, its sizes and its "
                                        "care.\r\nSecond paragraph: delivery in three to five days; returns within "
                                        "thirty days of purchase. Made of recycled materials where possible, "
                                        "packed in card. Ask us about larger quantities.");
    for (int i = 0; i < rows; ++i) {
        bool ok = t->append() && t->setValue(u"CODE", QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'))) &&
                  t->setValue(u"PRODUCT", QStringLiteral("Product number %1, blue, large").arg(i)) &&
                  t->setValue(u"CATID", i % 40) && t->setValue(u"BUYPRICE", 1.25 + (i % 1000) * 0.5) &&
                  t->setValue(u"TAXRATE", 1.1) && t->setValue(u"NORMALMU", 2.5) && t->setValue(u"RESELLERMU", 1.5) &&
                  t->setValue(u"URLADDRESS", QStringLiteral("https://example.com/products/%1.html").arg(i)) &&
                  t->setValue(u"NSPEC", i % 7 == 0) && t->setValue(u"RSPEC", false) && t->setValue(u"NSHIP", i % 7) &&
                  t->setValue(u"RSHIP", 6) && t->setValue(u"THUMBNAIL", QStringLiteral("thumb%1.jpg").arg(i % 100)) &&
                  t->setValue(u"USEBOTH", true) && t->setValue(u"WEIGHT", 0.25) && t->setValue(u"QTYWEIGHT", 1) &&
                  t->setValue(u"OPTID1", i % 3) && t->setValue(u"OPTID2", -1) && t->setValue(u"OPTID3", -1) &&
                  t->setValue(u"OPTID4", -1) && t->setValue(u"NL1", false) && t->setValue(u"DISPTYPE", 2);
        // Only rows 0, 10, 20 and so on get the memo, so one row in ten carries PDESC.
        if (ok && i % 10 == 0)
            ok = t->setValue(u"PDESC", memo);
        if (!ok || !t->post())
            return die(t->errorString());
    }
    // The build itself is not timed, so seconds is always 0 and result is the number of rows
    // written.
    std::printf("result=%d seconds=0 peak_kb=%ld\n", rows, peakKb());
    return 0;
}

// The timer starts after opening, so only the reading is measured.
int readAll(const QString& path)
{
    QString error;
    auto t = Table::open(path, &error, Table::Access::ReadOnly);
    if (!t)
        return die(error);
    QElapsedTimer timer;
    timer.start();
    qint64 chars = 0;
    double sum = 0;
    qint64 rows = 0;
    const int count = t->fieldCount();
    for (t->first(); !t->atEnd(); t->next()) {
        for (int f = 0; f < count; ++f) {
            const QVariant v = t->value(f);
            if (v.typeId() == QMetaType::QString)
                chars += v.toString().size();
            else
                sum += v.toDouble();
        }
        ++rows;
    }
    // The loop has no error exit of its own, so errorString() is checked after it.
    if (!t->errorString().isEmpty())
        return die(t->errorString());
    std::printf("result=%lld/%lld/%.2f seconds=%.6f peak_kb=%ld\n", static_cast<long long>(rows),
                static_cast<long long>(chars), sum, timer.nsecsElapsed() / 1e9, peakKb());
    return 0;
}

int sum(const QString& path)
{
    QString error;
    auto t = Table::open(path, &error, Table::Access::ReadOnly);
    if (!t)
        return die(error);
    QElapsedTimer timer;
    timer.start();
    // The field index is looked up once, outside the loop, so each row costs only the number read.
    const int f = t->fieldIndex(u"BUYPRICE");
    double total = 0;
    for (t->first(); !t->atEnd(); t->next())
        total += t->number(f);
    std::printf("result=%.4f seconds=%.6f peak_kb=%ld\n", total, timer.nsecsElapsed() / 1e9, peakKb());
    return 0;
}

// Opens with the default access, since this command writes.
int post(const QString& path, int count)
{
    QString error;
    auto t = Table::open(path, &error);
    if (!t)
        return die(error);
    const int f = t->fieldIndex(u"BUYPRICE");
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        // Edits the row the cursor stands on after opening, every time. The value cycles through
        // 10 to 14, so each post differs from the one before.
        if (!t->edit() || !t->setValue(f, 10.0 + i % 5) || !t->post())
            return die(t->errorString());
    }
    // seconds here is the total time divided by count, that is, the time per post.
    std::printf("result=%d seconds=%.9f peak_kb=%ld\n", count, timer.nsecsElapsed() / 1e9 / count, peakKb());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Arguments are checked with >=, so extra ones are ignored. Counts that are not numbers become
    // 0.
    if (args.size() >= 4 && args[1] == QLatin1String("build"))
        return build(args[2], args[3].toInt());
    if (args.size() >= 3 && args[1] == QLatin1String("read-all"))
        return readAll(args[2]);
    if (args.size() >= 3 && args[1] == QLatin1String("sum"))
        return sum(args[2]);
    if (args.size() >= 4 && args[1] == QLatin1String("post"))
        return post(args[2], args[3].toInt());
    return die(QStringLiteral("usage: table_bench build|read-all|sum|post FILE [ROWS|COUNT]"));
}
