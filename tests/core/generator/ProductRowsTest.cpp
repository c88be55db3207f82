// The run's product rows, shared by the threads that read the tables and those that write the pages: a kept row
// stays where it is, whatever the product table does during the run.
#include "core/generator/read/ProductRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace zt;

namespace {

ProductRow rowWeighing(double weight)
{
    ProductRow row;
    row.weight = weight;
    return row;
}

TEST(ProductRows, RowsStayPutWhileTheTableGrowsPastTheRoomMade)
{
    // Room for the slots the table had as the run began; another program then adds products, and a reader with a
    // table opened later reads rows past that room while a page writer reads the rows it was told of.
    constexpr qint64 kRoom = 1000;
    constexpr qint64 kGrown = 50000;
    ProductRows rows;
    rows.reserve(kRoom);
    const ProductRow& first = rows.insert(0, rowWeighing(0), "slot 0");
    std::atomic<qint64> told = 0; // slots below it are kept
    std::atomic<int> wrong = 0;
    std::thread writer([&] {
        for (qint64 seen = 0; seen < kGrown;) {
            const qint64 upTo = told.load();
            for (; seen < upTo; ++seen) {
                const ProductRow* row = rows.find(seen);
                if (!row || row->weight != double(seen) || row->bytes != QByteArray("slot ") + QByteArray::number(seen))
                    ++wrong;
            }
            if (first.weight != 0 || first.bytes != "slot 0")
                ++wrong;
        }
    });
    for (qint64 slot = 1; slot < kGrown; ++slot) {
        const QByteArray bytes = QByteArray("slot ") + QByteArray::number(slot);
        rows.insert(slot, rowWeighing(double(slot)), bytes);
        told = slot + 1;
    }
    writer.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(rows.find(0), &first);
    EXPECT_EQ(first.bytes, "slot 0");
    EXPECT_EQ(rows.find(kGrown), nullptr);
}

TEST(ProductRows, ASlotIsKeptOnceInsideAndBeyondTheRoom)
{
    // Two readers may meet the same slot when the table changed between their tables: the row kept first stays.
    ProductRows rows;
    rows.reserve(4);
    for (const qint64 slot : {qint64(2), qint64(9)}) {
        const ProductRow& kept = rows.insert(slot, rowWeighing(1), "first");
        const ProductRow& again = rows.insert(slot, rowWeighing(2), "second");
        EXPECT_EQ(&again, &kept) << slot;
        EXPECT_EQ(kept.weight, 1) << slot;
        EXPECT_EQ(kept.bytes, "first") << slot;
        EXPECT_EQ(rows.find(slot), &kept) << slot;
    }
    EXPECT_EQ(rows.find(3), nullptr);
    EXPECT_EQ(rows.find(-1), nullptr);
}

} // namespace
