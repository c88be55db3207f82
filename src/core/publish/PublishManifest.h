#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

namespace zt {

// What earlier publishes put on each host: for every remote folder a publish went to (known by its URL,
// "sftp://user@host:22/var/www/shop"), the files sent there with their size and the SHA-256 of their content, kept
// in the list folder ("Publish Manifest.txt"; the generator's own records are another file). Each folder's records
// are its own, so a publish to a test host and then to the real one removes on each what the shop no longer has.
//
// The file is a journal: a run appends a line as each file arrives or goes, so a run cut short (cancelled, the
// connection lost, the program killed) leaves a manifest that claims only what reached the host, and the next run
// goes on from there. A finished run writes it afresh without the history. Before a file that the manifest holds
// is sent over, its line is withdrawn, so a transfer broken halfway is never taken for the old content; a file
// whose upload began is marked, so that the next run can clear a temporary copy a broken upload left behind.
//
// Lines: "folder URL" (the folder of the lines that follow), "+ PATH SIZE SHA256HEX", "- PATH" and "~ PATH" (an
// upload begun), URL and PATH percent-encoded. Files of older versions ("root NAME URL", "+ NAME/PATH ...") are
// read as well.
class PublishManifest {
public:
    struct Entry {
        qint64 size = 0;
        QByteArray sha256; // raw bytes
        bool operator==(const Entry&) const = default;
    };
    using Entries = QMap<QString, Entry>; // by path under the folder

    static QString fileName() { return QStringLiteral("Publish Manifest.txt"); }

    explicit PublishManifest(QString path);

    // Reads the file; a missing file is an empty manifest. False with a message for a file that cannot be read.
    bool load(QString* error);
    // Whether a publish has recorded anything for a folder.
    bool knows(const QString& folderUrl) const { return m_folders.contains(folderUrl); }
    // The files recorded for a folder.
    Entries entries(const QString& folderUrl) const { return m_folders.value(folderUrl).entries; }
    // The files of a folder whose upload began and neither arrived nor was cleared.
    QSet<QString> begun(const QString& folderUrl) const { return m_folders.value(folderUrl).begun; }

    // Starts a run to these folders (they are recorded even when nothing is sent to them): the file is written
    // afresh, then the record calls append to it.
    bool begin(const QStringList& folderUrls, QString* error);
    bool recordBegun(const QString& folderUrl, const QString& path, QString* error);
    bool recordSent(const QString& folderUrl, const QString& path, const Entry& entry, QString* error);
    bool recordGone(const QString& folderUrl, const QString& path, QString* error);
    // Writes the file afresh from what it holds (at the end of a run).
    bool compact(QString* error);

private:
    struct Folder {
        Entries entries;
        QSet<QString> begun;
    };
    QByteArray text() const;
    bool append(const QString& folderUrl, const QByteArray& line, QString* error);

    QString m_path;
    QMap<QString, Folder> m_folders;
    QFile m_journal;
    QString m_journalFolder; // the folder of the journal's last line
};

} // namespace zt
