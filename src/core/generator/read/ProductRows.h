#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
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

    QByteArrayView piece(Piece p) const
    {
        const quint32 start = p == 0 ? 0 : ends[p - 1];
        return QByteArrayView(bytes.constData() + start, ends[p] - start);
    }
};

// The rows read during one run, by record slot of the product table. Only for a run in which the product table
// does not change.
//
// With room made for every slot first (reserve), threads may insert rows of different slots while others read rows
// inserted before they were told of them: an insert then moves no row.
class ProductRows {
public:
    void reserve(qint64 count)
    {
        if (count > qint64(m_rows.size())) {
            m_rows.resize(size_t(count));
            m_kept.resize(size_t(count));
        }
    }
    const ProductRow* find(qint64 slot) const
    {
        return slot >= 0 && size_t(slot) < m_kept.size() && m_kept[size_t(slot)] ? &m_rows[size_t(slot)] : nullptr;
    }
    // Keeps row at slot with bytes as its bytes.
    const ProductRow& insert(qint64 slot, ProductRow&& row, QByteArrayView bytes)
    {
        if (size_t(slot) >= m_rows.size()) {
            m_rows.resize(size_t(slot) + 1);
            m_kept.resize(size_t(slot) + 1);
        }
        row.bytes = store(bytes);
        m_kept[size_t(slot)] = 1;
        return m_rows[size_t(slot)] = std::move(row);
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
    // Slots are record numbers from 0: the rows lie at their slot.
    std::vector<ProductRow> m_rows;
    std::vector<char> m_kept;
};

} // namespace zt
