#pragma once

// A file system that runs out of room, for the tests of what a writer leaves when the disk is full.
//
// As root (as CI runs) a small tmpfs of its own is mounted on a temporary folder, the test lays its files out there,
// and fill() takes every block that is left: each write that needs room then fails with "No space left on device".
// Without root no file system can be mounted: the files stay in a plain temporary folder, and whileFull() runs the
// writer in a forked child whose files may not grow (RLIMIT_FSIZE 0, SIGXFSZ ignored), which fails the same writes
// with "File too large". A test asserts reason() either way.
#include "support/TestUtil.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace zt::test {

class FullDisk {
public:
    // Every file below folder (its path below folder, with its bytes), to compare before and after a write.
    static QMap<QString, QByteArray> files(const QString& folder);

    // A file system of about sizeKiB (room for the test's files before fill()).
    explicit FullDisk(int sizeKiB = 4096);
    // The same mounted over an existing folder whose files and folders it takes over, for a test whose files must
    // stay where the program looks for them. Only as root: otherwise nothing is mounted and path() is a folder
    // of its own.
    FullDisk(const QString& over, int sizeKiB);
    ~FullDisk(); // unmounts
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // True when a tmpfs of its own is mounted (running as root).
    bool isMounted() const { return m_mounted; }
    QString path() const { return m_path; }
    QString file(const QString& name) const { return m_path + QLatin1Char('/') + name; }
    // The system's reason for a write that finds no room.
    QString reason() const;

    // Takes every free block of the mounted file system (nothing without one).
    void fill();
    // Gives the blocks back.
    void release();
    // Runs action with no room to write: in this process on the filled file system, or else in a forked child
    // whose files may not grow. Returns the text action returned (from the child through a pipe).
    QString whileFull(const std::function<QString()>& action);
    // Runs a program as run() does with no room to write: on the filled file system, or else through a shell
    // that forbids its files to grow.
    ProcessResult runWhileFull(const QString& program, const QStringList& args);

private:
    TempFolder m_dir;
    QString m_path;
    bool m_mounted = false;
};

} // namespace zt::test
