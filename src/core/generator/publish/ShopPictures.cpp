/*
 * Collects the picture references that page writers report from any thread, keeping one reference
 * per folder and name under one mutex. copy() sorts a snapshot of them, matches each name against
 * the image folder's listing without regard to case, and hands the bytes to the write queue.
 * comesBefore decides both which reference is kept and the order of the warnings, so results do
 * not depend on thread timing. isAddress and isBareName filter names before any file is opened.
 */
#include "core/generator/publish/ShopPictures.h"

#include "core/generator/publish/FileWriteQueue.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace zt {

namespace {

// The pages in a fixed order whatever thread wrote them first: those of the upload folder, then those of folders
// below it, each by name.
template <typename Reference> bool comesBefore(const Reference& a, const Reference& b)
{
    // "n1.html" comes before "tradeacc/r1.html" because it has no '/'. Within a group, pages
    // compare by name and then by picture name, and QString's < is case sensitive.
    const bool belowA = a.page.contains(QLatin1Char('/'));
    const bool belowB = b.page.contains(QLatin1Char('/'));
    if (belowA != belowB)
        return !belowA;
    if (a.page != b.page)
        return a.page < b.page;
    return a.name < b.name;
}

} // namespace

void ShopPictures::refer(const QString& folder, const QString& name, const QString& page, const QString& what)
{
    // An empty name means the page shows no picture, so nothing is kept.
    if (name.isEmpty())
        return;
    // The key joins folder and name, so the same picture needed in two folders is kept twice.
    const QString key = folder + QLatin1Char('\n') + name;
    Reference reference{folder, name, page, what};
    const std::lock_guard lock(m_mutex);
    const auto seen = m_seen.constFind(key);
    if (seen == m_seen.constEnd()) {
        m_seen.insert(key, int(m_references.size()));
        m_references.push_back(std::move(reference));
    } else if (comesBefore(reference, m_references[size_t(*seen)])) {
        m_references[size_t(*seen)] = std::move(reference); // the page a run of one thread would have named
    }
}

QStringList ShopPictures::copy(const QString& imageDir, FileWriteQueue& queue) const
{
    std::vector<Reference> references;
    {
        const std::lock_guard lock(m_mutex);
        // The references are copied under the lock, so the sorting and the file reading run
        // without holding it.
        references = m_references;
    }
    std::sort(references.begin(), references.end(), comesBefore<Reference>);
    QStringList warnings;
    if (references.empty())
        return warnings;
    // The folder's files by their lower-case names: a list made on Windows may name "Logo.GIF" for "logo.gif".
    QHash<QString, QStringList> files;
    // Hidden and system files are listed too, so any file a page names can be matched.
    const QStringList entries = QDir(imageDir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        files[entry.toLower()].append(entry);
    QSet<QString> warned;
    const auto warn = [&](const Reference& ref, const QString& problem) {
        // Warnings are keyed by picture name alone, so a name that fails in several folders is
        // reported once, for the first page in sorted order.
        if (warned.contains(ref.name))
            return;
        warned.insert(ref.name);
        warnings.append(QStringLiteral("%1: the picture \"%2\" of %3 %4").arg(ref.page, ref.name, ref.what, problem));
    };
    QByteArray bytes;
    for (const Reference& ref : references) {
        if (isAddress(ref.name))
            continue;
        if (!isBareName(ref.name)) {
            warn(ref, QStringLiteral("is not a bare file name and is not copied"));
            continue;
        }
        const QStringList& same = files[ref.name.toLower()];
        if (same.isEmpty()) {
            warn(ref, QStringLiteral("is not in the \"image files\" folder"));
            continue;
        }
        // A file whose case matches exactly wins over others that differ only by case; otherwise
        // the first listed file is used.
        QFile source(imageDir + (same.contains(ref.name) ? ref.name : same.first()));
        if (!source.open(QIODevice::ReadOnly)) {
            warn(ref, QStringLiteral("cannot be read: ") + source.errorString());
            continue;
        }
        bytes = source.readAll();
        if (source.error() != QFileDevice::NoError) {
            warn(ref, QStringLiteral("cannot be read: ") + source.errorString());
            continue;
        }
        // add() returning false means the queue failed; the loop stops without adding a warning.
        if (!queue.add(ref.folder + ref.name, bytes))
            break;
    }
    return warnings;
}

bool ShopPictures::isBareName(const QString& name)
{
    // Both kinds of separator are refused, so a name cannot reach outside the image folder or the
    // target folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool ShopPictures::isAddress(const QString& name)
{
    // The scheme needs two or more characters before the colon, so "C:logo.gif" is not taken as an
    // address, while "http:" and "data:" are.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return name.startsWith(QLatin1String("//")) || scheme.match(name).hasMatch();
}

} // namespace zt
