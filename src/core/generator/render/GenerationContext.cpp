/*
 * Holds the state of one shop generation run and the helpers its page writers share: the run's
 * paths and price stamp, the single current output file, an optional background write queue, the
 * set of referenced pictures, read-only table copies and the price texts. A run calls
 * fixRunValues() first, then opens files through openPage(), openScript() or openFile(), writes
 * through m_out and closes with closeFile(). After writeInBackground() (or writeInBackgroundWith()
 * for side-by-side contexts), closed files go to the shared FileWriteQueue, and finishWrites()
 * waits for it. Every failure goes through fail(), which keeps only the first error; once it is
 * set, openFile() refuses.
 */
#include "core/generator/render/GenerationContext.h"

#include "core/base/UserMessages.h"
#include "core/generator/publish/FileWriteQueue.h"
#include "core/generator/publish/ShopPictures.h"
#include "core/generator/render/EmitHelpers.h"
#include "core/generator/render/PageBytes.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zt {
namespace {

// True when an insert name would leave the inserts folder: an absolute path, a drive, or a ".." component.
bool leavesFolder(const QString& name)
{
    // A leading slash or backslash makes the name absolute.
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return true;
    // A second character of ':' means a drive prefix such as "C:".
    if (name.size() >= 2 && name[1] == QLatin1Char(':'))
        return true;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Splitting on both separators also catches a mixed name such as "a\..\b".
    const QStringList parts = name.split(separators);
    return parts.contains(QStringLiteral(".."));
}

// The lines of an 8-bit text file: CR LF, LF or a lone CR end a line; a last line without an end counts.
QList<QByteArray> textLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.mid(start, i - start));
        // CR followed by LF ends one line, not two. For "a\r\nb\rc" the loop appends "a", skips
        // the LF, appends "b", and the tail appends "c".
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Without this step, a final line with no line end would be lost; an empty file gives no
    // lines.
    if (start < bytes.size())
        lines.append(bytes.mid(start));
    return lines;
}

// The stamp of the prices a run writes: the calculation method and the name, size and time of every table of the
// list, where the prices come from. Runs over the same tables write the same stamp, so an unchanged shop is the same
// bytes; a change to any table gives a new stamp, and the bags browsers kept from before are dropped.
QString priceStamp(const QString& listDir, int calcMethod)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(calcMethod));
    QDir dir(listDir);
    // Listing by name keeps the hash input in the same order from run to run, whatever order the
    // file system returns.
    const QFileInfoList tables = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& table : tables) {
        const QString suffix = table.suffix().toLower();
        // Only files with these suffixes feed the stamp, so other files in the list folder never
        // change it.
        if (suffix != u"dbf" && suffix != u"dbt" && suffix != u"db" && suffix != u"mb")
            continue;
        hash.addData(table.fileName().toUtf8());
        hash.addData(QByteArray::number(table.size()));
        hash.addData(QByteArray::number(table.lastModified().toMSecsSinceEpoch()));
    }
    // The first 16 hex digits of the SHA-1 digest are kept.
    return QString::fromLatin1(hash.result().toHex().left(16));
}

} // namespace

// The picture set starts as this context's own; writeInBackgroundWith() replaces it with another
// context's set.
GenerationContext::GenerationContext(PriceListStore& data, const ShopSettings& settings, const LocaleValues& locale,
                                     UserMessages& messages)
    : m_data(data), m_settings(settings), m_locale(locale), m_messages(messages), m_paths(settings, data),
      m_pictures(std::make_shared<ShopPictures>())
{
}

GenerationContext::~GenerationContext() = default;

void GenerationContext::fixRunValues()
{
    // Paths are rebuilt from the current settings, so folder names cached under the old paths must
    // be forgotten.
    m_paths = ShopPaths(m_settings, m_data);
    m_runStamp = priceStamp(m_paths.listDir(), m_data.calcMethod());
    forgetFolders();
}

void GenerationContext::setRDir(const QString& name)
{
    m_paths.setResellerFolder(name);
    forgetFolders();
}

void GenerationContext::resetResellerFolder(const QString& name)
{
    // Kept so the caller can store the new name after the run.
    m_resellerFolderReset = name;
    setRDir(name);
}

void GenerationContext::forgetFolders()
{
    m_paths.forgetFolders();
    m_folderFiles.clear();
}

bool GenerationContext::openPage(ShopSide side, const QString& fileName)
{
    return openFile(sideDir(side) + fileName, OutputFile::LineEnd::CrLf);
}

bool GenerationContext::openScript(const QString& folder, const QString& fileName)
{
    return openFile(folder + fileName, OutputFile::LineEnd::Lf);
}

bool GenerationContext::openFile(const QString& path, OutputFile::LineEnd lineEnd)
{
    if (failed())
        return false;
    // An existing file of the same name in another letter case is the file to replace.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // With no slash, lastIndexOf gives -1, so the folder is empty and the whole path is the name;
    // the listing then reads ".".
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    auto files = m_folderFiles.find(folder);
    if (files == m_folderFiles.end()) {
        QHash<QString, QStringList> names;
        const QStringList entries =
            QDir(folder.isEmpty() ? QStringLiteral(".") : folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& entry : entries)
            names[entry.toLower()].append(entry);
        files = m_folderFiles.insert(folder, names);
    }
    // operator[] adds an empty list for a name not yet seen, so the later append on success lands
    // in the cache.
    QStringList& same = (*files)[name.toLower()];
    // The exact name if it is there, else the first of the names that differ from it only in letter case.
    const QString target = same.isEmpty() || same.contains(name) ? path : folder + same.first();
    // The callback receives the resolved target, not the requested path.
    if (m_fileStarted)
        m_fileStarted(target);
    if (!m_out.open(target, lineEnd))
        return fail(m_out.errorString());
    // A name is added only after a successful open, so files created by this run are found by
    // later opens without listing the folder again.
    if (same.isEmpty())
        same.append(name);
    return true;
}

bool GenerationContext::closeFile()
{
    // When close succeeds the result is true; otherwise fail() records the error and returns
    // false.
    return m_out.close() || fail(m_out.errorString());
}

void GenerationContext::writeInBackground()
{
    // Only the first call creates the queue; later calls keep it.
    if (!m_queue) {
        m_queue = std::make_shared<FileWriteQueue>();
        // The files of the list's folders replace the old ones by way of spare copies in the list's ".zt-tmp"
        // folder, outside the folders that are uploaded.
        m_queue->setSpareFolder(m_paths.listDir(), spareDir());
        // From here on m_out hands each closed file to the queue.
        m_out.setQueue(m_queue.get());
    }
}

void GenerationContext::writeInBackgroundWith(const GenerationContext& other)
{
    // Both the queue and the picture set are shared, so the two contexts write through one thread
    // and one set of pictures.
    m_queue = other.m_queue;
    m_pictures = other.m_pictures;
    m_out.setQueue(m_queue.get());
}

FileWriteQueue::Tally GenerationContext::writeTally() const
{
    // With no queue, an empty tally.
    return m_queue ? m_queue->tally() : FileWriteQueue::Tally{};
}

QString GenerationContext::spareDir() const
{
    return m_paths.listDir() + QStringLiteral(".zt-tmp/");
}

void GenerationContext::usePicture(const QString& name, const QString& what, bool folderAbove)
{
    const QString trimmed = name.trimmed();
    // No picture is recorded unless a file is open, because the page path is empty otherwise.
    const QString page = m_out.path();
    if (trimmed.isEmpty() || page.isEmpty())
        return;
    const QString upload = uploadDir();
    const QString folder = folderAbove ? upload : page.left(page.lastIndexOf(QLatin1Char('/')) + 1);
    // The page is named relative to the upload folder when it lies inside it, and by its full path
    // otherwise.
    m_pictures->refer(folder, trimmed, page.startsWith(upload) ? page.mid(upload.size()) : page, what);
}

void GenerationContext::usePictureSetting(QStringView key, ShopSide side, bool folderAbove)
{
    const QString name = m_settings.text(key, side);
    if (name.isEmpty())
        return;
    QString resolved = key.toString();
    // Example: "Frame/{S}BGImage" becomes "Frame/NBGImage" for the retail side.
    resolved.replace(QStringLiteral("{S}"), side == ShopSide::Retail ? QStringLiteral("N") : QStringLiteral("R"));
    usePicture(name, resolved, folderAbove);
}

QStringList GenerationContext::copyPictures()
{
    // Without a queue nothing is copied and no warnings are returned.
    if (!m_queue)
        return {};
    return m_pictures->copy(m_paths.imageDir(), *m_queue);
}

bool GenerationContext::finishWrites()
{
    // With no queue, the result only reflects whether an error is already kept.
    if (!m_queue)
        return !failed();
    // finish() waits for the queued writes; its error text is empty when all of them succeeded.
    const QString error = m_queue->finish();
    return error.isEmpty() ? !failed() : fail(error);
}

bool GenerationContext::copyInsertFile(const QString& name)
{
    if (name.isEmpty())
        return true;
    QString path;
    // A name that leaves the folder is never opened; the path is built only for the message below.
    if (leavesFolder(name)) {
        path = insertDir() + name;
    } else {
        path = m_paths.insertFile(name);
        const QFileInfo info(path);
        // A missing path or a directory falls through to the "Does Not Exist" message and still
        // returns true.
        if (info.isFile()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("Cannot read the insert file %1: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
            const QByteArray bytes = file.readAll();
            // readAll() reports no failure itself, so the device error is checked after it.
            if (file.error() != QFileDevice::NoError)
                return fail(QStringLiteral("Cannot read the insert file %1: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
            // Each line's end is written by line() rather than copied from the insert, so CR LF,
            // LF and lone CR all become the current file's line end.
            for (const QByteArray& text : textLines(bytes)) {
                if (!m_out.writeRaw(text) || !m_out.line())
                    return fail(m_out.errorString());
            }
            return true;
        }
    }
    m_messages.message(QStringLiteral("Error - File ") + QDir::toNativeSeparators(path) +
                       QStringLiteral(" Does Not Exist"));
    return true;
}

bool GenerationContext::reopenSpecials()
{
    // The old query is released before the new one is opened.
    m_specials.reset();
    QString error;
    m_specials = m_data.openSpecials(&error);
    // On success the result is true; a failed open keeps the error that openSpecials() reported.
    return m_specials != nullptr || fail(error);
}

std::unique_ptr<Table> GenerationContext::openReadOnly(ListTable table, QString* error) const
{
    return Table::open(m_data.listPath(ListSchema::fileName(ListSchema::ListNameSet, table)), error,
                       Table::Access::ReadOnly);
}

Table* GenerationContext::listTable(ListTable table)
{
    // One slot per table. Resetting it drops the previous copy, so a pointer returned by an
    // earlier call for the same table is no longer valid.
    std::unique_ptr<Table>& own = m_listTables[table];
    own.reset();
    // When the list's own table is not open, the result is nullptr and no error is recorded.
    if (m_data.table(table)) {
        QString error;
        own = openReadOnly(table, &error);
        if (!own) {
            fail(error);
            return nullptr;
        }
        if (table == ListTable::RetailShipping || table == ListTable::ResellerShipping)
            own->setOrder({QStringLiteral("OField"), QStringLiteral("RangeTo")}); // as the list keeps them
    }
    return own.get();
}

void GenerationContext::keepProductRows()
{
    if (!m_productRows)
        m_productRows = std::make_unique<ProductRows>();
}

void GenerationContext::closeSpecials()
{
    m_specials.reset();
}

QString GenerationContext::pointDecimal(const QString& text) const
{
    return zt::pointDecimal(text, m_locale.decimalSeparator);
}

QString GenerationContext::displayPrice(double value) const
{
    char digits[pagebytes::FixedDigitsSize];
    // A negative decimals setting is treated as zero, which gives digits without a point.
    const int size = pagebytes::fixedDigits(value, std::max(0, m_locale.currencyDecimals), digits);
    const char* point = static_cast<const char*>(std::memchr(digits, '.', static_cast<size_t>(size)));
    const int whole = point ? static_cast<int>(point - digits) : size;
    QString amount;
    amount.reserve(size + whole / 3 + m_locale.currencySymbol.size() + 3);
    // The minus sign is added separately and only when isZeroDigits rejects the digits, so a value
    // that rounds to all zeros is shown without a sign.
    if (value < 0 && !pagebytes::isZeroDigits(digits, size))
        amount += QLatin1Char('-');
    const QString blank = m_locale.symbolSeparated ? QStringLiteral(" ") : QString();
    if (!m_locale.symbolAfterAmount)
        amount += m_locale.currencySymbol + blank;
    for (int i = 0; i < whole; ++i) {
        // Example with 2 decimals, "$" in front, "," and ".": 1234567.5 gives "1234567.50" and
        // whole=7. Separators go before index 1 and 4, giving "$1,234,567.50". A null group
        // separator means no grouping.
        if (i > 0 && (whole - i) % 3 == 0 && !m_locale.groupSeparator.isNull())
            amount += m_locale.groupSeparator;
        amount += QLatin1Char(digits[i]);
    }
    if (point) {
        amount += m_locale.decimalSeparator;
        amount += QLatin1String(point + 1, digits + size);
    }
    if (m_locale.symbolAfterAmount)
        amount += blank + m_locale.currencySymbol;
    return amount;
}

QString GenerationContext::scriptPrice(double value) const
{
    pagebytes::Bytes bytes;
    appendScriptPrice(bytes, value);
    return QString::fromLatin1(bytes.data(), bytes.size());
}

bool GenerationContext::appendDisplayPrice(pagebytes::Bytes& out, double value) const
{
    // The locale's pieces as page bytes, made once.
    if (!m_moneyBytesReady) {
        // The flag is set before the conversion, so a failed conversion is not retried and every
        // later call returns false. The members are mutable because this method is const.
        m_moneyBytesReady = true;
        const QString blank = m_locale.symbolSeparated ? QStringLiteral(" ") : QString();
        const QString symbol =
            m_locale.symbolAfterAmount ? blank + m_locale.currencySymbol : m_locale.currencySymbol + blank;
        // When the locale has no group separator, m_moneyGroup stays empty and the grouping loop
        // adds nothing between groups.
        m_moneyBytesOk =
            pagebytes::append(m_moneySymbol, symbol, pagebytes::Escape::None, nullptr) &&
            pagebytes::append(m_moneyPoint, QString(m_locale.decimalSeparator), pagebytes::Escape::None, nullptr) &&
            (m_locale.groupSeparator.isNull() ||
             pagebytes::append(m_moneyGroup, QString(m_locale.groupSeparator), pagebytes::Escape::None, nullptr));
    }
    if (!m_moneyBytesOk)
        return false;
    char digits[pagebytes::FixedDigitsSize];
    const int size = pagebytes::fixedDigits(value, std::max(0, m_locale.currencyDecimals), digits);
    const char* point = static_cast<const char*>(std::memchr(digits, '.', static_cast<size_t>(size)));
    const int whole = point ? static_cast<int>(point - digits) : size;
    if (value < 0 && !pagebytes::isZeroDigits(digits, size))
        out += '-';
    if (!m_locale.symbolAfterAmount)
        out += m_moneySymbol;
    // Groups of three digits from the point, the first group perhaps shorter.
    int group = whole % 3 == 0 ? 3 : whole % 3;
    out.append(digits, group);
    for (int i = group; i < whole; i += 3) {
        out += m_moneyGroup;
        out.append(digits + i, 3);
    }
    if (point) {
        out += m_moneyPoint;
        out.append(point + 1, digits + size - point - 1);
    }
    if (m_locale.symbolAfterAmount)
        out += m_moneySymbol;
    return true;
}

void GenerationContext::appendScriptPrice(pagebytes::Bytes& out, double value) const
{
    char digits[pagebytes::FixedDigitsSize];
    // The locale is ignored here: always two decimals and a point.
    const int size = pagebytes::fixedDigits(value, 2, digits);
    if (value < 0 && !pagebytes::isZeroDigits(digits, size))
        out += '-';
    out.append(digits, size);
}

bool GenerationContext::fail(const QString& message)
{
    // A file handed to the writing thread earlier may have failed first: that error is the run's.
    if (m_error.isEmpty() && m_queue)
        m_error = m_queue->finish();
    if (m_error.isEmpty())
        m_error = message.isEmpty() ? QStringLiteral("Unknown error") : message;
    return false;
}

} // namespace zt
