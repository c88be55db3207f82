/*
 * Keeps a record of the files a list folder's generation wrote. The constructor reads that record,
 * keeps only relative lines that stay inside the folder, and turns them into full paths.
 * moveFolder rewrites those paths after a rename; it must run before removeAllBut so they match
 * the kept paths. removeAllBut unlinks the named regular files that are not kept, together with
 * their spare copies. store writes the list back, sorted, and only when it changed.
 */
#include "core/generator/publish/GenerationManifest.h"

#include "core/base/ReplacingFile.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

namespace zt {
namespace {

const QByteArray kHeading = QByteArrayLiteral("# Files the last shop generation of this list wrote; the next one "
                                              "removes those of them it no longer writes.\n");

bool staysInside(const QString& relative)
{
    // Rejects, for example, "/x", "a\\b", "a//b" and "a/../b", so that no line can reach outside
    // the list folder; "cat/page.htm" passes.
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char('\\')))
        return false;
    for (const QStringView part : QStringView(relative).split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

bool isRegularFile(const QString& path)
{
    struct stat st;
    // lstat does not follow a link, so a link, even one to a regular file, does not count as a
    // regular file and is never removed.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

GenerationManifest::GenerationManifest(const QString& listDir) : m_listDir(listDir)
{
    QFile file(m_listDir + FileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // trimmed() also drops a CR before the LF, so lines ending in CR LF read the same.
        const QString relative = QString::fromUtf8(line).trimmed();
        if (!relative.startsWith(QLatin1Char('#')) && staysInside(relative))
            m_files.append(m_listDir + relative);
    }
}

void GenerationManifest::moveFolder(const QString& from, const QString& to)
{
    for (QString& file : m_files) {
        if (file.startsWith(from))
            file = to + file.mid(from.size());
    }
}

int GenerationManifest::removeAllBut(const QStringList& kept, const QString& spareRoot)
{
    const QSet<QString> keep(kept.begin(), kept.end());
    int removed = 0;
    for (const QString& file : std::as_const(m_files)) {
        if (keep.contains(file) || !isRegularFile(file))
            continue;
        if (::unlink(QFile::encodeName(file).constData()) == 0)
            ++removed;
        // The spare copy is removed whether or not unlinking the file succeeded.
        const QString spare = spareRoot + file.mid(m_listDir.size());
        if (isRegularFile(spare))
            ::unlink(QFile::encodeName(spare).constData());
    }
    return removed;
}

QString GenerationManifest::store(const QStringList& files) const
{
    // In a fixed order: the pages of the two sides are written side by side, in no fixed order.
    QStringList sorted = files;
    sorted.sort();
    sorted.removeDuplicates();
    QByteArray text = kHeading;
    for (const QString& file : std::as_const(sorted)) {
        if (!file.startsWith(m_listDir))
            continue;
        text += file.mid(m_listDir.size()).toUtf8();
        text += '\n';
    }
    const QString path = m_listDir + FileName;
    // An unchanged manifest is not rewritten, so its time stays.
    return ReplacingFile::holds(path, text) ? QString() : ReplacingFile::writeWhole(path, text);
}

} // namespace zt
