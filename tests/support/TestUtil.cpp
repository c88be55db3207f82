/*
 * Shared test helpers: temporary folders filled from fixtures, whole-file reading and writing,
 * running programs with their output captured, and a PATH override that fakes xdg-open. Failures
 * are reported as gtest checks rather than return values: EXPECT lets the test go on, while ASSERT
 * ends only the helper.
 */
#include "support/TestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace zt::test {

TempFolder::TempFolder()
{
    // A folder that could not be made fails the test, but construction still goes on.
    EXPECT_TRUE(m_dir.isValid());
}

QString TempFolder::copyFixture(const QString& relative) const
{
    const QString source = QStringLiteral(ZT_FIXTURES_DIR "/") + relative;
    const QFileInfo info(source);
    const QString target = m_dir.filePath(info.fileName());
    if (info.isDir()) {
        QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        QDir().mkpath(target);
        while (it.hasNext()) {
            const QString from = it.next();
            // The path below source is kept: source ".../list" with file ".../list/a/b.dbf" gives
            // target + "/a/b.dbf".
            const QString to = target + from.mid(source.size());
            if (it.fileInfo().isDir())
                QDir().mkpath(to);
            else
                EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
        }
    } else {
        EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
    }
    // Owner write is added so the test can change the copy of a read-only fixture; this applies to
    // the top-level target only, not to entries inside a copied folder.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    return target;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // ASSERT in a void helper returns from writeFile, not from the test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(data), data.size());
}

ProcessResult run(const QString& program, const QStringList& args)
{
    return run(program, args, QProcessEnvironment::systemEnvironment());
}

ProcessResult run(const QString& program, const QStringList& args, const QProcessEnvironment& environment)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, args);
    ProcessResult r;
    if (!p.waitForStarted(10000)) {
        r.err = QStringLiteral("cannot start %1").arg(program).toUtf8();
        return r;
    }
    // Closing stdin lets a program that reads input see its end instead of waiting.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    // A crashed program reports -1, so it never passes as exit code 0.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

ProcessResult runPythonPeer(const QString& script, const QStringList& args)
{
    return run(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(ZT_PEERS_DIR "/") + script} + args);
}

FakeOpener::FakeOpener(int status, Kind kind) : m_oldPath(qgetenv("PATH"))
{
    // Ending installs a script that appends its first argument to "opened" beside itself and exits
    // with status; any other kind leaves PATH holding only the empty folder, so no opener is
    // found.
    if (kind == Kind::Ending) {
        const QString script = m_dir.filePath(QStringLiteral("xdg-open"));
        writeFile(script, QByteArrayLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"${0%/*}/opened\"\nexit ") +
                              QByteArray::number(status) + '\n');
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
    } else {
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }
}

FakeOpener::~FakeOpener()
{
    // Restores the PATH saved on construction.
    qputenv("PATH", m_oldPath);
}

QStringList FakeOpener::opened() const
{
    QFile file(m_dir.filePath(QStringLiteral("opened")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One entry per call of the fake script, in call order; empty lines are skipped, and no file
    // gives an empty list.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace zt::test
