#pragma once

#include "core/base/Progress.h"
#include "core/pricelist/ListSchema.h"
#include "core/transfer/ProductImportPlan.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <array>
#include <memory>

namespace zt {

class PriceListStore;
class Table;

namespace ProductTransfer {

// What export, import planning and import writing share: the product table's fields and
// widths, a product's values read from a row, and progress in steps.

// Widths of the product table's text fields and of the names the file refers to.
inline constexpr int kCodeWidth = 25;
inline constexpr int kProductWidth = 80;
inline constexpr int kUrlWidth = 250;
inline constexpr int kThumbnailWidth = 30;
inline constexpr int kCategoryWidth = 40;
inline constexpr int kTitleWidth = 30;
// The stored amounts are N(19,8).
inline constexpr int kAmountWidth = 19;
inline constexpr int kAmountDecimals = 8;
inline constexpr int kShipNone = 6;

// Progress in at most about a hundred steps, whatever the number of rows.
class Steps {
public:
    Steps(Progress* progress, const QString& caption, qint64 total) : m_progress(progress)
    {
        m_per = std::max<qint64>(1, total / 100);
        if (m_progress)
            m_progress->start(caption, static_cast<int>((total + m_per - 1) / m_per));
    }
    ~Steps()
    {
        if (m_progress)
            m_progress->finish();
    }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;
    void tick()
    {
        if (m_progress && ++m_count % m_per == 0)
            m_progress->step();
    }

private:
    Progress* m_progress;
    qint64 m_per = 1;
    qint64 m_count = 0;
};

// Sets *error (when given) and returns false.
bool failWith(QString* error, const QString& message);

// One of the list's tables, open for reading only.
std::unique_ptr<Table> openReadOnly(PriceListStore& data, ListTable table, QString* error);

// Field indexes of the product table.
struct ProductFields {
    int code, product, catId, buy, tax, retail, reseller, url, nSpec, rSpec, nShip, rShip, thumbnail, useBoth, weight,
        qtyWeight, dispType, desc;
    std::array<int, 4> opt, nl;

    explicit ProductFields(const Table& t);
    bool complete() const;
};

// A product's values from the current row of the product table.
ProductValues readProduct(const Table& t, const ProductFields& f);
// The same from the stored fields' values, as value() gives them.
ProductValues fromValues(const QList<QVariant>& values, const ProductFields& f);
// Equal as stored: amounts keep eight decimals.
bool sameAmount(double a, double b);
bool sameProduct(const ProductValues& a, const ProductValues& b);

} // namespace ProductTransfer
} // namespace zt
