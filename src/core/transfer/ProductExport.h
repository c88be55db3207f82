#pragma once

#include "core/base/Csv.h"

#include <QByteArray>
#include <QString>

namespace zt {

class PriceListStore;
class Progress;

namespace ProductTransfer {

struct ExportOptions {
    Csv::Format format;
    QString category; // only the products of the category of this name; empty: every category
};

// The products of the open list as a file's bytes: categories in the list's order, the
// products of each in the catalogue window's order. *count gets the number of products.
bool exportProducts(PriceListStore& data, const ExportOptions& options, Progress* progress, QByteArray* out, int* count,
                    QString* error);
// The same into a file, which is replaced only when it is complete.
bool exportProductsToFile(PriceListStore& data, const QString& path, const ExportOptions& options, Progress* progress,
                          int* count, QString* error);

} // namespace ProductTransfer
} // namespace zt
