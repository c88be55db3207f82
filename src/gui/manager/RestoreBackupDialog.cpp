/*
 * Lists one backup archive per row, with its date, size and file name, and reports the selected
 * row through chosen(). OK (captioned Restore) and a double-click both accept the dialog, and
 * Cancel rejects it. The Restore button is enabled only while a row is current.
 */
#include "gui/manager/RestoreBackupDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

RestoreBackupDialog::RestoreBackupDialog(const QList<zt::BackupArchive>& backups, const QString& listName,
                                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("restoreBackupDialog"));
    setWindowTitle(QStringLiteral("Restore %1").arg(listName));
    auto* label = new QLabel(
        QStringLiteral("Choose the backup to put back. The price list as it is now is backed up first."), this);
    label->setWordWrap(true);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("backupList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Made"), QStringLiteral("Size"), QStringLiteral("File")});
    const QLocale locale;
    // Rows are added in the order of backups, so a row's top-level index is the archive's index in
    // that list; chosen() relies on this.
    for (const zt::BackupArchive& b : backups) {
        auto* item = new QTreeWidgetItem(
            m_list, {locale.toString(b.made, QLocale::LongFormat), locale.formattedDataSize(b.size), b.fileName});
        // Column 1 holds the size, so it is right-aligned and the sizes line up.
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setText(QStringLiteral("&Restore"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    // The Restore button follows the current item, so clearing the current item disables it.
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { m_ok->setEnabled(current != nullptr); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    // Making the first row current fires currentItemChanged, which enables Restore; with no
    // backups, no row is current.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    resize(560, 340);
}

int RestoreBackupDialog::chosen() const
{
    // indexOfTopLevelItem gives -1 when there is no current item, which is the -1 case of
    // chosen().
    return m_list->indexOfTopLevelItem(m_list->currentItem());
}
