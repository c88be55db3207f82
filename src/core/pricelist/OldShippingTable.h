#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace zt {

// The shipping settings of the older version, "SHTable.Dat" in a list folder: a
// fixed-layout little-endian file of two side blocks, retail first, then reseller.
//
// Side block (260 bytes in the 520-byte layout, 256 in the earlier 512-byte one):
//   0  int32     grouping: 0 "All Items in a Group", 1 "Items of the Same Type"
//   4  int32     cost mode: 0 "Fixed for Items within Range", 1 "For Each Item"
//   8  int32     not used
//  12  int32     number of ranges in use, 0 to 6
//  16  6 int32   upper bounds of the ranges; 0 marks the open-ended range
//  40  6 x 6     costs, one row per range, columns A to F, each a Real48
// 256  uint8     weight based (520-byte layout only; 0 in the 512-byte one)
// 257  3 bytes   filler
class OldShippingTable {
public:
    static constexpr int kRanges = 6;
    static constexpr int kColumns = 6;
    static constexpr qint64 kFullSize = 520;
    static constexpr qint64 kShortSize = 512;

    enum class Layout { Full, Short };

    struct Side {
        int grouping = 0;
        int costMode = 0;
        int rangeCount = 0;
        std::array<qint32, kRanges> bounds{};
        std::array<std::array<double, kColumns>, kRanges> costs{}; // [range][column A..F]
        bool weightBased = false;
    };

    Side retail;
    Side reseller;

    // Reads the file at path. A file of exactly 520 bytes is the full layout; any
    // other size of at least 512 bytes is read as the 512-byte layout from its first
    // 512 bytes. A shorter file, a range count outside 0..6, or a grouping or cost
    // mode other than 0 or 1 is an error whose message names the file.
    static bool read(const QString& path, OldShippingTable* table, QString* error);
    // The same over the file's bytes; fileName only goes into messages.
    static bool parse(const QByteArray& data, const QString& fileName, OldShippingTable* table, QString* error);

    // The bytes of the file in a layout (the weight flags are lost in the short one).
    // Fails for a cost that a Real48 cannot hold.
    bool toBytes(Layout layout, QByteArray* out, QString* error) const;
    bool write(const QString& path, Layout layout, QString* error) const;

    // The registry's RNSHIPOPT: for retail then reseller, "T" or "F" for weight
    // based, then the grouping and the cost mode as digits ("F00F00" for defaults).
    QString rnShipOpt() const;
};

} // namespace zt
