#pragma once

#include "core/transfer/ProductTransfer.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace zt {

class PriceListStore;

// The preview of a product import: what the file would add, update and leave alone, and
// every refused row with its line, column and reason. The delimiter and encoding are found
// from the file unless chosen here; a new choice reads the file again. "Import" is offered
// only when no row is refused and something would change; the dialog itself writes nothing.
class ProductImportPreview : public QDialog {
    Q_OBJECT
public:
    ProductImportPreview(PriceListStore& data, const QString& path, QWidget* parent = nullptr);

    // Reads and checks the file with the chosen delimiter and encoding, showing progress for
    // long files. False when the file cannot be used at all; error() then says why.
    bool check();
    const ProductTransfer::ImportPlan& plan() const { return m_plan; }
    const QString& error() const { return m_error; }

    QLabel* summary() const { return m_summary; }
    QTableWidget* refusals() const { return m_refusals; }
    QPushButton* importButton() const { return m_import; }
    QComboBox* delimiterChoice() const { return m_delimiter; }
    QComboBox* encodingChoice() const { return m_encoding; }

private:
    void display(bool ok);

    PriceListStore& m_data;
    QString m_path;
    ProductTransfer::ImportPlan m_plan;
    QString m_error;
    QLabel* m_summary;
    QTableWidget* m_refusals;
    QPushButton* m_import;
    QComboBox* m_delimiter;
    QComboBox* m_encoding;
};

} // namespace zt
