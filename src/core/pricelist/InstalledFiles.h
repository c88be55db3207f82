#pragma once

#include <QString>
#include <QStringList>

namespace zt {

// The files that come with the installation (the templates of "Db-d" and the "Help Files") and
// their copies in a program folder. The installation's folder is only ever read; a program
// folder holds copies that the program may change (New edits the tax-region template).
class InstalledFiles {
public:
    // The installation's data folder for an executable in executableDir: "share/zantrove" beside
    // its "bin" (an installed program), else executableDir itself when it holds the installed
    // folders (the build tree). Empty when neither does.
    static QString find(const QString& executableDir);
    // The folders find() looks in, in its order.
    static QStringList searchedFolders(const QString& executableDir);

    // True when dir holds the installed folders (the marker is "Db-d/Default.If").
    static bool holdsInstalledFiles(const QString& dir);

    // Brings the copies of the installed files in programDir up to date with those in
    // `installed`, creating the folders they need:
    // - a file the program folder lacks is copied;
    // - a file whose copy is still what an earlier call put there is replaced by a newer
    //   installed one, so a newer template set reaches the lists made after it;
    // - a file changed since (or one this code never put there, such as a file of an older
    //   version's folder) is kept as it is.
    // Template tables are handled as a whole (every file of a table's stem), so a table is never
    // made of files from two sets. The registry ("Sequences.*") is never copied. What was copied
    // is recorded in programDir's ".zantrove-installed". Returns false with a message naming the
    // file when a copy fails; files copied before stay.
    static bool update(const QString& programDir, const QString& installed, QString* error);

    // The record of copied files in a program folder.
    static QString manifestName();
};

} // namespace zt
