#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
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

    // Makes a new archive of the list folder; *archive is its path. The archive, its name and
    // its folder's entry are flushed to the disk; a failed flush is an error and leaves no
    // archive. Unfinished archives of backups that died go first. The oldest archives beyond Kept
    // go afterwards, unless pruneAfter is false (the caller then calls prune()).
    bool create(QString* archive, QString* error, bool pruneAfter = true);
    // Removes the oldest archives beyond Kept, never the archive `keep` (a path) when given.
    void prune(const QString& keep = QString()) const;

    // Puts the archive's content in place of the list folder's, all at once through a
    // ListJournal: the archive's files and folders, sub-folders included, and the removal of
    // the files and folders the archive does not hold; the generated output stays. The
    // archive is unpacked and checked completely, and every table of the list must open from
    // it, before anything in the list changes. False with *error when it fails; *decided then
    // says whether the restore had been decided (the journal is in place and recoverList()
    // finishes it) or the list is as it was.
    bool restore(const QString& archive, QString* error, bool* decided = nullptr);

    // For tests: handed to the restore's ListJournal (ListJournal::setStopHook).
    void setStopHook(std::function<bool(int)> hook) { m_stopHook = std::move(hook); }

    // True for a name (relative to the list folder, '/' separated) that backups leave out.
    static bool leftOut(const QString& relativePath);

private:
    QString m_list;
    QString m_backups;
    std::function<bool(int)> m_stopHook;
};

} // namespace zt
