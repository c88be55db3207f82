/*
 * Keeps, for each publish folder URL, the files a publish put there (size and SHA-256) and the
 * files it has begun sending, in a text manifest that can be replayed. load rebuilds the in-memory
 * map by replaying the file line by line. begin rewrites the whole file from that map through
 * compact and reopens it as an append journal. recordBegun, recordSent and recordGone each update
 * the map and append one line, so a later load replays to the same state. begin must run before
 * any record call, since append fails while the journal is closed.
 */
#include "core/publish/PublishManifest.h"

#include "core/base/ReplacingFile.h"

#include <QDir>
#include <QUrl>

namespace zt {

namespace {

const QByteArray kHeader = "# Zantrove publish manifest: the files a publish put on each host (size, SHA-256)\n";

QByteArray encode(const QString& text)
{
    // Everything but unreserved characters and "/:@~" is escaped, so a space or newline inside a
    // URL or path cannot split a line into extra words.
    return QUrl::toPercentEncoding(text, "/:@~");
}

QString decode(const QByteArray& text)
{
    return QUrl::fromPercentEncoding(text);
}

} // namespace

PublishManifest::PublishManifest(QString path) : m_path(std::move(path)) {}

bool PublishManifest::load(QString* error)
{
    // A missing manifest is not an error: the map just starts empty.
    m_folders.clear();
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Could not read %1: %2").arg(QDir::toNativeSeparators(m_path), file.errorString());
        return false;
    }
    // A line cut short by a kill is passed over, as are lines this version does not know.
    QString folder;
    QHash<QString, QString> oldRoots; // older files: root name -> folder URL
    // The folder and path of a line's PATH: older files name the root in front of the path instead.
    const auto place = [&](const QByteArray& word, QString* url, QString* path) {
        const QString text = decode(word);
        if (!folder.isEmpty()) {
            *url = folder;
            *path = text;
            return true;
        }
        *url = oldRoots.value(text.section(QLatin1Char('/'), 0, 0));
        *path = text.section(QLatin1Char('/'), 1);
        return !url->isEmpty() && !path->isEmpty();
    };
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        QString url;
        QString path;
        if (words.size() == 2 && words[0] == "folder") {
            folder = decode(words[1]);
            // Creates an empty folder, so a folder without files is still written back by text().
            m_folders[folder];
        } else if (words.size() == 3 && words[0] == "root" && folder.isEmpty()) {
            const QString root = decode(words[1]);
            const QString rootUrl = decode(words[2]);
            // A root declared again with a different URL drops what was gathered under its old
            // URL.
            if (oldRoots.value(root) != rootUrl && oldRoots.contains(root))
                m_folders.remove(oldRoots.value(root));
            oldRoots.insert(root, rootUrl);
            m_folders[rootUrl];
        } else if (words.size() == 4 && words[0] == "+" && place(words[1], &url, &path)) {
            bool ok = false;
            const qint64 size = words[2].toLongLong(&ok);
            const QByteArray sum = QByteArray::fromHex(words[3]);
            // A bad size or a hash that is not 32 bytes (a SHA-256) makes the line ignored.
            if (ok && sum.size() == 32) {
                m_folders[url].entries.insert(path, Entry{size, sum});
                m_folders[url].begun.remove(path);
            }
        } else if (words.size() == 2 && words[0] == "-" && place(words[1], &url, &path)) {
            m_folders[url].entries.remove(path);
            m_folders[url].begun.remove(path);
        } else if (words.size() == 2 && words[0] == "~" && place(words[1], &url, &path)) {
            // "~" marks a file whose sending began but was never confirmed; a later "+" or "-" for
            // it clears the mark.
            m_folders[url].begun.insert(path);
        }
    }
    return true;
}

bool PublishManifest::begin(const QStringList& folderUrls, QString* error)
{
    for (const QString& url : folderUrls)
        m_folders[url];
    return compact(error);
}

QByteArray PublishManifest::text() const
{
    QByteArray text = kHeader;
    for (auto folder = m_folders.begin(); folder != m_folders.end(); ++folder) {
        text += "folder " + encode(folder.key()) + '\n';
        for (auto it = folder->entries.begin(); it != folder->entries.end(); ++it)
            text += "+ " + encode(it.key()) + ' ' + QByteArray::number(it->size) + ' ' + it->sha256.toHex() + '\n';
        // Sorted because set order is unspecified, so the same state always writes the same text.
        QStringList begun(folder->begun.begin(), folder->begun.end());
        begun.sort();
        for (const QString& path : std::as_const(begun))
            text += "~ " + encode(path) + '\n';
    }
    return text;
}

bool PublishManifest::compact(QString* error)
{
    // The journal is closed before the file is replaced, and m_journalFolder is cleared so the
    // first appended line repeats its folder header.
    m_journal.close();
    m_journalFolder.clear();
    QString reason;
    // writeWhole reports failure as a non-empty result, with the cause in reason.
    if (!ReplacingFile::writeWhole(m_path, text(), ReplacingFile::Sync::Now, &reason).isEmpty()) {
        *error = QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(m_path), reason);
        return false;
    }
    m_journal.setFileName(m_path);
    if (!m_journal.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error =
            QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(m_path), m_journal.errorString());
        return false;
    }
    return true;
}

bool PublishManifest::append(const QString& folderUrl, const QByteArray& line, QString* error)
{
    QByteArray text = line;
    // A folder line is written only when the folder differs from the last appended one, because
    // load applies each entry line to the latest folder line.
    if (folderUrl != m_journalFolder)
        text.prepend("folder " + encode(folderUrl) + '\n');
    // Flushing every line means a kill loses at most the line being written, which load then
    // skips.
    if (!m_journal.isOpen() || m_journal.write(text) != text.size() || !m_journal.flush()) {
        *error =
            QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(m_path), m_journal.errorString());
        return false;
    }
    m_journalFolder = folderUrl;
    return true;
}

bool PublishManifest::recordBegun(const QString& folderUrl, const QString& path, QString* error)
{
    m_folders[folderUrl].begun.insert(path);
    return append(folderUrl, "~ " + encode(path) + '\n', error);
}

bool PublishManifest::recordSent(const QString& folderUrl, const QString& path, const Entry& entry, QString* error)
{
    Folder& folder = m_folders[folderUrl];
    folder.entries.insert(path, entry);
    folder.begun.remove(path);
    return append(folderUrl,
                  "+ " + encode(path) + ' ' + QByteArray::number(entry.size) + ' ' + entry.sha256.toHex() + '\n',
                  error);
}

bool PublishManifest::recordGone(const QString& folderUrl, const QString& path, QString* error)
{
    Folder& folder = m_folders[folderUrl];
    folder.entries.remove(path);
    folder.begun.remove(path);
    return append(folderUrl, "- " + encode(path) + '\n', error);
}

} // namespace zt
