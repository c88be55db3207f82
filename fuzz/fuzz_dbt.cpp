// Fuzzes the .dbt memo reader: the input is the memo file of a fixed valid
// table whose rows point at blocks 1..N. Each input is read through a dBASE III
// table (0x83) and through a dBASE IV table (0x8B), one layout each.
#include "core/tables/DbfFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kRows = 12;

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

// NAME C(4), NOTE M(10); row i points at block i + 1, the last row has no memo.
QByteArray table(char version)
{
    const int headerLength = 32 + 2 * 32 + 1;
    const int recordLength = 1 + 4 + 10;
    QByteArray h(32, '\0');
    h[0] = version;
    h[1] = 124;
    h[2] = 1;
    h[3] = 1;
    qToLittleEndian<quint32>(kRows + 1, h.data() + 4);
    qToLittleEndian<quint16>(headerLength, h.data() + 8);
    qToLittleEndian<quint16>(recordLength, h.data() + 10);
    h[29] = 0x03;
    QByteArray name(32, '\0'), note(32, '\0');
    name.replace(0, 4, "NAME");
    name[11] = 'C';
    name[16] = 4;
    note.replace(0, 4, "NOTE");
    note[11] = 'M';
    note[16] = 10;
    QByteArray out = h + name + note + '\x0D';
    for (int i = 0; i < kRows; ++i)
        out += " row " + QByteArray::number(i + 1).rightJustified(10, ' ');
    out += QByteArray(recordLength, ' ');
    out += '\x1A';
    return out;
}

void readAll(const QString& path)
{
    QString error;
    auto t = zt::DbfFile::open(path, false, &error);
    if (!t)
        return;
    for (qint64 n = 0; n < t->slotCount(); ++n) {
        const char* raw = t->slot(n);
        if (!raw)
            return;
        t->value(raw, 0);
        t->value(raw, 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString dbf = dir.filePath(QStringLiteral("M.DBF"));
    static const QByteArray dBase3 = table(char(0x83));
    static const QByteArray dBase4 = table(char(0x8B));
    writeFile(dir.filePath(QStringLiteral("M.DBT")), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    writeFile(dbf, dBase3);
    readAll(dbf);
    writeFile(dbf, dBase4);
    readAll(dbf);
    return 0;
}
