#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        PrintTo(list.at(i), out);
        *out << (i + 1 < list.size() ? ", " : "");
    }
    *out << '}';
}

namespace zt::test {

// A fresh temporary folder for one test; removed when the test ends.
class TempFolder {
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // Copies a file or folder from tests/fixtures into this folder; returns the copy's path.
    QString copyFixture(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& data);

struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// Runs a program to its end (60 s at most) and returns what it printed.
ProcessResult run(const QString& program, const QStringList& args);
// The same with the environment given.
ProcessResult run(const QString& program, const QStringList& args, const QProcessEnvironment& environment);
// Runs a Python script of tests/peers with the system Python (which has python3-dbf).
ProcessResult runPythonPeer(const QString& script, const QStringList& args);

// A stand-in for the desktop's opener, first on PATH while it lives (PATH is put back after): an `xdg-open` that
// notes what it was asked to open and ends with `status`. Missing: PATH holds only an empty folder, so that no
// opener is found at all.
class FakeOpener {
public:
    enum class Kind { Ending, Missing };
    explicit FakeOpener(int status = 0, Kind kind = Kind::Ending);
    ~FakeOpener();
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;
    // What each run was asked to open, in order.
    QStringList opened() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace zt::test
