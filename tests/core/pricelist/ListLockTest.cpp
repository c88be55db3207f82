// The list lock between processes: a child process holds it while this one asks.
#include "core/pricelist/ListLock.h"
#include "support/ListHolder.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zt;
using zt::test::holdListInChild;
using zt::test::killChild;

namespace {

// Whether a new open of the lock file gets a shared flock (as another process's would).
bool freeForReaders(const QString& lockFile)
{
    // A fresh open gives a new open file description. flock locks belong to that description, so
    // this probe conflicts with locks held through other descriptors, including this process's
    // own.
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB makes the probe return at once. Success means no exclusive lock is held on the file;
    // the shared lock taken here goes with close.
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

class ListLockTest : public ::testing::Test {
protected:
    zt::test::TempFolder list;
};

TEST_F(ListLockTest, AWriterIsRefusedWhileAnotherProcessHoldsTheListAndTheHolderIsNamed)
{
    // held is the mode the child takes and asked is the mode requested here. purpose is the
    // child's recorded purpose, doing is the word the refusal should use, and granted is the
    // expected outcome. Only two shared requests may coexist.
    struct Case {
        ListLock::Mode held;
        ListLock::Mode asked;
        const char* purpose;
        const char* doing;
        bool granted;
    } cases[] = {
        {ListLock::Mode::Exclusive, ListLock::Mode::Exclusive, "import-products", "changing", false},
        {ListLock::Mode::Exclusive, ListLock::Mode::Shared, "import-products", "changing", false},
        {ListLock::Mode::Shared, ListLock::Mode::Exclusive, "generate", "reading", false},
        {ListLock::Mode::Shared, ListLock::Mode::Shared, "generate", "reading", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purpose + std::string(c.asked == ListLock::Mode::Exclusive ? " / exclusive" : " / shared"));
        // The child takes the lock with that purpose and keeps it. A pid of 0 or less means the
        // child could not be started.
        const pid_t holder = holdListInChild(list.path(), c.held, QString::fromLatin1(c.purpose));
        ASSERT_GT(holder, 0);
        QString error;
        // The last argument is the wait. A short one keeps each refused case quick while still
        // giving the holder time to hold.
        auto lock = ListLock::acquire(list.path(), c.asked, QStringLiteral("test"), &error, 100);
        EXPECT_EQ(lock.has_value(), c.granted) << error.toStdString();
        if (!c.granted) {
            EXPECT_TRUE(error.contains(QString::fromLatin1(c.purpose))) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromLatin1(c.doing))) << error.toStdString();
            // The refusal names the holder by its process id, followed by a space so that a longer
            // id containing this one cannot match.
            EXPECT_TRUE(error.contains(QStringLiteral("process %1 ").arg(holder))) << error.toStdString();
            EXPECT_FALSE(error.contains(QLatin1Char('\n')));
        }
        // This process lets go first and the child is killed second, so the next case starts with
        // no lock held anywhere.
        lock.reset();
        killChild(holder);
    }
}

TEST_F(ListLockTest, AKilledHoldersLockDoesNotBlock)
{
    const pid_t holder = holdListInChild(list.path(), ListLock::Mode::Exclusive, QStringLiteral("import-products"));
    ASSERT_GT(holder, 0);
    // The kernel drops a process's flock locks when it dies, so only the file and the record in it
    // remain.
    killChild(holder);
    // The lock file stays behind, with the dead holder's record; it is no lock.
    EXPECT_TRUE(QFileInfo::exists(list.file(ListLock::FileName)));
    QString error;
    // A wait of 0 means the lock must be granted at once, with no retry covering for a slow
    // release.
    EXPECT_TRUE(ListLock::acquire(list.path(), ListLock::Mode::Exclusive, QStringLiteral("test"), &error, 0))
        << error.toStdString();
}

TEST_F(ListLockTest, ARequestWaitsForAHolderThatFinishes)
{
    // For each requested mode the child holds exclusively and then lets go after its given time.
    // The long wait here must outlast it, and waitpid reaps the child before the next round.
    for (const ListLock::Mode mode : {ListLock::Mode::Exclusive, ListLock::Mode::Shared}) {
        const pid_t holder =
            holdListInChild(list.path(), ListLock::Mode::Exclusive, QStringLiteral("import-products"), 300);
        ASSERT_GT(holder, 0);
        QString error;
        EXPECT_TRUE(ListLock::acquire(list.path(), mode, QStringLiteral("test"), &error, 30000)) << error.toStdString();
        ::waitpid(holder, nullptr, 0);
    }
}

TEST_F(ListLockTest, WithinOneProcessLocksAddUpButAReaderCannotTurnWriter)
{
    QString error;
    {
        // Inside one process an exclusive holder can take the lock again, exclusively or shared.
        // The extra handles are temporaries released at the end of their statements.
        auto writer = ListLock::acquire(list.path(), ListLock::Mode::Exclusive, QStringLiteral("import"), &error, 0);
        ASSERT_TRUE(writer) << error.toStdString();
        EXPECT_TRUE(ListLock::acquire(list.path(), ListLock::Mode::Exclusive, QStringLiteral("journal"), &error, 0));
        EXPECT_TRUE(ListLock::acquire(list.path(), ListLock::Mode::Shared, QStringLiteral("read"), &error, 0));
        // Still held after the nested ones went.
        EXPECT_FALSE(freeForReaders(list.file(ListLock::FileName)));
    }
    // Only when the outer writer goes out of scope is the file free again for readers.
    EXPECT_TRUE(freeForReaders(list.file(ListLock::FileName)));
    auto reader = ListLock::acquire(list.path(), ListLock::Mode::Shared, QStringLiteral("generate"), &error, 0);
    ASSERT_TRUE(reader) << error.toStdString();
    // A shared holder cannot get an exclusive lock even within its own process. The refusal names
    // the reader's purpose, "generate".
    EXPECT_FALSE(ListLock::acquire(list.path(), ListLock::Mode::Exclusive, QStringLiteral("edit"), &error, 0));
    EXPECT_TRUE(error.contains(QStringLiteral("generate"))) << error.toStdString();
    // Releasing the reader by hand ends its lock before the handle itself goes, so the exclusive
    // request that follows is granted.
    reader->release();
    EXPECT_TRUE(ListLock::acquire(list.path(), ListLock::Mode::Exclusive, QStringLiteral("edit"), &error, 0))
        << error.toStdString();
}

TEST_F(ListLockTest, TheShopsFilesHaveOneWriterThatIsNamedAndDiesWithIt)
{
    // The child makes the output claim and keeps it until killChild below ends it.
    const pid_t holder = zt::test::forkHolder(
        [&] {
            QString error;
            return ListLock::claimOutput(list.path(), QStringLiteral("generate"), &error, 0);
        },
        -1);
    ASSERT_GT(holder, 0);
    QString error;
    // A second claim on the output is refused, and the message names the holder's purpose, process
    // id and host.
    EXPECT_FALSE(ListLock::claimOutput(list.path(), QStringLiteral("generate"), &error, 0));
    EXPECT_TRUE(error.contains(
        QStringLiteral("generate is writing them (process %1 on %2)").arg(holder).arg(QSysInfo::machineHostName())))
        << error.toStdString();
    // Readers of the list are not held up by it.
    EXPECT_TRUE(ListLock::acquire(list.path(), ListLock::Mode::Shared, QStringLiteral("test"), &error, 0))
        << error.toStdString();
    killChild(holder);
    // After the holder is killed the claim is free again with no wait.
    auto claim = ListLock::claimOutput(list.path(), QStringLiteral("generate"), &error, 0);
    ASSERT_TRUE(claim) << error.toStdString();
    // A second run within one process waits too (the shop window beside a scheduled run).
    EXPECT_FALSE(ListLock::claimOutput(list.path(), QStringLiteral("generate"), &error, 0));
    // Dropping the claim's handle ends it, so the next claim in the same process succeeds.
    claim.reset();
    EXPECT_TRUE(ListLock::claimOutput(list.path(), QStringLiteral("generate"), &error, 0)) << error.toStdString();
}

} // namespace

TEST_F(ListLockTest, AnEditingClaimIsOnePerListNamesItsHolderAndDiesWithIt)
{
    // An empty string means no one holds the editing claim.
    EXPECT_EQ(ListLock::editingHolder(list.path()), QString());
    const pid_t holder = zt::test::claimEditingInChild(list.path());
    ASSERT_GT(holder, 0);
    const QString named = QStringLiteral("process %1 on %2").arg(holder).arg(QSysInfo::machineHostName());
    EXPECT_EQ(ListLock::editingHolder(list.path()), named);
    QString who;
    QString error;
    // A conflicting claim returns nothing, puts the holder in who and leaves error empty. A
    // conflict is reported as a holder, not as an error.
    EXPECT_FALSE(ListLock::claimEditing(list.path(), QStringLiteral("catalogue"), &who, &error));
    EXPECT_EQ(who, named);
    EXPECT_EQ(error, QString());
    // The claim stands apart from the list lock: readers and writers still take that one.
    EXPECT_TRUE(ListLock::acquire(list.path(), ListLock::Mode::Exclusive, QStringLiteral("test"), &error, 0))
        << error.toStdString();

    // A crashed copy leaves its record in the file, but no claim.
    killChild(holder);
    // The killed child's claim ended with it, so no holder is named even though its record stays
    // in the file.
    EXPECT_EQ(ListLock::editingHolder(list.path()), QString());
    auto claim = ListLock::claimEditing(list.path(), QStringLiteral("catalogue"), &who, &error);
    ASSERT_TRUE(claim) << error.toStdString();
    // A second claim conflicts within one process too (two windows of one copy).
    EXPECT_FALSE(ListLock::claimEditing(list.path(), QStringLiteral("catalogue"), &who, &error));
    // Inside one process the refusal names this process itself, with its own pid and host.
    EXPECT_EQ(who, QStringLiteral("process %1 on %2").arg(::getpid()).arg(QSysInfo::machineHostName()));
    claim.reset();
    // Dropping the claim's handle frees it.
    EXPECT_EQ(ListLock::editingHolder(list.path()), QString());
}
