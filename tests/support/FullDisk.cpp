/*
 * Gives tests a file system with no room left. As root, a small tmpfs is mounted and fill() writes
 * a filler file into it until writes fail with ENOSPC; release() deletes the filler, and files()
 * snapshots a tree without it. Without root nothing is mounted, so whileFull() and runWhileFull()
 * run the action or program under a file size limit of zero, so that growing writes fail with
 * EFBIG. m_mounted chooses the path in every method, and fill() must come before release() for the
 * filler to exist.
 */
#include "support/FullDisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {
namespace {

// Appended to the mount path, so the filler sits at the top of the file system; files() skips any
// path ending in this name, so a snapshot taken while full matches one taken before.
const char kFiller[] = "/.filler";

bool mountTmpfs(const QString& path, int sizeKiB)
{
    const QByteArray options = "size=" + QByteArray::number(sizeKiB) + "k,mode=0755";
    // The root check comes first, so without root mount() is never attempted and the constructor
    // leaves m_mounted false.
    return ::geteuid() == 0 &&
           ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) == 0;
}

} // namespace

FullDisk::FullDisk(int sizeKiB) : m_path(m_dir.path())
{
    m_mounted = mountTmpfs(m_path, sizeKiB);
}

FullDisk::FullDisk(const QString& over, int sizeKiB) : m_path(m_dir.path())
{
    if (::geteuid() != 0)
        return;
    // What the folder holds is kept aside and laid out again on the new file system.
    const QMap<QString, QByteArray> kept = files(over);
    // Folder paths are taken relative to over (the prefix and its slash are cut off), so they can
    // be recreated under the same root after the mount hides the old contents.
    QStringList folders;
    QDirIterator it(over, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next().mid(over.size() + 1));
    // When the mount fails, m_path stays the private temporary folder and the contents of over are
    // left as they were.
    if (!mountTmpfs(over, sizeKiB))
        return;
    m_mounted = true;
    m_path = over;
    const QDir folder(over);
    // Folders are made before the files, so writeFile() can create files in subfolders, including
    // empty folders the snapshot of files would miss.
    for (const QString& name : std::as_const(folders))
        folder.mkpath(name);
    for (auto file = kept.cbegin(); file != kept.cend(); ++file)
        writeFile(folder.filePath(file.key()), file.value());
}

FullDisk::~FullDisk()
{
    // MNT_DETACH detaches the mount even while something still has files open on it; whatever the
    // mount hid becomes visible again.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

QMap<QString, QByteArray> FullDisk::files(const QString& folder)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(kFiller)))
            found.insert(path.mid(folder.size() + 1), readFile(path));
    }
    return found;
}

QString FullDisk::reason() const
{
    // The two errors match the two ways of running out of room: a full tmpfs gives ENOSPC, and the
    // zero file size limit gives EFBIG.
    return qt_error_string(m_mounted ? ENOSPC : EFBIG);
}

void FullDisk::fill()
{
    if (!m_mounted)
        return;
    const QByteArray name = QFile::encodeName(path()) + kFiller;
    // O_APPEND lets each write take fresh blocks at the end of the filler, whatever size it has.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Large pieces first, then single bytes, until not one more fits.
    static char block[64 * 1024];
    // Sizes halve from 64 KiB down to 1 byte, and each size is written again until a write comes
    // up short or fails, so the last free bytes also get used. For example, with 100 KiB free, one
    // 64 KiB write and one 32 KiB write succeed, and the rest is taken by smaller pieces.
    for (size_t size = sizeof block; size > 0; size /= 2) {
        while (::write(fd, block, size) == ssize_t(size)) {
        }
    }
    // errno is read before close(), which could change it; it holds the error of the last failed
    // write.
    const int error = errno;
    ::close(fd);
    EXPECT_EQ(error, ENOSPC);
}

void FullDisk::release()
{
    if (m_mounted)
        ::unlink((QFile::encodeName(path()) + kFiller).constData());
}

QString FullDisk::whileFull(const std::function<QString()>& action)
{
    if (m_mounted) {
        fill();
        const QString result = action();
        release();
        return result;
    }
    // Without a mount, the action runs in a forked child, because the file size limit would
    // otherwise also bind this test process.
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit none = {0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        const QByteArray result = action().toUtf8();
        const char* at = result.constData();
        qsizetype left = result.size();
        while (left > 0) {
            const ssize_t n = ::write(channel[1], at, size_t(left));
            if (n <= 0)
                break;
            at += n;
            left -= n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray result;
    char buffer[4096];
    ssize_t n = 0;
    // Reads until end of file or a real error; a read broken by a signal is tried again, and qMax
    // keeps its -1 from being passed to append.
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        result.append(buffer, qMax<ssize_t>(n, 0));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(result);
}

ProcessResult FullDisk::runWhileFull(const QString& program, const QStringList& args)
{
    if (m_mounted) {
        fill();
        ProcessResult result = run(program, args);
        release();
        return result;
    }
    // In the shell script $0 is program and "$@" is args. The trap ignores XFSZ and ulimit -f 0
    // stops files from growing. exec makes the result the program's own.
    return run(
        QStringLiteral("/bin/sh"),
        QStringList{QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\""), program} +
            args);
}

} // namespace zt::test
