#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QString>

namespace zt {

// What earlier publishes put on the host: for each file sent, its size and the SHA-256 of its content, kept in
// the list folder ("Publish Manifest.txt"; the generator's own records are another file). A file is known by its
// key, the remote root ("shop", "scripts") and its path under it: "shop/tradeacc/r1.html".
//
// The file is a journal: a run appends a line as each file arrives or goes, so a run cut short (cancelled, the
// connection lost, the program killed) leaves a manifest that claims only what reached the host, and the next run
// goes on from there. A finished run writes it afresh without the history. Before a file that the manifest holds
// is sent over, its line is withdrawn, so a transfer broken halfway is never taken for the old content.
//
// Lines: "root NAME URL" (the remote folder of a root; the entries of a root whose URL has changed are dropped),
// "+ KEY SIZE SHA256HEX" and "- KEY", KEY percent-encoded.
class PublishManifest {
public:
    struct Entry {
        qint64 size = 0;
        QByteArray sha256; // raw bytes
        bool operator==(const Entry&) const = default;
    };

    static QString fileName() { return QStringLiteral("Publish Manifest.txt"); }

    explicit PublishManifest(QString path);

    // Reads the file; a missing file is an empty manifest. False with a message for a file that cannot be read.
    bool load(QString* error);
    // The URL the manifest holds for a root, empty when it holds none.
    QString rootUrl(const QString& root) const { return m_roots.value(root); }
    const QMap<QString, Entry>& entries() const { return m_entries; }

    // Starts a run to these roots: the entries of a root now pointing elsewhere are dropped and the file is
    // written afresh. Then the record calls append to it.
    bool begin(const QHash<QString, QString>& roots, QString* error);
    bool recordSent(const QString& key, const Entry& entry, QString* error);
    bool recordGone(const QString& key, QString* error);
    // Writes the file afresh from what it holds (at the end of a run).
    bool compact(QString* error);

private:
    bool append(const QByteArray& line, QString* error);

    QString m_path;
    QHash<QString, QString> m_roots;
    QMap<QString, Entry> m_entries;
    QFile m_journal;
};

} // namespace zt
