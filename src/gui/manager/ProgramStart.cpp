/*
 * Opens the program folder's price-list store only after checks that write nothing: the registry
 * file must exist, and every path the program will write below must be writable. Any failed check
 * returns nullptr, with the message put in *error when error is non-null. Once the store has
 * opened its registry, dropUnfinishedNewLists runs on it, and then the caller receives sole
 * ownership of the store.
 */
#include "gui/manager/ProgramStart.h"

#include "core/pricelist/ListOperations.h"

#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"

#include <QDir>
#include <QFileInfo>

namespace zt {

std::unique_ptr<PriceListStore> openProgramFolder(const Paths& paths, QString* error)
{
    // Sets the message only when the caller passed a non-null pointer. It returns nullptr, which
    // converts to an empty unique_ptr, so each failure is a single return statement.
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return nullptr;
    };
    const QString registry = paths.native(RelPath::DbDir + RelPath::RegistryFile);
    if (!QFileInfo(registry).isFile())
        return fail(QStringLiteral("The price-list registry \"%1\" does not exist.\n\n%2")
                        .arg(QDir::toNativeSeparators(registry), Paths::chooseAnotherText()));

    // Everything the program writes lies below these; refuse before anything is written.
    QStringList mustWrite = Table::tableFiles(registry);
    // The registry's own table files are checked first, then the database folder that holds them.
    mustWrite << paths.native(RelPath::DbDir);
    for (const QString& folder : {RelPath::PriceListsDir, RelPath::BackupDir}) {
        const QString path = paths.native(folder);
        // The price-lists and backup folders are checked only if they already exist, so a folder
        // that has not been created yet does not stop the start.
        if (QFileInfo::exists(path))
            mustWrite << path;
    }
    for (const QString& path : mustWrite) {
        // The first path that is not writable ends the check; the message shows that path and the
        // program folder, both cleaned and with native separators.
        if (!QFileInfo(path).isWritable())
            return fail(QStringLiteral("Zantrove cannot write to \"%1\".\n\nThe program folder \"%2\" and the files "
                                       "below it must be writable. %3")
                            .arg(QDir::toNativeSeparators(QDir::cleanPath(path)),
                                 QDir::toNativeSeparators(QDir::cleanPath(paths.programDir())),
                                 Paths::chooseAnotherText()));
    }

    auto data = std::make_unique<PriceListStore>(paths);
    QString message;
    if (!data->openRegistry(&message))
        return fail(QStringLiteral("The price-list registry cannot be opened:\n\n%1").arg(message));
    // This runs only after the registry has opened, so nothing is removed when opening fails.
    dropUnfinishedNewLists(*data);
    return data;
}

} // namespace zt
