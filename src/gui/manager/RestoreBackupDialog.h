#pragma once

#include "core/pricelist/ListBackups.h"

#include <QDialog>

class QTreeWidget;
class QPushButton;

// Restore...: the backups of one price list, newest first, with the date each was made and its
// size; OK chooses the selected one.
class RestoreBackupDialog : public QDialog {
    Q_OBJECT
public:
    RestoreBackupDialog(const QList<zt::BackupArchive>& backups, const QString& listName, QWidget* parent = nullptr);

    // The index of the chosen backup in the list given, or -1.
    int chosen() const;
    QTreeWidget* backupList() const { return m_list; }

private:
    QTreeWidget* m_list;
    QPushButton* m_ok;
};
