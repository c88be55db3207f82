/*
 * Builds the import preview dialog: delimiter and encoding choices, a summary label, a grid of
 * refused rows, and Import and Cancel buttons. check() turns the two choices into Csv::ReadOptions
 * and asks ProductTransfer::planImportFile for a plan in m_plan, or a reason in m_error; display()
 * then redraws the summary, the grid and the Import button from that result. A change to either
 * choice runs check() again, so what is shown always follows the current choices. The constructor
 * does not run check(), so the dialog shows nothing until check() is called.
 */
#include "gui/catalogue/ProductImportPreview.h"

#include "gui/widgets/ProgressDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zt {

ProductImportPreview::ProductImportPreview(PriceListStore& data, const QString& path, QWidget* parent)
    : QDialog(parent), m_data(data), m_path(path)
{
    setObjectName(QStringLiteral("ProductImportPreview"));
    setWindowTitle(QStringLiteral("Import Products - %1").arg(QFileInfo(path).fileName()));

    m_delimiter = new QComboBox(this);
    m_delimiter->setObjectName(QStringLiteral("delimiterBox"));
    // Empty data means "found from the file": check() then leaves the delimiter of the read
    // options untouched.
    m_delimiter->addItem(QStringLiteral("Found from the file"), QString());
    m_delimiter->addItem(QStringLiteral("Comma"), QStringLiteral(","));
    m_delimiter->addItem(QStringLiteral("Semicolon"), QStringLiteral(";"));
    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("encodingBox"));
    // -1 means "found from the file": check() sets the encoding only for values of 0 or more.
    m_encoding->addItem(QStringLiteral("Found from the file"), -1);
    m_encoding->addItem(QStringLiteral("UTF-8"), static_cast<int>(Csv::Encoding::Utf8));
    m_encoding->addItem(QStringLiteral("Windows-1252"), static_cast<int>(Csv::Encoding::Windows1252));
    auto* options = new QFormLayout;
    options->addRow(QStringLiteral("Delimiter:"), m_delimiter);
    options->addRow(QStringLiteral("Encoding:"), m_encoding);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summaryLabel"));
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setWordWrap(true);

    // Three columns (line, column, reason), filled by display() with one row per refusal.
    m_refusals = new QTableWidget(0, 3, this);
    m_refusals->setTabKeyNavigation(false); // Tab goes on to the next control, the arrows move in the grid
    m_refusals->setObjectName(QStringLiteral("refusedGrid"));
    m_refusals->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Column"), QStringLiteral("Reason")});
    m_refusals->horizontalHeader()->setStretchLastSection(true);
    m_refusals->verticalHeader()->hide();
    m_refusals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_refusals->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* buttons = new QDialogButtonBox(this);
    m_import = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
    m_import->setObjectName(QStringLiteral("importButton"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Accepting only closes the dialog with the Accepted result; the dialog itself writes nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(m_summary);
    layout->addWidget(new QLabel(QStringLiteral("Refused rows (nothing is imported while any row is refused):"), this));
    layout->addWidget(m_refusals, 1);
    layout->addWidget(buttons);
    resize(640, 480);

    auto again = [this] { check(); };
    // Either box changing its selection replans the whole file with the new choice.
    connect(m_delimiter, &QComboBox::currentIndexChanged, this, again);
    connect(m_encoding, &QComboBox::currentIndexChanged, this, again);
}

bool ProductImportPreview::check()
{
    Csv::ReadOptions options;
    const QString delimiter = m_delimiter->currentData().toString();
    // Only the first character of the stored delimiter is used; each offered delimiter is one
    // character long.
    if (!delimiter.isEmpty())
        options.delimiter = delimiter.front();
    const int encoding = m_encoding->currentData().toInt();
    if (encoding >= 0)
        options.encoding = static_cast<Csv::Encoding>(encoding);
    // The progress dialog lives only for this call and is handed to the planner.
    ProgressDialog progress(this);
    // Cleared first so that error() describes only this run.
    m_error.clear();
    const bool ok = ProductTransfer::planImportFile(m_data, m_path, options, &progress, &m_plan, &m_error);
    display(ok);
    return ok;
}

void ProductImportPreview::display(bool ok)
{
    // Emptied before either outcome, so a failed run never leaves the rows of an earlier plan on
    // show.
    m_refusals->setRowCount(0);
    if (!ok) {
        m_summary->setText(m_error);
        m_import->setEnabled(false);
        return;
    }
    m_summary->setText(m_plan.summaryLines().join(QLatin1Char('\n')));
    m_refusals->setRowCount(static_cast<int>(m_plan.refusals.size()));
    int row = 0;
    for (const ProductTransfer::Refusal& r : m_plan.refusals) {
        auto* line = new QTableWidgetItem;
        // The line is set as display data rather than text, so the grid keeps the value as it is
        // given.
        line->setData(Qt::DisplayRole, r.line);
        m_refusals->setItem(row, 0, line);
        m_refusals->setItem(row, 1, new QTableWidgetItem(r.column));
        m_refusals->setItem(row, 2, new QTableWidgetItem(r.reason));
        ++row;
    }
    m_refusals->resizeColumnsToContents();
    // Set again after the columns are fitted to their contents, so the reason column still takes
    // up the remaining width.
    m_refusals->horizontalHeader()->setStretchLastSection(true);
    // Import needs both an importable plan and at least one change: a file that matches the list
    // exactly plans no changes and leaves the button disabled.
    m_import->setEnabled(m_plan.canImport() && !m_plan.changes.empty());
}

} // namespace zt
