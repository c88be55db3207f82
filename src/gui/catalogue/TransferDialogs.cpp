/*
 * Runs the product export and import behind the Products page buttons. Export shows a small
 * options dialog (scope, delimiter, encoding), asks for a save path, then calls
 * ProductTransfer::exportProductsToFile under a wait cursor with a progress dialog and reports the
 * count. Import asks for a file, lets ProductImportPreview check and show it, and applies the
 * preview's plan through ProductTransfer::applyImport only after the user accepts and the plan can
 * import. Both file dialogs share the folder last used in this run.
 */
#include "gui/catalogue/TransferDialogs.h"

#include "core/base/UserMessages.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/PriceListStore.h"
#include "core/transfer/ProductTransfer.h"
#include "gui/catalogue/ProductImportPreview.h"
#include "gui/widgets/ProgressDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zt {
namespace {

// The folder last used for a spreadsheet file in this run.
QString& lastFolder()
{
    // A function-local static: it starts at the home folder on first use and keeps each later
    // assignment until the program ends; callers assign through the returned reference.
    static QString folder = QDir::homePath();
    return folder;
}

const QString kFilter = QStringLiteral("Spreadsheet text files (*.csv *.txt);;All files (*)");

// The current category's name (the catalogue window's), or empty when there is none.
QString currentCategory(PriceListStore& data)
{
    Table* cats = data.table(ListTable::Categories);
    // A missing table or a cursor slot below 0 both mean there is no current category.
    return cats && cats->slot() >= 0 ? cats->text(field::CategoryName) : QString();
}

} // namespace

void exportProductsDialog(PriceListStore& data, UserMessages& messages, QWidget* parent)
{
    const QString category = currentCategory(data);

    QDialog options(parent);
    options.setObjectName(QStringLiteral("ProductExportOptions"));
    options.setWindowTitle(QStringLiteral("Export Products"));
    auto* all = new QRadioButton(QStringLiteral("Every category"), &options);
    auto* one = new QRadioButton(category.isEmpty() ? QStringLiteral("Only the current category")
                                                    : QStringLiteral("Only the category \"%1\"").arg(category),
                                 &options);
    all->setChecked(true);
    // With no current category the single-category button keeps a generic caption and is disabled,
    // so "Every category" stays the only choice.
    one->setEnabled(!category.isEmpty());
    auto* delimiter = new QComboBox(&options);
    delimiter->addItem(QStringLiteral("Comma"), QStringLiteral(","));
    delimiter->addItem(QStringLiteral("Semicolon"), QStringLiteral(";"));
    auto* encoding = new QComboBox(&options);
    encoding->addItem(QStringLiteral("UTF-8"), static_cast<int>(Csv::Encoding::Utf8));
    encoding->addItem(QStringLiteral("Windows-1252"), static_cast<int>(Csv::Encoding::Windows1252));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Delimiter:"), delimiter);
    form->addRow(QStringLiteral("Encoding:"), encoding);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &options);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &options, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &options, &QDialog::reject);
    auto* layout = new QVBoxLayout(&options);
    layout->addWidget(all);
    layout->addWidget(one);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (options.exec() != QDialog::Accepted)
        return;

    ProductTransfer::ExportOptions chosen;
    // Each item's data is a one-character text, so front() always has a character to take.
    chosen.format.delimiter = delimiter->currentData().toString().front();
    chosen.format.encoding = static_cast<Csv::Encoding>(encoding->currentData().toInt());
    if (one->isChecked())
        chosen.category = category;

    // An empty category means every category and also names the suggested file: category "Tools"
    // suggests Tools.csv, every category suggests Products.csv.
    const QString suggested = QDir(lastFolder())
                                  .filePath((chosen.category.isEmpty() ? QStringLiteral("Products") : chosen.category) +
                                            QStringLiteral(".csv"));
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Export Products to"), suggested, kFilter);
    if (path.isEmpty())
        return;
    // The folder is remembered only once a path is chosen; cancelling keeps the previous one.
    lastFolder() = QFileInfo(path).absolutePath();

    ProgressDialog progress(parent);
    int count = 0;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = ProductTransfer::exportProductsToFile(data, path, chosen, &progress, &count, &error);
    // The wait cursor is restored whatever the outcome, before any message box appears.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        messages.error(error);
        return;
    }
    messages.information(QStringLiteral("Exported %1 products to %2").arg(count).arg(QDir::toNativeSeparators(path)));
}

void importProductsDialog(PriceListStore& data, UserMessages& messages, QWidget* parent)
{
    const QString path =
        QFileDialog::getOpenFileName(parent, QStringLiteral("Import Products from"), lastFolder(), kFilter);
    if (path.isEmpty())
        return;
    lastFolder() = QFileInfo(path).absolutePath();

    ProductImportPreview preview(data, path, parent);
    if (!preview.check()) {
        messages.error(preview.error());
        return;
    }
    // Accepting a preview whose plan cannot import ends quietly, the same as cancelling.
    if (preview.exec() != QDialog::Accepted || !preview.plan().canImport())
        return;

    ProgressDialog progress(parent);
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = ProductTransfer::applyImport(data, preview.plan(), &progress, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        messages.error(error);
        return;
    }
    messages.information(QStringLiteral("Imported: %1 products added, %2 updated.")
                             .arg(preview.plan().added)
                             .arg(preview.plan().updated));
}

} // namespace zt
