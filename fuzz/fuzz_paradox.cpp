// Fuzzes the Paradox .db reader: the input is a whole table file, opened
// read-only, and every field of every record is read. A small valid .mb file
// lies beside it (a 140-byte memo at pointer 63 of the sub-allocated block at
// 4096 and a 3000-byte memo in the single-blob block at 8192, as the memo seed
// refers to), so memo reads reach the .mb reader too.
#include "core/tables/ParadoxFile.h"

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
    QByteArray mb(3 * 4096, '\0');
    mb[1] = 1; // header block: type 0, one 4 KB unit
    // Sub-allocated block: type 3, pointer 63 -> chunk 21, 9 chunks, 12 bytes in the last.
    mb[4096] = 3;
    mb[4096 + 1] = 1;
    const int entry = 4096 + 12 + 63 * 5;
    mb[entry] = 21;
    mb[entry + 1] = 9;
    mb[entry + 4] = 12;
    for (int i = 0; i < 140; ++i)
        mb[4096 + 21 * 16 + i] = static_cast<char>('a' + i % 26);
    // Single-blob block: type 2, one unit, length 3000.
    mb[8192] = 2;
    mb[8192 + 1] = 1;
    mb[8192 + 3] = static_cast<char>(3000 & 0xFF);
    mb[8192 + 4] = static_cast<char>(3000 >> 8);
    return mb;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.db"));
    static bool ready = false;
    if (!ready) {
        writeFile(dir.filePath(QStringLiteral("fuzz.mb")), memoFile());
        ready = true;
    }
    writeFile(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    QString error;
    auto table = zt::ParadoxFile::open(path, false, &error);
    if (!table)
        return 0;
    for (qint64 n = 0; n < table->slotCount(); ++n) {
        const char* raw = table->slot(n);
        for (int f = 0; f < table->fields().size(); ++f) {
            (void)table->isNull(raw, f);
            (void)table->number(raw, f);
            (void)table->value(raw, f);
        }
    }
    return 0;
}
