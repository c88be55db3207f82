/*
 * Reads and writes the old shipping file: two sides, retail then reseller, each holding
 * little-endian 32-bit options, a range count, range bounds and 6-byte real costs. The full layout
 * adds a weight-based flag byte to each side. read() loads the bytes and parse() validates and
 * decodes them; write() encodes through toBytes() and replaces the file whole. rnShipOpt() turns
 * both sides' options into the registry's text.
 */
#include "core/pricelist/OldShippingTable.h"

#include "core/base/Real48.h"
#include "core/base/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace zt {
namespace {

// Byte sizes of one side in the full and short layouts; the offsets that follow are relative to
// the start of a side.
constexpr int kFullSide = 260;
constexpr int kShortSide = 256;
constexpr int kGrouping = 0;
constexpr int kCostMode = 4;
constexpr int kRangeCount = 12;
constexpr int kBounds = 16;
constexpr int kCosts = 40;
// The flag byte sits just past the 256 bytes of a short side, so only the full layout has it.
constexpr int kWeight = 256;

bool setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

QString sideName(int side)
{
    return side == 0 ? QStringLiteral("retail") : QStringLiteral("reseller");
}

} // namespace

bool OldShippingTable::read(const QString& path, OldShippingTable* table, QString* error)
{
    const QString name = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return setError(error, QStringLiteral("Cannot read %1: %2").arg(name, file.errorString()));
    // One byte past the full layout is read, so that a longer file cannot match the full size
    // exactly.
    const QByteArray data = file.read(kFullSize + 1);
    if (file.error() != QFileDevice::NoError)
        return setError(error, QStringLiteral("Cannot read %1: %2").arg(name, file.errorString()));
    // One byte past the full layout is enough to tell a longer file, read as the short layout.
    return parse(data, name, table, error);
}

bool OldShippingTable::parse(const QByteArray& data, const QString& fileName, OldShippingTable* table, QString* error)
{
    if (data.size() < kShortSize)
        return setError(error, QStringLiteral("%1 is too short: %2 bytes, where the shipping settings take %3")
                                   .arg(fileName)
                                   .arg(data.size())
                                   .arg(kShortSize));
    // Only the size decides the layout; any size but 520 is the short layout plus what follows it.
    const bool full = data.size() == kFullSize;
    // The reseller side starts at 260 in a full file and at 256 in any other; a 521-byte read is
    // decoded as the short layout.
    const int sideSize = full ? kFullSide : kShortSide;
    OldShippingTable result;
    for (int n = 0; n < 2; ++n) {
        const char* p = data.constData() + n * sideSize;
        Side& side = n == 0 ? result.retail : result.reseller;
        side.grouping = qFromLittleEndian<qint32>(p + kGrouping);
        side.costMode = qFromLittleEndian<qint32>(p + kCostMode);
        side.rangeCount = qFromLittleEndian<qint32>(p + kRangeCount);
        // The count is checked, though all kRanges bounds and cost rows are decoded whatever the
        // count is.
        if (side.rangeCount < 0 || side.rangeCount > kRanges)
            return setError(error, QStringLiteral("%1 is damaged: the %2 shipping table has %3 ranges, at most %4 "
                                                  "are possible")
                                       .arg(fileName, sideName(n))
                                       .arg(side.rangeCount)
                                       .arg(kRanges));
        // Grouping and cost mode each must be 0 or 1, since rnShipOpt writes them as single
        // digits.
        if ((side.grouping != 0 && side.grouping != 1) || (side.costMode != 0 && side.costMode != 1))
            return setError(error, QStringLiteral("%1 is damaged: the %2 shipping options are %3 and %4, where 0 "
                                                  "or 1 is expected")
                                       .arg(fileName, sideName(n))
                                       .arg(side.grouping)
                                       .arg(side.costMode));
        for (int k = 0; k < kRanges; ++k) {
            side.bounds[k] = qFromLittleEndian<qint32>(p + kBounds + 4 * k);
            for (int c = 0; c < kColumns; ++c)
                side.costs[k][c] = Real48::decode(p + kCosts + (k * kColumns + c) * Real48::kSize);
        }
        // Short files have no flag byte, so weightBased is false for them.
        side.weightBased = full && p[kWeight] != 0;
    }
    *table = result;
    return true;
}

bool OldShippingTable::toBytes(Layout layout, QByteArray* out, QString* error) const
{
    const int sideSize = layout == Layout::Full ? kFullSide : kShortSide;
    // Zero-filled, so any bytes the fields do not cover are written as 0.
    QByteArray data(2 * sideSize, '\0');
    for (int n = 0; n < 2; ++n) {
        char* p = data.data() + n * sideSize;
        const Side& side = n == 0 ? retail : reseller;
        qToLittleEndian<qint32>(side.grouping, p + kGrouping);
        qToLittleEndian<qint32>(side.costMode, p + kCostMode);
        qToLittleEndian<qint32>(side.rangeCount, p + kRangeCount);
        for (int k = 0; k < kRanges; ++k) {
            qToLittleEndian<qint32>(side.bounds[k], p + kBounds + 4 * k);
            for (int c = 0; c < kColumns; ++c) {
                // A cost that Real48 cannot hold fails the whole encode, and *out is left
                // unchanged.
                if (!Real48::encode(side.costs[k][c], p + kCosts + (k * kColumns + c) * Real48::kSize))
                    return setError(
                        error, QStringLiteral("the cost %1 cannot be stored as a 6-byte real").arg(side.costs[k][c]));
            }
        }
        if (layout == Layout::Full)
            p[kWeight] = side.weightBased ? 1 : 0;
    }
    *out = data;
    return true;
}

bool OldShippingTable::write(const QString& path, Layout layout, QString* error) const
{
    QByteArray data;
    if (!toBytes(layout, &data, error))
        return false;
    QString reason;
    // Any non-empty return is taken as failure, reported with reason.
    if (!ReplacingFile::writeWhole(path, data, ReplacingFile::Sync::Now, &reason).isEmpty())
        return setError(error, QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason));
    return true;
}

QString OldShippingTable::rnShipOpt() const
{
    QString s;
    // Three characters per side, retail first: T or F, then grouping, then cost mode. A
    // weight-based retail side with 1 and 0 and a reseller side with 0 and 1 give "T10F01".
    for (const Side* side : {&retail, &reseller})
        s += QLatin1Char(side->weightBased ? 'T' : 'F') + QString::number(side->grouping) +
             QString::number(side->costMode);
    return s;
}

} // namespace zt
