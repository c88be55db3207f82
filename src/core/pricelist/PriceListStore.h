#pragma once

#include "core/pricelist/ListLock.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/Paths.h"
#include "core/tables/Table.h"

#include <array>
#include <memory>
#include <optional>

namespace zt {

// The price-list store: the registry "Db-d\Sequences.Dbf", the thirteen tables
// of the open list, their calculated fields, and the store services the windows call.
// Windows and commands reach the tables only through it.
class PriceListStore {
public:
    explicit PriceListStore(const Paths& paths);
    ~PriceListStore();
    PriceListStore(const PriceListStore&) = delete;
    PriceListStore& operator=(const PriceListStore&) = delete;

    const Paths& paths() const { return m_paths; }

    // The open list's folder relative to the program folder, with a trailing backslash.
    const QString& currentListDir() const { return m_currentListDir; }
    void setCurrentListDir(const QString& dir);
    // The native path of a file or folder in the current list's folder.
    QString listPath(const QString& name = QString()) const { return m_paths.native(m_currentListDir + name); }
    // ListTableFiles: the thirteen table files of the current list, relative to the program folder.
    QStringList listTableFiles() const;

    // What this program does with the list, as the list lock records it for others to read ("import-products").
    const QString& lockPurpose() const { return m_lockPurpose; }
    void setLockPurpose(const QString& purpose) { m_lockPurpose = purpose; }

    // A list that another window has open for editing is open read-only here: while `reason` is set, every
    // write of a list table, and of the registry, is refused with it. Empty makes the list writable again.
    void setReadOnlyReason(const QString& reason);
    const QString& readOnlyReason() const { return m_readOnlyReason; }
    bool isReadOnly() const { return !m_readOnlyReason.isEmpty(); }
    // Claims the current list for a window that edits it (ListLock::claimEditing); when another window has it,
    // the list becomes read-only here, its reason naming the holder. Asked again (a Reload), a list that the
    // other window has let go becomes writable. False, with *error, only when the claim cannot be asked at all.
    bool claimEditing(QString* error);
    // Gives the claim up and makes the list writable again (the window closed).
    void releaseEditing();
    bool holdsEditing() const { return m_editing != nullptr; }

    // ---- the registry
    // Opens the registry (start-up); when it has no rows, imports the lists of the older version.
    bool openRegistry(QString* error);
    Table* registry() { return m_registry.get(); }
    // Moves the registry to the list with this name or folder (DBPATH, with or without the
    // trailing backslash, slashes or backslashes, without regard to case). A name that two
    // lists share is refused: the folder tells them apart.
    bool selectList(const QString& nameOrFolder, QString* error);
    // Whether a list other than the one in folder exceptFolder (empty: none excepted) is named `name`, without
    // regard to case and surrounding blanks. Reads the registry file through a cursor of its own, so the registry
    // may be in the middle of an edit. nullopt with *error when it cannot be read.
    std::optional<bool> listNameTaken(const QString& name, const QString& exceptFolder, QString* error) const;
    // The refusal for a name that listNameTaken found.
    static QString listNameTakenText(const QString& name);
    // CALCMETH of the selected list.
    int calcMethod() const;
    // The calculated-field pause: while on, the registry's display fields read empty.
    void setCalcFieldsPaused(bool paused) { m_calcPaused = paused; }
    bool calcFieldsPaused() const { return m_calcPaused; }

    // ---- the list's tables
    // The open table of the list, or nullptr.
    Table* table(ListTable t) { return m_tables[ListSchema::index(t)].get(); }
    // Opens the list's tables in the order the catalogue and shop windows expect, after
    // recoverList() has finished or dropped a change that a process left halfway; the price
    // sheet is left to the product editor (openPriceSheet). On failure the tables opened
    // so far stay open until closeListTables().
    bool openListTables(QString* error);
    bool openPriceSheet(QString* error);
    void closeListTables();
    // Reads the open tables of the list again from their files, for when other programs changed or replaced them;
    // the registry's current row is read again too.
    bool reloadListTables(QString* error);
    // Packs the three dBASE tables with exclusive use; failures are ignored.
    void packListTables();
    // Copies the tax-region template "Db-d\TaxRegions.db" into workFolder and points the tax-region table at the
    // copy (used while a new list is set up): the template itself is never written. The template and the list
    // name the table alike.
    bool openTaxRegionTemplate(const QString& workFolder, QString* error);
    // Closes the tax-region table and copies its files into the current list's folder (New, once the list exists).
    bool keepTaxRegions(QString* error);
    void closeTaxRegions();
    // Points the tax-region table at the selected list's file (Modify).
    bool openListTaxRegions(QString* error);
    // Shows the products of the current category only (master/detail); call after the
    // category table moves.
    void followCurrentCategory();
    // The specials query: every product listed on the retail or reseller specials page,
    // with the product's calculated fields. Iterate with firstSpecial/nextSpecial.
    std::unique_ptr<Table> openSpecials(QString* error);
    static bool firstSpecial(Table& specials);
    static bool nextSpecial(Table& specials);
    static bool isSpecial(const Table& specials);

    // Adds the derived price fields to a product table (PriceLst or the specials query).
    void addProductFields(Table& products);

    // ---- store services
    // Copies source to target, replacing a file there only once the copy is whole and on the disk.
    static bool copyDataFile(const QString& source, const QString& target, QString* error);
    // Copies every file of each table of a name set (all thirteen, or the first seven of
    // the copy order) between native folders, under the same names.
    static bool copyTableFiles(const QString& sourceDir, const QString& targetDir, ListSchema::NameSet set,
                               bool firstSevenOnly, QString* error);
    bool ensureDefaultInfoFile(QString* error);
    bool markListCurrentVersion(QString* error);
    // Hands out the next key of a registry counter ("NextCatID" or "NextOptID") of the
    // current list: returns the value before the increment; -1 with *error on failure.
    qint64 nextSequenceValue(const QString& column, QString* error);
    // OPTID of the option set with exactly this title in selOpts, or -1. The cursor stays.
    static qint64 findOptionSetId(Table& selOpts, const QString& title);
    // CATID of the first category with exactly this name, or 0 when there is none.
    static qint64 findCategoryId(Table& catPics, const QString& name);
    // The option set to use for an old product's option list (titleField/optionsField of
    // oldRow's current row): -1 when the title is null or the method unknown; method 1 reuses
    // a set of the same title; otherwise (method 2 always) appends a new set to newSelOpts.
    // -2 with *error when a table operation fails.
    qint64 convertOptionSet(Table& oldRow, const QString& titleField, const QString& optionsField, int method,
                            Table& newSelOpts, QString* error);

private:
    std::unique_ptr<Table> openListTable(ListTable column, QString* error,
                                         Table::Access access = Table::Access::Shared);
    // Makes each write of a list table take the list lock exclusively for its length.
    void guardWrites(Table& table);
    void addRegistryFields(Table& registry);
    void addPriceSheetFields(Table& sheet);
    void addRangeFields(Table& ranges, bool retail);
    QString registryText(const char* field) const;
    double registryNumber(const char* field) const;

    Paths m_paths;
    QString m_currentListDir;
    std::unique_ptr<Table> m_registry;
    mutable const Table* m_calcMethodTable = nullptr;
    mutable int m_calcMethodField = -1;
    std::array<std::unique_ptr<Table>, ListSchema::kTableCount> m_tables;
    bool m_calcPaused = false;
    QString m_lockPurpose = QStringLiteral("Zantrove");
    QString m_readOnlyReason;
    std::unique_ptr<ListLock> m_editing;
};

} // namespace zt
