#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace zt {

// A change to several tables of a list that takes effect all at once or not at all.
//
// The new versions of the tables are written into the staging folder inside the list folder
// (stagingFolderName(), each file under its final name) while the list's own files stay as
// they are. commit() then puts them in place:
//   1. every staged file and the staging folder are flushed to disk;
//   2. the journal, the steps that put the new versions in place, is written under
//      journalName() + ".tmp", flushed, renamed to journalName(), and the list folder is
//      flushed: from here on the change has been made, whatever happens to the process;
//   3. the steps run: each staged file is renamed over the list's file (rename() replaces a
//      file in one go), and old files of a replaced table that have no new version go; the
//      list folder is flushed;
//   4. the journal is removed, then the staging folder.
// recoverList() puts a list that a process left halfway back into one of its two states.
//
// The journal is UTF-8 text, one line each, fields separated by a tab, names relative to the
// list folder, '/' separated, with '%', tab, line feed and the other control characters written
// as %XX:
//   zantrove list journal 2
//   rename <TAB> .zantrove-staged/PriceLst.Dbf <TAB> PriceLst.Dbf
//   remove <TAB> PriceLst.Mdx
//   rmdir <TAB> image files/old
//   mkdir <TAB> html inserts
//   end
// A journal of version 1 (names as they are, no rmdir or mkdir) is still carried out.
class ListJournal {
public:
    // listFolder: the native path of the list's folder.
    explicit ListJournal(const QString& listFolder);
    // Removes the staging folder unless the commit has been decided (step 2 done).
    ~ListJournal();
    ListJournal(const ListJournal&) = delete;
    ListJournal& operator=(const ListJournal&) = delete;

    static QString stagingFolderName();
    static QString journalName();

    // Makes an empty staging folder; one left by an earlier change is removed first.
    bool begin(QString* error);
    // The staging folder's path, and the path of a file in it.
    QString stagingFolder() const;
    QString staged(const QString& fileName) const;
    // Copies every file of the list's table `tableFile` ("PriceLst.Dbf") into the staging folder.
    bool stageCopy(const QString& tableFile, QString* error);
    // At the commit, the list's table `tableFile` becomes the staged table of that name: every
    // staged file of it goes in place, and every file of the old table not among them goes.
    void replaceTable(const QString& tableFile);
    // At the commit, this file of the list folder goes ('/' separated path relative to the folder).
    void removeFile(const QString& fileName);
    // At the commit, the file staged under this relative path ("image files/a.jpg") takes that place in the list
    // folder; missing folders on its way are made. Removals come before placed files.
    void placeStaged(const QString& relativePath);
    // At the commit, this folder of the list goes if it is empty by then (after the removals).
    void removeFolder(const QString& relativePath);
    // At the commit, this folder of the list is made (after the removals) unless it is there.
    void makeFolder(const QString& relativePath);

    // Puts the staged tables in place (the staged tables must be closed). False with *error
    // when it fails: before the journal was written the list is untouched and the staging
    // folder is gone; after that, decided() is true and recoverList() finishes the steps.
    bool commit(QString* error);
    // True once the journal of the commit is in place.
    bool decided() const { return m_decided; }
    // Removes the staging folder; the list stays as it is.
    void discard();

    // For tests: called with the number of each disk operation of commit() before it is
    // done (0 upwards); when it returns false the commit stops there, as if the process had
    // died: nothing more is written or removed, not even by the destructor.
    void setStopHook(std::function<bool(int)> hook) { m_stopHook = std::move(hook); }

private:
    bool stopHere();

    QString m_folder;
    QStringList m_tables;
    QStringList m_removed;
    QStringList m_removedFolders;
    QStringList m_placed;
    QStringList m_madeFolders;
    bool m_decided = false;
    bool m_stopped = false;
    int m_operation = 0;
    std::function<bool(int)> m_stopHook;
};

// Brings a list folder back to a consistent state before its tables are opened: a journal
// in place is carried out to its end (a step already done is passed over), staged files
// without a journal are removed. True when the list is consistent; false with *error when a
// step cannot be done (the journal then stays, for the next try).
// The list's writer lock (ListLock) is taken for it, and waited for like any writer's.
bool recoverList(const QString& listFolder, QString* error);

// Flushes a file, or a folder's entries, to the disk; the error names the path and the reason.
bool syncPath(const QString& path, bool folder, QString* error);
// True when the folder holds a journal or staged files: a change left halfway, or one in progress.
bool hasUnfinishedChange(const QString& listFolder);

} // namespace zt
