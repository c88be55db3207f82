#include "core/publish/PublishManifest.h"

#include "core/base/ReplacingFile.h"

#include <QDir>
#include <QUrl>

#include <algorithm>

namespace zt {

namespace {

const QByteArray kHeader = "# Zantrove publish manifest: the files a publish put on the host (size, SHA-256)\n";

QByteArray encodeKey(const QString& key)
{
    return QUrl::toPercentEncoding(key, "/");
}

QString decodeKey(const QByteArray& text)
{
    return QUrl::fromPercentEncoding(text);
}

QString rootOf(const QString& key)
{
    return key.section(QLatin1Char('/'), 0, 0);
}

} // namespace

PublishManifest::PublishManifest(QString path) : m_path(std::move(path)) {}

bool PublishManifest::load(QString* error)
{
    m_roots.clear();
    m_entries.clear();
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Could not read %1: %2").arg(QDir::toNativeSeparators(m_path), file.errorString());
        return false;
    }
    // A line cut short by a kill is passed over, as are lines this version does not know.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[0] == "root") {
            const QString root = decodeKey(words[1]);
            const QString url = decodeKey(words[2]);
            if (m_roots.value(root) != url) {
                m_entries.removeIf([&](const auto& it) { return rootOf(it.key()) == root; });
                m_roots.insert(root, url);
            }
        } else if (words.size() == 4 && words[0] == "+") {
            bool ok = false;
            const qint64 size = words[2].toLongLong(&ok);
            const QByteArray sum = QByteArray::fromHex(words[3]);
            if (ok && sum.size() == 32)
                m_entries.insert(decodeKey(words[1]), Entry{size, sum});
        } else if (words.size() == 2 && words[0] == "-") {
            m_entries.remove(decodeKey(words[1]));
        }
    }
    return true;
}

bool PublishManifest::begin(const QHash<QString, QString>& roots, QString* error)
{
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (m_roots.value(it.key()) != it.value()) {
            const QString root = it.key();
            m_entries.removeIf([&](const auto& e) { return rootOf(e.key()) == root; });
            m_roots.insert(root, it.value());
        }
    }
    return compact(error);
}

bool PublishManifest::compact(QString* error)
{
    m_journal.close();
    QByteArray text = kHeader;
    QStringList roots = m_roots.keys();
    std::sort(roots.begin(), roots.end());
    for (const QString& root : roots)
        text += "root " + encodeKey(root) + ' ' + encodeKey(m_roots.value(root)) + '\n';
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        text += "+ " + encodeKey(it.key()) + ' ' + QByteArray::number(it->size) + ' ' + it->sha256.toHex() + '\n';
    QString reason;
    if (!ReplacingFile::writeWhole(m_path, text, ReplacingFile::Sync::Now, &reason).isEmpty()) {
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

bool PublishManifest::append(const QByteArray& line, QString* error)
{
    if (!m_journal.isOpen() || m_journal.write(line) != line.size() || !m_journal.flush()) {
        *error =
            QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(m_path), m_journal.errorString());
        return false;
    }
    return true;
}

bool PublishManifest::recordSent(const QString& key, const Entry& entry, QString* error)
{
    m_entries.insert(key, entry);
    return append("+ " + encodeKey(key) + ' ' + QByteArray::number(entry.size) + ' ' + entry.sha256.toHex() + '\n',
                  error);
}

bool PublishManifest::recordGone(const QString& key, QString* error)
{
    m_entries.remove(key);
    return append("- " + encodeKey(key) + '\n', error);
}

} // namespace zt
