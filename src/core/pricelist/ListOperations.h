#pragma once

#include "core/pricelist/ListBackups.h"

#include <QString>

#include <functional>
#include <optional>

namespace zt {

class PriceListStore;
class Progress;
class UserMessages;

// The operations of the price-list manager on the registry's selected list: New, Modify's
// file test, opening a list for a window, and the backup. Windows and commands supply the
// dialogs as callbacks.
// The message for a list that a window of the desktop program has open for editing.
QString openInDesktopMessage(const QString& folder, const QString& holder);

// Removes what a `new` cut short left in the list folders: a folder still being filled, or one that took its name
// before its registry row was posted (a list with its row just loses the mark). A `new` that still runs keeps its
// folder. Run at the start of the program and of the commands.
void dropUnfinishedNewLists(PriceListStore& data);

class ListOperations {
public:
    ListOperations(PriceListStore& data, UserMessages& messages);

    enum class Result { Done, Cancelled, Failed, Unsupported };

    // The general details dialog of New: it sees the appended registry row with the initial
    // values (and a work copy of the tax-region template open in the price-list store), may set PLNAME,
    // CALCMETH and TAXOPTION, and returns true when accepted; *startEmpty gives its
    // "Start with an Empty Price-List" choice.
    using DetailsDialog = std::function<bool(PriceListStore&, bool* startEmpty)>;
    // Creates a list: a registry row, the list folder with its sub-folders and tables
    // from the templates, with the regions as the dialog left them. Cancelled leaves no row, no
    // folder and the templates untouched.
    Result newList(const DetailsDialog& dialog, QString* error);

    // The folder a new list gets: "Price Lists\Default\" for the first, then "List N".
    QString nextListFolder();

    // What changing the selected list's calculation method to newMethod does to its prices:
    // how many of its products show a different price (any of the four, to the cent), and the
    // first of them with one price before and after (retail including tax where that changes).
    struct MethodChange {
        qint64 products = 0;
        qint64 changed = 0;
        QString exampleCode;
        QString exampleName;
        QString examplePrice; // "retail price inc. tax"
        double before = 0;
        double after = 0;
    };
    std::optional<MethodChange> methodChange(int oldMethod, int newMethod, QString* error);

    // Modify is only for lists in the current layout: false (after the error box) when the
    // selected list's folder has no "TaxRegions.db".
    bool canModify();

    // How openPriceList holds the list lock (ListLock) while showWindow runs: not at all (a
    // window takes it around each write), shared (a reader), or exclusive (a writer). Edit is a
    // window of the desktop program: it holds no lock but claims the list for editing, and finds
    // it read-only (PriceListStore::isReadOnly) when another window has it. A writer refuses a
    // list that a window has open for editing.
    enum class Hold { None, Read, Write, Edit };

    // Opens the selected list: makes it current, finishes or drops a change a process left
    // halfway (recoverList), upgrades an older list (askMethod gives the option-set method,
    // 1 or 2, or anything else to give up), fills a folder without catalogue tables from the
    // sample templates (a list with some of its tables, or one still to be upgraded, is
    // refused instead), opens the tables, runs showWindow, then closes and packs.
    // Unsupported: the list's version is too old; nothing was changed. Making the list
    // ready takes the list lock exclusively; packing is left out while others use the list.
    Result openPriceList(const std::function<int()>& askMethod, Progress* progress,
                         const std::function<void()>& showWindow, QString* error, Hold hold = Hold::None);

    // Backs up the selected list into a new dated archive in "Backup Files\" + its folder
    // (ListBackups), after recoverList() and under the list lock; asks first unless confirmed is
    // true, and reports through the messages, naming the archive. A list whose tables do not open
    // is not backed up.
    bool backUpPriceList(bool confirmed = false);
    // The selected list's backups, newest first.
    QList<BackupArchive> backups();
    // Puts a backup of the selected list back, after a backup of the list as it is; asks first
    // unless confirmed is true, and reports through the messages. Refused while a desktop window
    // has the list open.
    bool restorePriceList(const BackupArchive& backup, bool confirmed = false);

private:
    bool fillFromTemplates(bool empty, QString* error);
    ListBackups backupsOfSelectedList();
    bool makeBackup(bool checkTables, QString* archive, QString* error, bool prune = true);

    PriceListStore& m_data;
    UserMessages& m_messages;
};

} // namespace zt
