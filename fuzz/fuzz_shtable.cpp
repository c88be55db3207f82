// Fuzzes the reader of the older version's "SHTable.Dat": any bytes either fail
// with a message or give a table that the writer reproduces in the same layout.
#include "core/pricelist/OldShippingTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    zt::OldShippingTable table;
    QString error;
    if (!zt::OldShippingTable::parse(bytes, QStringLiteral("SHTable.Dat"), &table, &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    table.rnShipOpt();
    const auto layout = size == 520 ? zt::OldShippingTable::Layout::Full : zt::OldShippingTable::Layout::Short;
    QByteArray out;
    if (!table.toBytes(layout, &out, &error))
        std::abort();
    zt::OldShippingTable back;
    if (!zt::OldShippingTable::parse(out, QStringLiteral("SHTable.Dat"), &back, &error) ||
        back.rnShipOpt() != table.rnShipOpt())
        std::abort();
    return 0;
}
