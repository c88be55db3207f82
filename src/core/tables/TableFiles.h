#pragma once

#include "core/tables/TableFile.h"

#include <QStringList>

#include <memory>

namespace zt {

// What is done to a table as a set of files rather than through a cursor: finding its
// files, creating it, renaming it and opening its storage in the format its extension names.
class TableFiles {
public:
    // The path with its last component matched without regard to case against the folder's entries;
    // the path itself when it exists or nothing matches.
    static QString resolve(const QString& path);
    // Every file of the table at path: the stem followed by a dot and any extension, in any letter case.
    static QStringList list(const QString& path);
    // The file beside a table with the table's name and this extension, in any letter case; empty when there is
    // none. When the folder cannot be read (too many open files, no permission) *reason says why, and the file may
    // exist.
    static QString findCompanion(const QString& tablePath, const QString& extension, QString* reason = nullptr);
    // Creates an empty table (dBASE III+ or Paradox, Windows-1252). Refuses to replace an existing table.
    static bool create(const QString& path, const FieldList& fields, QString* error);
    // Renames a table with all its files to the stem of newPath (in the same or another folder),
    // keeping each file's extension. Refuses when the table is open or a target file exists.
    static bool rename(const QString& path, const QString& newPath, QString* error);
    // Opens the storage of an existing table: .dbf dBASE, .db Paradox, in any letter case.
    static std::unique_ptr<TableFile> open(const QString& path, bool writable, QString* error);
};

} // namespace zt
