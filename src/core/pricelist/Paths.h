#pragma once

#include <QString>
#include <QStringList>

namespace zt {

// Fixed relative folder and file names below the program folder, stored as the
// program stores them (backslashes, trailing backslash on folders).
namespace RelPath {
inline const QString DbDir = QStringLiteral("Db-d\\");
inline const QString PriceListsDir = QStringLiteral("Price Lists\\");
inline const QString DefaultListDir = QStringLiteral("Price Lists\\Default\\");
inline const QString SpareDir = QStringLiteral("Price Lists\\Spare\\");
inline const QString BackupDir = QStringLiteral("Backup Files\\");
inline const QString UploadDir = QStringLiteral("Upload Files\\");
inline const QString CgiDir = QStringLiteral("cgi-bin\\");
inline const QString ImageDir = QStringLiteral("image files\\");
inline const QString InsertDir = QStringLiteral("html inserts\\");
inline const QString HelpDir = QStringLiteral("Help Files\\");
inline const QString OrdersPage = QStringLiteral("orders.html");
inline const QString DataVersion = QStringLiteral("v2.0");
inline const QString RegistryFile = QStringLiteral("Sequences.Dbf");
inline const QString InfoTemplate = QStringLiteral("Default.If");
inline const QString DefaultInfoFile = QStringLiteral("Default.If2");
} // namespace RelPath

// The program folder and the paths below it. Every path the program builds is the
// program folder followed by a relative part as stored ("Price Lists\List 1\PriceLst.Dbf");
// native() turns that into a path on this system, matching each component that exists
// without regard to letter case.
class Paths {
public:
    Paths() = default;
    explicit Paths(const QString& programDir);

    // The program folder as a native absolute path with a trailing '/'.
    const QString& programDir() const { return m_programDir; }

    // ProgramDir + relative (backslashes or slashes), each existing component found
    // without regard to case; components that do not exist keep the letter case given.
    // A trailing separator is kept.
    QString native(const QString& relative) const;

    // The installed folders that make a working program folder.
    static const QStringList& installedFolders();
    // The program folder when none is given: $ZANTROVE_HOME, else "Zantrove" in the user's home.
    static QString defaultProgramDir();
    // The folder given with --program-dir (made absolute), or defaultProgramDir() when none is.
    static QString chooseProgramDir(const QString& given);
    // How a user chooses another program folder, for messages about one that cannot be used.
    static QString chooseAnotherText();
    // True when dir lacks the registry (a new or empty program folder, or an older version's).
    static bool needsLayout(const QString& dir);
    // True when dir holds the configuration of the older version 1.x ("Zantrove2001.Cfg" or
    // "Price Lists\ZT2001.Cfg").
    static bool isOldVersionFolder(const QString& dir);
    // Makes dir ready as a program folder from the installed files in `installed` (see
    // InstalledFiles): a program folder (one with a registry) gets its copies of the installed
    // files brought up to date; a new or empty folder, or a folder of the older version, is laid
    // out, adding what it lacks and keeping every file it has. Any other folder is refused, so
    // that the program never fills a folder that holds something else, and so is the
    // installation's own folder, which is never written.
    // An installation's data folder ("share/zantrove" holding the installed files) is refused
    // whatever `installed` is; an empty dir (no home folder to choose from) is refused with a
    // message that says so. `searched`: the folders looked in for the installed files, named in
    // the message when none were found there.
    static bool prepareProgramFolder(const QString& dir, const QString& installed, QString* error,
                                     const QStringList& searched = {});
    // Copies the installed folders from `from` (the installation's data folder, or another
    // program folder) into `dir`, creating it, and makes the empty registry and list folders it
    // lacks; existing files are kept unless they are unchanged copies of older installed files.
    static bool layOut(const QString& dir, const QString& from, QString* error, const QStringList& searched = {});

    // Joins a stored folder (with trailing backslash) and a name.
    static QString join(const QString& folder, const QString& name) { return folder + name; }

private:
    QString m_programDir;
};

} // namespace zt
