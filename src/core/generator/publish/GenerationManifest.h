#pragma once

#include <QString>
#include <QStringList>

namespace zt {

// The files the shop generation of a list wrote, kept in the list folder as ".zt-generated-files" (one path a line,
// relative to the list folder, '/' between folders), so that the next run can remove the files it no longer writes
// (the page of a deleted category) and only those: a file that no run of this list wrote is never removed.
//
// It is the generation's own record and says nothing of what was uploaded.
class GenerationManifest {
public:
    static inline const QString FileName = QStringLiteral(".zt-generated-files");

    // The manifest of the list folder listDir (native, ending with '/'), read as it stands; none yet reads empty.
    explicit GenerationManifest(const QString& listDir);

    // The files it names, as native paths below the list folder; a line that would leave the folder ("..", an
    // absolute path) is passed over.
    const QStringList& files() const { return m_files; }
    // The files below folder `from` (native, ending with '/') are now below `to`: the run renamed the folder.
    void moveFolder(const QString& from, const QString& to);
    // Removes each file it names that is not in `kept`, when it is a regular file (a link or a folder of that name is
    // left alone), and its spare copy below spareRoot at the same relative path; the number of files removed.
    int removeAllBut(const QStringList& kept, const QString& spareRoot);
    // Writes the manifest naming `files` (native paths below the list folder), whole or not at all; the error, or
    // empty.
    QString store(const QStringList& files) const;

private:
    QString m_listDir;
    QStringList m_files;
};

} // namespace zt
