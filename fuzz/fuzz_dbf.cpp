// Fuzzes the .dbf reader: the input is a whole table file. A small valid memo
// file lies beside it, so memo fields are read too.
#include "core/tables/DbfFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

QByteArray memoFile()
{
    // Block 1: a dBASE IV memo (FF FF 08 00, length 13), which ends in 0x1A for
    // the dBASE III reading too; block 2: a dBASE III memo.
    QByteArray m(512, '\0');
    m[0] = 3;
    QByteArray b1("\xFF\xFF\x08\x00\x0D\x00\x00\x00hello\x1A\x1A", 15);
    b1.append(QByteArray(512 - b1.size(), '\0'));
    QByteArray b2("second memo\r\nline\x1A\x1A");
    b2.append(QByteArray(512 - b2.size(), '\0'));
    return m + b1 + b2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("T.DBF"));
    static bool ready = false;
    if (!ready) {
        writeFile(dir.filePath(QStringLiteral("T.DBT")), memoFile());
        ready = true;
    }
    writeFile(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    QString error;
    auto table = zt::DbfFile::open(path, false, &error);
    if (!table)
        return 0;
    const int fields = int(table->fields().size());
    for (qint64 n = 0; n < table->slotCount(); ++n) {
        const char* raw = table->slot(n);
        if (!raw)
            break;
        table->isDeleted(raw);
        for (int f = 0; f < fields; ++f) {
            table->isNull(raw, f);
            table->number(raw, f);
            table->value(raw, f);
            raw = table->slot(n); // raw is only valid until the next call
            if (!raw)
                return 0;
        }
    }
    return 0;
}
