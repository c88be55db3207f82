#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace zt {

// One backup of a list: a zip archive in the list's backup folder.
struct BackupArchive {
    QString path;     // native path of the archive
    QString fileName; // its name, "2026-12-13_15-20-05.zip": what a user picks it by
    QDateTime made;   // when it was made (local time)
    qint64 size = 0;  // bytes
};

// The backups of one price list: dated zip archives of the whole list folder but the generated
// output (the upload and cgi-bin folders) and this program's own housekeeping files (the names
// beginning ".zantrove" or ".zt-"). The newest `Kept` archives are kept. Archives are written
// under a temporary name and renamed when complete, so a killed backup leaves no archive that
// looks whole.
//
// The callers hold the list lock: shared while an archive is made, exclusive while one is put
// back (ListOperations does both).
class ListBackups {
public:
    static constexpr int Kept = 10;

    // listFolder: the list's native folder; backupFolder: the native folder of its archives.
    ListBackups(const QString& listFolder, const QString& backupFolder);

    // The archives, newest first.
    QList<BackupArchive> list() const;
    // The archive called `name` (with or without ".zip"), if there is one.
    std::optional<BackupArchive> find(const QString& name) const;

    // Makes a new archive of the list folder; *archive is its path. The oldest archives beyond
    // Kept go afterwards.
    bool create(QString* archive, QString* error);

    // Puts the archive's content back into the list folder: the top-level files (the tables and
    // information files) all at once through a ListJournal, then the files of the sub-folders;
    // files of the list that the archive does not hold go, the generated output stays. The
    // archive is read and checked completely before anything in the list changes.
    bool restore(const QString& archive, QString* error);

    // True for a name (relative to the list folder, '/' separated) that backups leave out.
    static bool leftOut(const QString& relativePath);

private:
    void prune() const;

    QString m_list;
    QString m_backups;
};

} // namespace zt
