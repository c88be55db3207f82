#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zt {

class Table;

// What the price pages write of one product, read and made into page bytes once: the texts in their escaped
// Windows-1252 forms and the numbers of both sides. A generation run writes every product on a category page and
// perhaps on a specials page, for retail and for reseller; with the rows kept, each product is read from the
// tables once per run.
struct ProductRow {
    enum Piece { CodeScript, NameShopper, NameScript, DescLines, CellHead, CellTail, PieceCount };
    QByteArray bytes;           // the pieces one after another
    quint32 ends[PieceCount]{}; // where each piece ends in bytes
    bool hasThumbnail = false;  // the code cell shows a picture: the side's picture folder goes between the pieces
    qint64 optionSets[4]{};
    bool newLine[4]{};
    qint64 dispType = 0;
    double weight = 0, qtyWeight = 0;
    double priceInc[2]{}, priceEx[2]{}, ship[2]{}; // retail, reseller
    QString code;                                  // CODE trimmed, as stored

    QByteArrayView piece(Piece p) const
    {
        const quint32 start = p == 0 ? 0 : ends[p - 1];
        return QByteArrayView(bytes.constData() + start, ends[p] - start);
    }
};

// The rows read during one run, by record slot of the product table.
//
// Threads may insert rows while others read rows inserted before they were told of them: a row never moves once
// kept, whatever the table does meanwhile. The room made by the first reserve() (the table's slot count as the run
// begins) is never reallocated; a slot beyond it (the table grew during the run, another program adding products)
// is kept on its own. A slot is kept once: a second insert of it (the row changed between two readers' tables)
// gives the row kept first.
class ProductRows {
public:
    ProductRows() = default;
    ProductRows(const ProductRows&) = delete;
    ProductRows& operator=(const ProductRows&) = delete;

    // Makes room for slots 0 .. count-1 by their number; only the first call does, before any row is kept.
    void reserve(qint64 count)
    {
        if (m_room > 0 || count <= 0 || m_anyExtra)
            return;
        m_rows = std::make_unique<Entry[]>(size_t(count));
        m_room = count;
    }
    const ProductRow* find(qint64 slot) const
    {
        if (slot < 0)
            return nullptr;
        if (slot < m_room) {
            const Entry& entry = m_rows[size_t(slot)];
            return entry.state.load(std::memory_order_acquire) == kKept ? &entry.row : nullptr;
        }
        const std::lock_guard lock(m_extraMutex);
        const auto it = m_extra.find(slot);
        return it == m_extra.end() ? nullptr : it->second.get();
    }
    // Keeps row at slot with bytes as its bytes; the row kept at the slot.
    const ProductRow& insert(qint64 slot, ProductRow&& row, QByteArrayView bytes)
    {
        if (slot >= 0 && slot < m_room) {
            Entry& entry = m_rows[size_t(slot)];
            int empty = kEmpty;
            if (entry.state.compare_exchange_strong(empty, kWriting, std::memory_order_acquire)) {
                row.bytes = store(bytes);
                entry.row = std::move(row);
                entry.state.store(kKept, std::memory_order_release);
            } else {
                while (entry.state.load(std::memory_order_acquire) != kKept) // another thread keeps it now
                    std::this_thread::yield();
            }
            return entry.row;
        }
        const std::lock_guard lock(m_extraMutex);
        m_anyExtra = true;
        std::unique_ptr<ProductRow>& kept = m_extra[slot];
        if (!kept) {
            row.bytes = store(bytes);
            kept = std::make_unique<ProductRow>(std::move(row));
        }
        return *kept;
    }

    // Calls f(slot, row) for each row kept, in the order of the slots; only once no thread keeps rows any more.
    template <class F> void forEachKept(F&& f) const
    {
        for (qint64 slot = 0; slot < m_room; ++slot) {
            const Entry& entry = m_rows[size_t(slot)];
            if (entry.state.load(std::memory_order_acquire) == kKept)
                f(slot, entry.row);
        }
        const std::lock_guard lock(m_extraMutex);
        std::vector<qint64> extra;
        extra.reserve(m_extra.size());
        for (const auto& kept : m_extra)
            extra.push_back(kept.first);
        std::sort(extra.begin(), extra.end());
        for (const qint64 slot : extra)
            f(slot, *m_extra.at(slot));
    }

    // The specials of the run in the order of the specials query, once the first specials page has read them.
    struct Special {
        qint64 slot;
        bool retail, reseller;
    };
    bool specialsKnown() const { return m_specialsKnown; }
    const std::vector<Special>& specials() const { return m_specials; }
    void setSpecials(std::vector<Special> specials)
    {
        m_specials = std::move(specials);
        m_specialsKnown = true;
    }

private:
    // The bytes of the rows lie in large blocks, so that a run's hundred thousand rows are a few allocations to
    // make and to free; a row's bytes refer to its place there.
    QByteArray store(QByteArrayView bytes)
    {
        const qsizetype size = bytes.size();
        if (size == 0)
            return QByteArray();
        const std::lock_guard lock(m_blockMutex); // rows of different slots may come from two threads
        if (m_blocks.empty() || m_blockUsed + size > m_blockSize) {
            m_blockSize = std::max<qsizetype>(kBlockBytes, size);
            m_blocks.push_back(std::make_unique<char[]>(size_t(m_blockSize)));
            m_blockUsed = 0;
        }
        char* at = m_blocks.back().get() + m_blockUsed;
        std::memcpy(at, bytes.data(), size_t(size));
        m_blockUsed += size;
        return QByteArray::fromRawData(at, size);
    }
    static constexpr qsizetype kBlockBytes = 1024 * 1024;
    std::mutex m_blockMutex;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    qsizetype m_blockUsed = 0;
    qsizetype m_blockSize = 0;

    std::vector<Special> m_specials;
    bool m_specialsKnown = false;

    enum : int { kEmpty, kWriting, kKept };
    struct Entry {
        std::atomic<int> state{kEmpty};
        ProductRow row;
    };
    // Slots are record numbers from 0: the rows of slots below m_room lie at their slot, made once.
    std::unique_ptr<Entry[]> m_rows;
    qint64 m_room = 0;
    // The rows of slots beyond the room, each where it was first put.
    mutable std::mutex m_extraMutex;
    std::unordered_map<qint64, std::unique_ptr<ProductRow>> m_extra;
    std::atomic<bool> m_anyExtra = false;
};

} // namespace zt
