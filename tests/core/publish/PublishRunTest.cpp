// Publishing against real servers on 127.0.0.1: OpenSSH's sshd for SFTP, pyftpdlib for FTP and FTPS.

#include "core/publish/PublishRun.h"
#include "core/publish/PublishManifest.h"
#include "support/LoopbackServers.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

using namespace zt;
using namespace zt::test;

namespace {

// Runs the publisher end to end against servers started on the loopback address, once for each
// protocol through parameterised suites, and checks both what the observer heard and what landed
// in the server's folders. Host wraps whichever server a Kind needs and builds a target that
// reaches it. PublishFixture lays out a generated list folder and runs a fresh PublishRun over it.
// Recorder logs the observer calls and lets a test act in the middle of a run through onSending or
// an overridden progress. Publishes within one test share the fixture, so each later publish sees
// the manifest and host files that earlier ones left. kPassword is the FTP servers' login, and the
// tests check that no error message ever echoes a password.
const QString kPassword = QStringLiteral("s3cret-Pa55word");

// What a run told its observer.
class Recorder : public PublishObserver {
public:
    // Keys of the files the run announced, in announcement order. The key is appended after the
    // onSending hook runs, so a file is recorded even when the hook stops the server before its
    // transfer.
    QStringList sent;
    QStringList removed;
    QStringList hostKeysAsked;
    // The answer acceptHostKey gives. False makes the run refuse a key it does not know.
    bool acceptKeys = true;
    std::function<void(int index)> onSending; // before the file at index (from 1) goes

    // The unnamed third argument is ignored here.
    void sending(const PublishFile& file, int index, int) override
    {
        // The hook runs before the key is recorded, so a test can stop the server or start a
        // nested publish just as the file at that index is about to go.
        if (onSending)
            onSending(index);
        sent.append(file.key);
    }
    void removing(const QString& key) override { removed.append(key); }
    // Every question is logged, even one that is refused, so a test can compare the questions
    // asked across runs.
    bool acceptHostKey(const QString& host, const QString& fingerprint) override
    {
        hostKeysAsked.append(host + QLatin1Char(' ') + fingerprint);
        return acceptKeys;
    }
};

enum class Kind { Sftp, Ftps, Ftp };

// Names the parameterised cases by protocol instead of by index.
std::string kindName(const testing::TestParamInfo<Kind>& info)
{
    switch (info.param) {
    case Kind::Sftp: return "Sftp";
    case Kind::Ftps: return "Ftps";
    case Kind::Ftp: return "Ftp";
    }
    // Reached only by a value outside the three enumerators.
    return "";
}

// A server of one kind and a target that reaches it.
class Host {
public:
    // Exactly one of m_ssh and m_ftp is created, and every accessor below uses whichever one is
    // set. FTPS and plain FTP share FtpServer and differ only in the flag, which is true only for
    // Ftps.
    explicit Host(Kind kind) : m_kind(kind)
    {
        if (kind == Kind::Sftp)
            m_ssh = std::make_unique<SshServer>();
        else
            m_ftp = std::make_unique<FtpServer>(kind == Kind::Ftps, kPassword);
    }
    bool start(QString* error) { return m_ssh ? m_ssh->start(error) : m_ftp->start(error); }
    // The tests keep a target made before a stop and reuse it after start, so they depend on the
    // restarted server serving the same port and folders.
    void stop() { m_ssh ? m_ssh->stop() : m_ftp->stop(); }
    QString site() const { return m_ssh ? m_ssh->siteFolder() : m_ftp->siteFolder(); }
    QString serverFolder() const { return m_ssh ? m_ssh->folder() : m_ftp->folder(); }
    int port() const { return m_ssh ? m_ssh->port() : m_ftp->port(); }

    // SFTP logs in with the server's client key and names its folders by absolute path under the
    // site folder. FTP and FTPS log in with the fixed user and kPassword, and name their folders
    // relative to where the session starts, which is the site folder. Either way the shop lands in
    // site/www and the scripts in site/cgi-bin, which is where remote() reads them back.
    PublishTarget target(const QString& knownHosts) const
    {
        PublishTarget t;
        t.host = QStringLiteral("127.0.0.1");
        t.port = port();
        // known_hosts sits in the fixture's separate home folder, so every fixture starts with no
        // recorded host keys.
        t.knownHostsFile = knownHosts;
        if (m_ssh) {
            t.protocol = PublishTarget::Protocol::Sftp;
            t.user = m_ssh->user();
            t.identityFile = m_ssh->clientKey();
            t.shopFolder = site() + QStringLiteral("/www");
            t.scriptsFolder = site() + QStringLiteral("/cgi-bin");
        } else {
            t.protocol = m_kind == Kind::Ftps ? PublishTarget::Protocol::Ftps : PublishTarget::Protocol::Ftp;
            t.user = QString::fromLatin1(FtpServer::kUser);
            t.password = kPassword;
            t.caFile = m_ftp->caFile();
            t.shopFolder = QStringLiteral("www");
            t.scriptsFolder = QStringLiteral("cgi-bin");
        }
        return t;
    }

private:
    Kind m_kind;
    std::unique_ptr<SshServer> m_ssh;
    std::unique_ptr<FtpServer> m_ftp;
};

// A list folder with a generated shop in it: pages, a picture, the reseller folder, the order-file script.
class PublishFixture {
public:
    // Seven files in two roots: five under Upload Files for the shop and two under cgi-bin for the
    // scripts. These become the seven keys of kEveryFile once shop/ and scripts/ stand for the
    // root folders.
    PublishFixture()
    {
        write(QStringLiteral("Upload Files/index.html"), "<html>front</html>\r\n");
        write(QStringLiteral("Upload Files/n1.html"), "<html>Tea 10.00</html>\r\n");
        write(QStringLiteral("Upload Files/n2.html"), "<html>Coffee 12.00</html>\r\n");
        // At 70000 bytes this is the only file larger than the cancelling test's 60000-byte
        // threshold.
        write(QStringLiteral("Upload Files/images/tea.jpg"), QByteArray(70000, 'j'));
        write(QStringLiteral("Upload Files/tradeacc/r1.html"), "<html>Tea 8.00</html>\r\n");
        // The tests expect this script to arrive executable on the host.
        write(QStringLiteral("cgi-bin/ztvfile.pl"), "#!/usr/bin/perl\nprint \"ok\";\n");
        // The orders page the host appends to. The tests write orders into the host's copy and
        // expect later publishes to leave that copy alone, even though it then differs from the
        // local one.
        write(QStringLiteral("cgi-bin/orders.html"), "<!--InsertHere-->\n");
    }
    // Missing parent folders are created first, so nested paths such as images/ and tradeacc/ can
    // be written directly.
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(m_list.file(relative)).absolutePath());
        writeFile(m_list.file(relative), bytes);
    }
    // The manifest lives in the list folder under a fixed name. Every publish of this fixture
    // therefore shares one manifest, whatever the target.
    QString manifest() const { return m_list.file(PublishManifest::fileName()); }
    QString file(const QString& relative) const { return m_list.file(relative); }
    // A new PublishRun is built on every call, so the only things carried between publishes are
    // the manifest file and the host's contents. dryRun is passed straight through to run.
    PublishResult publish(const PublishTarget& target, Recorder& recorder, bool dryRun = false) const
    {
        PublishRun run(target, manifest(), m_list.file(QStringLiteral("Upload Files")),
                       m_list.file(QStringLiteral("cgi-bin")));
        return run.run(recorder, dryRun);
    }
    QString knownHosts() const { return m_home.file(QStringLiteral("known_hosts")); }

private:
    TempFolder m_list;
    // A second temporary folder standing for the user's home. It holds known_hosts apart from the
    // list folder.
    TempFolder m_home;
};

// In the order they go up: the scripts, the picture, the pages, the front page last.
const QStringList kEveryFile{
    QStringLiteral("scripts/orders.html"), QStringLiteral("scripts/ztvfile.pl"),
    QStringLiteral("shop/images/tea.jpg"), QStringLiteral("shop/n1.html"),
    QStringLiteral("shop/n2.html"),        QStringLiteral("shop/tradeacc/r1.html"),
    QStringLiteral("shop/index.html"),
};

// Temporary upload files anywhere under a folder of the host.
QStringList temporaryFiles(const QString& folder)
{
    QStringList found;
    // Matches the .zt-up suffix at any depth, hidden files included. An empty result means no
    // upload was left under a temporary name.
    QDirIterator it(folder, {QStringLiteral("*.zt-up")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// For each test this starts a fresh server of the parameter's kind and creates a fresh list
// folder. Each test therefore begins with an empty host and no manifest.
class PublishToHost : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        host = std::make_unique<Host>(GetParam());
        QString error;
        // An ASSERT in SetUp stops the test body from running against a server that never came up.
        ASSERT_TRUE(host->start(&error)) << error.toStdString();
        target = host->target(list.knownHosts());
    }
    // Maps a path under the site folder to the server's local disk, so a test can read or plant
    // files as the host holds them.
    QString remote(const QString& relative) const { return host->site() + QLatin1Char('/') + relative; }

    std::unique_ptr<Host> host;
    PublishFixture list;
    PublishTarget target;
};

TEST_P(PublishToHost, SendsOnlyWhatChangedAndRemovesOnlyWhatItSent)
{
    // A first publish sends everything; the script arrives executable.
    Recorder first;
    // There is no manifest and the host is empty, so all seven files go, in kEveryFile's order:
    // scripts, picture, pages, and the front page last.
    PublishResult result = list.publish(target, first);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_EQ(first.sent, kEveryFile);
    EXPECT_EQ(readFile(remote(QStringLiteral("www/images/tea.jpg"))), QByteArray(70000, 'j'));
    EXPECT_EQ(readFile(remote(QStringLiteral("www/tradeacc/r1.html"))), "<html>Tea 8.00</html>\r\n");
    // Only the owner's execute bit is checked here. The folder-forms test checks the bit for
    // others.
    EXPECT_TRUE(QFileInfo(remote(QStringLiteral("cgi-bin/ztvfile.pl"))).permissions() & QFile::ExeOwner);
    EXPECT_FALSE(QFileInfo(remote(QStringLiteral("www/n1.html"))).permissions() & QFile::ExeOwner);

    // A second sends nothing.
    Recorder second;
    result = list.publish(target, second);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    // Nothing changed locally and the manifest matches, so the second run sends and removes
    // nothing.
    EXPECT_TRUE(second.sent.isEmpty()) << second.sent.join(u' ').toStdString();
    EXPECT_TRUE(second.removed.isEmpty());

    // Orders arrive on the host; a changed product page (the same size) and a new picture are all that goes.
    writeFile(remote(QStringLiteral("cgi-bin/orders.html")), "order 1<br>\n<!--InsertHere-->\n");
    // "Tea 10.00" becomes "Tea 11.00", so the page keeps its length and only its bytes change. The
    // run must still pick it up.
    list.write(QStringLiteral("Upload Files/n1.html"), "<html>Tea 11.00</html>\r\n");
    list.write(QStringLiteral("Upload Files/images/cup.jpg"), "cup");
    Recorder third;
    result = list.publish(target, third);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    // The new picture goes before the changed page, the same picture-then-pages order the first
    // run used.
    EXPECT_EQ(third.sent, (QStringList{QStringLiteral("shop/images/cup.jpg"), QStringLiteral("shop/n1.html")}));
    EXPECT_EQ(readFile(remote(QStringLiteral("www/n1.html"))), "<html>Tea 11.00</html>\r\n");
    // The host's orders survive, although the local orders.html still has none.
    EXPECT_EQ(readFile(remote(QStringLiteral("cgi-bin/orders.html"))), "order 1<br>\n<!--InsertHere-->\n");

    // A category gone from the shop goes from the host; a file the user put there stays.
    writeFile(remote(QStringLiteral("www/about-us.html")), "mine");
    // n2.html leaves the shop. about-us.html was never sent, so only n2.html is removed and the
    // user's file stays.
    QFile::remove(list.file(QStringLiteral("Upload Files/n2.html")));
    Recorder fourth;
    result = list.publish(target, fourth);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_TRUE(fourth.sent.isEmpty());
    EXPECT_EQ(fourth.removed, QStringList{QStringLiteral("shop/n2.html")});
    EXPECT_FALSE(QFile::exists(remote(QStringLiteral("www/n2.html"))));
    EXPECT_EQ(readFile(remote(QStringLiteral("www/about-us.html"))), "mine");
    EXPECT_EQ(result.filesRemoved, 1);
}

TEST_P(PublishToHost, WithoutAManifestComparesWithTheHost)
{
    Recorder first;
    ASSERT_TRUE(list.publish(target, first).complete);
    // The manifest is lost, a page changes without changing its size, and the orders page has orders.
    ASSERT_TRUE(QFile::remove(list.manifest()));
    // "Coffee 12.00" becomes "13.00": the same size with different bytes, so the comparison with
    // the host has to look at content.
    list.write(QStringLiteral("Upload Files/n2.html"), "<html>Coffee 13.00</html>\r\n");
    writeFile(remote(QStringLiteral("cgi-bin/orders.html")), "order 1<br>\n<!--InsertHere-->\n");

    Recorder dry;
    // A dry run reports its plan in toSend. As the checks below show, it sends nothing and writes
    // no manifest.
    PublishResult result = list.publish(target, dry, true);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    // Only n2.html is planned. The orders page on the host no longer matches the local copy and is
    // still left out.
    ASSERT_EQ(result.toSend.size(), 1);
    EXPECT_EQ(result.toSend.first().key, QStringLiteral("shop/n2.html"));
    EXPECT_TRUE(dry.sent.isEmpty());
    EXPECT_FALSE(QFile::exists(list.manifest()));

    Recorder second;
    result = list.publish(target, second);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_EQ(second.sent, QStringList{QStringLiteral("shop/n2.html")});
    EXPECT_EQ(readFile(remote(QStringLiteral("cgi-bin/orders.html"))), "order 1<br>\n<!--InsertHere-->\n");
    // What matched is recorded: the next run sends nothing.
    Recorder third;
    // The second run recorded the files it found matching as well as the one it sent, so this run
    // needs no transfer.
    ASSERT_TRUE(list.publish(target, third).complete);
    EXPECT_TRUE(third.sent.isEmpty());
}

TEST_P(PublishToHost, AConnectionDroppedHalfwayLeavesTheManifestTrue)
{
    Recorder cut;
    // Index 3 is the picture. The server stops after the two scripts have gone, which is why
    // filesSent is expected to be 2.
    cut.onSending = [&](int index) {
        if (index == 3)
            host->stop();
    };
    PublishResult result = list.publish(target, cut);
    EXPECT_FALSE(result.complete);
    EXPECT_FALSE(result.cancelled);
    // The message must tell the user to publish again.
    EXPECT_TRUE(result.error.contains(QStringLiteral("publish again"))) << result.error.toStdString();
    EXPECT_EQ(result.filesSent, 2);

    QString error;
    // The restarted server still holds the two scripts. The records written before the drop let
    // the next run skip them and send the picture and the four pages, which is kEveryFile.mid(2).
    ASSERT_TRUE(host->start(&error)) << error.toStdString();
    Recorder rest;
    result = list.publish(target, rest);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_EQ(rest.sent, kEveryFile.mid(2));
    EXPECT_EQ(readFile(remote(QStringLiteral("www/n1.html"))), "<html>Tea 10.00</html>\r\n");
}

TEST_P(PublishToHost, CancelStopsBetweenFilesAndTheNextRunGoesOn)
{
    struct Cancelling : Recorder {
        // Returning false asks the run to stop. Only the picture can take the count past 60000, so
        // the cancel comes during the picture's transfer or just as it ends.
        bool progress(qint64 sent, qint64) override { return sent < 60000; }
    } cancelling;
    PublishResult result = list.publish(target, cancelling);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.complete);
    Recorder rest;
    result = list.publish(target, rest);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    // The picture was cut short, or arrived just as the cancel came: either way the run goes on from there.
    EXPECT_TRUE(rest.sent == kEveryFile.mid(2) || rest.sent == kEveryFile.mid(3)) << rest.sent.join(u' ').toStdString();
    EXPECT_EQ(readFile(remote(QStringLiteral("www/images/tea.jpg"))), QByteArray(70000, 'j'));
}

TEST_P(PublishToHost, AWrongPasswordEndsWithAClearMessage)
{
    // With the key cleared, SFTP is also left with only the password, so all three protocols are
    // refused on it.
    target.identityFile.clear();
    target.password = QStringLiteral("Not-the-Pa55word");
    Recorder refused;
    PublishResult result = list.publish(target, refused);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.error.contains(QStringLiteral("refused the login"))) << result.error.toStdString();
    // The refused password must not be echoed in the message.
    EXPECT_FALSE(result.error.contains(QStringLiteral("Not-the-Pa55word")));
    EXPECT_FALSE(QFile::exists(remote(QStringLiteral("www/index.html"))));

    Recorder next;
    // A fresh target with the right login. Nothing arrived during the refused run, so all seven
    // files go.
    result = list.publish(host->target(list.knownHosts()), next);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_EQ(next.sent, kEveryFile);
}

// Instantiates every TEST_P of this suite for the three kinds, including those defined below this
// line.
INSTANTIATE_TEST_SUITE_P(Servers, PublishToHost, testing::Values(Kind::Sftp, Kind::Ftps, Kind::Ftp), kindName);

TEST_P(PublishToHost, FoldersUnderTheHomeWorkInEveryForm)
{
    // Each protocol gets two of the ways a host gives a folder under the login's home; the test servers start a
    // session in the site folder, which stands for the home.
    struct Forms {
        Kind kind;
        QString shop;
        QString scripts;
    };
    const Forms forms[] = {
        {Kind::Sftp, QStringLiteral("~/www/shop"), QStringLiteral("public_html/cgi-bin")},
        {Kind::Ftps, QStringLiteral("/~/www/shop"), QStringLiteral("~/public_html/cgi-bin")},
        {Kind::Ftp, QStringLiteral("public_html"), QStringLiteral("/~/cgi-bin")},
    };
    // The array holds one form for each kind, so find_if always finds a match and the dereference
    // is valid.
    const Forms& form =
        *std::find_if(std::begin(forms), std::end(forms), [&](const Forms& f) { return f.kind == GetParam(); });
    const auto onHost = [&](const QString& folder) {
        QString f = folder;
        // Strips a leading "~/" or "/~/" to find the folder on disk. "/~/www/shop" becomes
        // site/www/shop, while "public_html" is already relative and becomes site/public_html.
        f.remove(QRegularExpression(QStringLiteral("^/?~/")));
        return host->site() + QLatin1Char('/') + f;
    };
    target.shopFolder = form.shop;
    target.scriptsFolder = form.scripts;
    Recorder first;
    PublishResult result = list.publish(target, first);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_EQ(readFile(onHost(form.shop) + QStringLiteral("/n1.html")), "<html>Tea 10.00</html>\r\n");
    // ExeOther is the execute bit for everyone, not only for the owner.
    EXPECT_TRUE(QFileInfo(onHost(form.scripts) + QStringLiteral("/ztvfile.pl")).permissions() & QFile::ExeOther);

    // A page gone from the shop is removed there, and a changed script is made executable again.
    QFile::remove(list.file(QStringLiteral("Upload Files/n2.html")));
    // Changing the script replaces it on the host, and the replacement must get the execute bit
    // again.
    list.write(QStringLiteral("cgi-bin/ztvfile.pl"), "#!/usr/bin/perl\nprint \"ok 2\";\n");
    Recorder second;
    result = list.publish(target, second);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_EQ(second.removed, QStringList{QStringLiteral("shop/n2.html")});
    EXPECT_FALSE(QFile::exists(onHost(form.shop) + QStringLiteral("/n2.html")));
    EXPECT_EQ(readFile(onHost(form.scripts) + QStringLiteral("/ztvfile.pl")), "#!/usr/bin/perl\nprint \"ok 2\";\n");
    EXPECT_TRUE(QFileInfo(onHost(form.scripts) + QStringLiteral("/ztvfile.pl")).permissions() & QFile::ExeOther);
    // After two runs, no upload may be left under a temporary name anywhere in the site.
    EXPECT_TRUE(temporaryFiles(host->site()).isEmpty()) << temporaryFiles(host->site()).join(u' ').toStdString();
}

TEST_P(PublishToHost, EachHostLosesWhatTheShopNoLongerHas)
{
    // A test host first, then the real one; then a page goes from the shop, and each publish removes it there.
    Host real(GetParam());
    QString error;
    ASSERT_TRUE(real.start(&error)) << error.toStdString();
    const PublishTarget realTarget = real.target(list.knownHosts());
    Recorder toTest;
    Recorder toReal;
    ASSERT_TRUE(list.publish(target, toTest).complete);
    ASSERT_TRUE(list.publish(realTarget, toReal).complete);
    // The real host gets all seven files after the test host was published. Records for one target
    // do not count as files present on the other.
    EXPECT_EQ(toReal.sent, kEveryFile);

    QFile::remove(list.file(QStringLiteral("Upload Files/n2.html")));
    // Once n2.html is gone, each target is published again, the real one first. Each pair holds a
    // target and the folder on disk that backs it.
    for (const auto& [where, site] : {std::pair{realTarget, real.site()}, std::pair{target, host->site()}}) {
        Recorder again;
        const PublishResult result = list.publish(where, again);
        ASSERT_TRUE(result.complete) << result.error.toStdString();
        EXPECT_TRUE(again.sent.isEmpty()) << again.sent.join(u' ').toStdString();
        EXPECT_EQ(again.removed, QStringList{QStringLiteral("shop/n2.html")});
        EXPECT_FALSE(QFile::exists(site + QStringLiteral("/www/n2.html")));
    }
}

TEST_P(PublishToHost, NothingToSendIsSaidOnlyOnceTheHostWasChecked)
{
    Recorder first;
    ASSERT_TRUE(list.publish(target, first).complete);

    // The host is down: a publish with nothing to send fails all the same.
    host->stop();
    Recorder down;
    PublishResult result = list.publish(target, down);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("Could not connect"))) << result.error.toStdString();

    // The shop's folder was emptied on the host: the next publish finds out and sends the shop again.
    QString error;
    ASSERT_TRUE(host->start(&error)) << error.toStdString();
    // The www folder is deleted on the host while the manifest still lists its files. The run
    // finds them missing and resends the five shop files. The scripts in cgi-bin are untouched and
    // stay skipped, hence kEveryFile.mid(2).
    QDir(remote(QStringLiteral("www"))).removeRecursively();
    Recorder emptied;
    result = list.publish(target, emptied);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_EQ(emptied.sent, kEveryFile.mid(2));
    EXPECT_EQ(readFile(remote(QStringLiteral("www/index.html"))), "<html>front</html>\r\n");
}

TEST_P(PublishToHost, OnePublishOfAListAtATime)
{
    Recorder first;
    PublishResult second;
    // The nested publish runs in the same process, inside the first run's callback just before its
    // first file. It must be turned away with the current process id in the message, while the
    // first run goes on and sends all seven files.
    first.onSending = [&](int index) {
        if (index == 1) {
            Recorder other;
            second = list.publish(target, other);
        }
    };
    ASSERT_TRUE(list.publish(target, first).complete);
    EXPECT_FALSE(second.complete);
    EXPECT_TRUE(second.error.contains(QStringLiteral("being published already (process %1 on ").arg(::getpid())))
        << second.error.toStdString();
    EXPECT_EQ(first.sent, kEveryFile);
}

// The trials below change every page and then break the publish at a random moment; every file on the host must
// then be the old one or the new one, whole, and the next publish must finish. ZANTROVE_PUBLISH_TRIALS sets how
// many trials each runs (scripts/fault-runs.py runs more).
int trialCount(int fallback)
{
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so any
    // value that is not a positive count falls back to the default.
    const int given = qEnvironmentVariableIntValue("ZANTROVE_PUBLISH_TRIALS");
    return given > 0 ? given : fallback;
}

// The shop of the trials in one version: pages of some hundred kilobytes and a picture, each version of a file
// with a content and a size of its own, so that a mix or a cut is seen.
QMap<QString, QByteArray> trialShop(int version)
{
    // Sizes grow by 37 bytes with each version, and the six pages differ from one another by 1000
    // bytes. For version 1: p0.html is 120037 bytes, p5.html 125037, big.jpg 300037 and index.html
    // 20037, 1055296 bytes in all.
    QMap<QString, QByteArray> files;
    // The fill letter repeats every 26 versions, but the sizes still differ. Version 26, filled
    // with 'a' again, is 962 bytes longer in each file than version 0.
    const char fill = char('a' + version % 26);
    for (int i = 0; i < 6; ++i)
        files.insert(QStringLiteral("p%1.html").arg(i), QByteArray(120000 + 1000 * i + 37 * version, fill));
    files.insert(QStringLiteral("images/big.jpg"), QByteArray(300000 + 37 * version, fill));
    files.insert(QStringLiteral("index.html"), QByteArray(20000 + 37 * version, fill));
    return files;
}

// Each trial moves the shop from version trial-1 to version trial. SetUp puts version 0 on the
// host, and each trial's final check leaves that trial's version there for the next trial.
class FaultTrials : public PublishToHost {
protected:
    // Writes the files locally only; the caller does the publishing. Every version uses the same
    // eight names, so each write replaces a file and no page leaves the shop between versions.
    void publishVersion(int version)
    {
        const QMap<QString, QByteArray> shop = trialShop(version);
        for (auto it = shop.begin(); it != shop.end(); ++it)
            list.write(QStringLiteral("Upload Files/") + it.key(), it.value());
    }
    void SetUp() override
    {
        PublishToHost::SetUp();
        // Version 0 is published once, so the first trial has an old version to be compared
        // against.
        publishVersion(0);
        Recorder first;
        const PublishResult result = list.publish(target, first);
        ASSERT_TRUE(result.complete) << result.error.toStdString();
    }
    // Every file of the shop on the host is whole in one of the two versions.
    void expectOldOrNew(int oldVersion, int newVersion, const std::string& trial)
    {
        const QMap<QString, QByteArray> oldShop = trialShop(oldVersion);
        const QMap<QString, QByteArray> newShop = trialShop(newVersion);
        // Both versions have the same names, so walking the new one covers every trial file.
        for (auto it = newShop.begin(); it != newShop.end(); ++it) {
            const QString path = remote(QStringLiteral("www/") + it.key());
            // OpenSSH's SFTP server renames only onto a free name, so a file is replaced by a removal and a rename
            // in one exchange: a client killed between the two leaves it missing (never partial) until the next run.
            if (GetParam() == Kind::Sftp && !QFile::exists(path))
                continue;
            const QByteArray there = readFile(path);
            EXPECT_TRUE(there == it.value() || there == oldShop.value(it.key()))
                << trial << ": " << it.key().toStdString() << " has " << there.size() << " bytes";
        }
    }
    // The next publish finishes, leaving the new version and no temporary file.
    void expectNextRunFinishes(int version, const std::string& trial)
    {
        Recorder next;
        // Runs in the parent with whatever manifest and host files the interrupted run left, and
        // must finish the move to the new version.
        const PublishResult result = list.publish(target, next);
        ASSERT_TRUE(result.complete) << trial << ": " << result.error.toStdString();
        const QMap<QString, QByteArray> shop = trialShop(version);
        for (auto it = shop.begin(); it != shop.end(); ++it)
            EXPECT_EQ(readFile(remote(QStringLiteral("www/") + it.key())), it.value()) << trial;
        EXPECT_TRUE(temporaryFiles(host->site()).isEmpty())
            << trial << ": " << temporaryFiles(host->site()).join(u' ').toStdString();
    }
};

TEST_P(FaultTrials, AKilledPublishLeavesEveryFileWhole)
{
    // Two trials by default and never more than 60, however many are asked for.
    const int trials = std::min(trialCount(2), 60);
    for (int trial = 1; trial <= trials; ++trial) {
        // Killed on reaching a random byte of what it sends, or at a random moment of the run.
        const qint64 total = [&] {
            qint64 sum = 0;
            for (const QByteArray& bytes : trialShop(trial))
                sum += bytes.size();
            return sum;
        }();
        // bounded(total) gives a value from 0 to total-1, drawn over the byte count of the version
        // being sent.
        const qint64 killAt = QRandomGenerator::global()->bounded(total);
        const std::string name = "trial " + std::to_string(trial) + ", killed at byte " + std::to_string(killAt);
        // The files are written before the fork, so parent and child see the same new version on
        // disk.
        publishVersion(trial);
        // The child runs the publish and is killed by SIGKILL, like a client that crashed, with no
        // chance to tidy up. The parent then checks what the host and manifest were left holding.
        const pid_t child = ::fork();
        if (child == 0) {
            struct Killed : Recorder {
                qint64 at = 0;
                bool progress(qint64 sent, qint64) override
                {
                    // SIGKILL cannot be caught or handled, so the run ends in the middle of
                    // whatever it was doing.
                    if (sent >= at)
                        ::raise(SIGKILL);
                    return true;
                }
            } killed;
            killed.at = killAt;
            // The result is not looked at. ::_exit then ends the child without destructors, atexit
            // handlers or gtest's reporting, all of which belong to the parent.
            list.publish(target, killed);
            ::_exit(0);
        }
        // fork returns -1 when it fails, and that fails the test here.
        ASSERT_GT(child, 0);
        int status = 0;
        ::waitpid(child, &status, 0);
        expectOldOrNew(trial - 1, trial, name);
        expectNextRunFinishes(trial, name);
    }
}

TEST_P(FaultTrials, ADroppedServerLeavesEveryFileWhole)
{
    const int trials = std::min(trialCount(1), 60);
    for (int trial = 1; trial <= trials; ++trial) {
        publishVersion(trial);
        struct Dropping : Recorder {
            Host* host = nullptr;
            qint64 at = 0;
            bool dropped = false;
            bool progress(qint64 sent, qint64) override
            {
                // dropped limits the stop to a single call, since progress can keep being called
                // after the server is gone.
                if (sent >= at && !dropped) {
                    dropped = true;
                    host->stop();
                }
                return true;
            }
        } dropping;
        // The Host is owned by the fixture and outlives this publish, so a raw pointer is enough.
        dropping.host = host.get();
        qint64 total = 0;
        for (const QByteArray& bytes : trialShop(trial))
            total += bytes.size();
        // Before the front page, the last file, has gone: a drop after it would leave nothing to lose.
        const qint64 last = trialShop(trial).value(QStringLiteral("index.html")).size();
        // at runs from 1 up to the total minus the front page's size. For version 1 that is 1 to
        // 1035259, which is 1055296 minus 20037.
        dropping.at = 1 + QRandomGenerator::global()->bounded(total - last);
        const std::string name = "trial " + std::to_string(trial) + ", dropped at byte " + std::to_string(dropping.at);
        const PublishResult result = list.publish(target, dropping);
        EXPECT_FALSE(result.complete) << name;
        EXPECT_TRUE(result.error.contains(QStringLiteral("was lost while")))
            << name << ": " << result.error.toStdString();
        // The counts in the message must match the result's own filesSent and planned toSend size.
        EXPECT_TRUE(result.error.contains(
            QStringLiteral("%1 of %2 files arrived").arg(result.filesSent).arg(result.toSend.size())))
            << name << ": " << result.error.toStdString();
        QString error;
        // The server is started again before the host is inspected, so the next run can reach it.
        ASSERT_TRUE(host->start(&error)) << error.toStdString();
        expectOldOrNew(trial - 1, trial, name);
        expectNextRunFinishes(trial, name);
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, FaultTrials, testing::Values(Kind::Sftp, Kind::Ftps, Kind::Ftp), kindName);

TEST(PublishFailures, ARefusedConnectionEndsWithAClearMessage)
{
    // Each protocol tries a port where nothing listens, with a fresh fixture each time.
    for (auto protocol : {PublishTarget::Protocol::Sftp, PublishTarget::Protocol::Ftps, PublishTarget::Protocol::Ftp}) {
        PublishFixture list;
        PublishTarget target;
        target.protocol = protocol;
        target.host = QStringLiteral("127.0.0.1");
        target.port = unusedPort();
        target.user = QStringLiteral("trader");
        target.password = kPassword;
        target.shopFolder = QStringLiteral("www");
        target.scriptsFolder = QStringLiteral("cgi-bin");
        target.knownHostsFile = list.knownHosts();
        Recorder recorder;
        const PublishResult result = list.publish(target, recorder);
        EXPECT_FALSE(result.complete);
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("Could not connect to 127.0.0.1:%1").arg(target.port)))
            << result.error.toStdString();
        // The failure comes before any plan, so no manifest is written.
        EXPECT_FALSE(QFile::exists(list.manifest())) << "nothing was planned, nothing recorded";
    }
}

TEST(PublishSftp, AnUnknownHostKeyIsAskedAboutAndRefusedUnlessAccepted)
{
    Host host(Kind::Sftp);
    QString error;
    ASSERT_TRUE(host.start(&error)) << error.toStdString();
    PublishFixture list;
    const PublishTarget target = host.target(list.knownHosts());

    Recorder refusing;
    refusing.acceptKeys = false;
    PublishResult result = list.publish(target, refusing);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.error.contains(QStringLiteral("is not known"))) << result.error.toStdString();
    // The refusing run is asked exactly once and is then refused.
    ASSERT_EQ(refusing.hostKeysAsked.size(), 1);
    EXPECT_TRUE(refusing.hostKeysAsked.first().startsWith(QStringLiteral("127.0.0.1:%1 SHA256:").arg(host.port())));
    EXPECT_FALSE(QFile::exists(host.site() + QStringLiteral("/www/index.html")));

    Recorder accepting;
    result = list.publish(target, accepting);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    // The same question with the same fingerprint: the refusal left nothing in known_hosts.
    EXPECT_EQ(accepting.hostKeysAsked, refusing.hostKeysAsked);
    // The key is recorded in OpenSSH's bracketed [host]:port form, used for a port other than the
    // default.
    EXPECT_TRUE(readFile(list.knownHosts()).contains(QByteArray("[127.0.0.1]:") + QByteArray::number(host.port())));

    // Known now: not asked again.
    Recorder known;
    // acceptKeys is false, so any question would be refused and the run would fail. A complete run
    // therefore shows that no question was asked.
    known.acceptKeys = false;
    list.write(QStringLiteral("Upload Files/index.html"), "<html>new front</html>\r\n");
    result = list.publish(target, known);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_TRUE(known.hostKeysAsked.isEmpty());
    EXPECT_EQ(known.sent, QStringList{QStringLiteral("shop/index.html")});
}

TEST(PublishSftp, AChangedHostKeyIsRefused)
{
    Host host(Kind::Sftp);
    QString error;
    ASSERT_TRUE(host.start(&error)) << error.toStdString();
    PublishFixture list;
    const PublishTarget target = host.target(list.knownHosts());
    // Another key on record for this host and port.
    const ProcessResult other =
        run(QStringLiteral("ssh-keygen"),
            {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"), QString(),
             QStringLiteral("-f"), list.file(QStringLiteral("other"))});
    ASSERT_EQ(other.exitCode, 0);
    // Keeps the key type and base64 fields of the .pub line, drops its trailing comment, and
    // records them under the server's host and port.
    const QByteArray pub = readFile(list.file(QStringLiteral("other.pub"))).split(' ').mid(0, 2).join(' ');
    writeFile(list.knownHosts(), "[127.0.0.1]:" + QByteArray::number(host.port()) + ' ' + pub + '\n');

    Recorder recorder;
    const PublishResult result = list.publish(target, recorder);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.error.contains(QStringLiteral("does not match"))) << result.error.toStdString();
    // A mismatched key is refused outright; the observer is not offered the new key.
    EXPECT_TRUE(recorder.hostKeysAsked.isEmpty());
    EXPECT_TRUE(recorder.sent.isEmpty());
}

TEST(PublishFtps, ACertificateThatCannotBeVerifiedIsRefused)
{
    Host host(Kind::Ftps);
    QString error;
    ASSERT_TRUE(host.start(&error)) << error.toStdString();
    PublishFixture list;
    PublishTarget target = host.target(list.knownHosts());
    target.caFile.clear(); // the throwaway certificate is in no trusted store
    Recorder recorder;
    const PublishResult result = list.publish(target, recorder);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.error.contains(QStringLiteral("could not be verified"))) << result.error.toStdString();
    EXPECT_TRUE(recorder.sent.isEmpty());
}

TEST(PublishPlan, AFileNameWithALineBreakIsRefusedBeforeAnythingIsSent)
{
    PublishFixture list;
    list.write(QStringLiteral("Upload Files/a\r\nDELE index.html"), "x");
    // The target has no port and no known-hosts file. The refusal has to come while planning,
    // before any connection is tried.
    PublishTarget target;
    target.host = QStringLiteral("127.0.0.1");
    target.user = QStringLiteral("trader");
    target.shopFolder = QStringLiteral("www");
    target.scriptsFolder = QStringLiteral("cgi-bin");
    Recorder recorder;
    const PublishResult result = list.publish(target, recorder);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.error.contains(QStringLiteral("a??DELE index.html holds a control character")))
        << result.error.toStdString();
    EXPECT_FALSE(QFile::exists(list.manifest()));
}

TEST(PublishPlan, AListNeverGeneratedIsToldToGenerateFirst)
{
    TempFolder list;
    // Only an empty reseller folder exists: no pages and no cgi-bin.
    QDir().mkpath(list.file(QStringLiteral("Upload Files/tradeacc")));
    PublishRun run(PublishTarget{}, list.file(PublishManifest::fileName()), list.file(QStringLiteral("Upload Files")),
                   list.file(QStringLiteral("cgi-bin")));
    Recorder recorder;
    const PublishResult result = run.run(recorder, false);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.error.contains(QStringLiteral("generate it first"))) << result.error.toStdString();
}

TEST(PublishPlan, AManifestOfTheFormerLayoutIsRead)
{
    // Records of a version that kept one folder per root: they belong to the folder the root named.
    TempFolder list;
    // A 32-byte sum, written as hex in each record.
    const QByteArray sum(32, '\x5a');
    writeFile(list.file(PublishManifest::fileName()),
              "# old\nroot shop sftp%3A//me%40host%3A22/var/www\n+ shop/n%201.html 12 " + sum.toHex() +
                  "\n+ shop/gone.html 3 " + sum.toHex() + "\n- shop/gone.html\n");
    PublishManifest manifest(list.file(PublishManifest::fileName()));
    QString error;
    ASSERT_TRUE(manifest.load(&error)) << error.toStdString();
    const QString url = QStringLiteral("sftp://me@host:22/var/www");
    EXPECT_TRUE(manifest.knows(url));
    // Entries are keyed by the name below the root, without the shop/ prefix.
    const PublishManifest::Entries expected{{QStringLiteral("n 1.html"), PublishManifest::Entry{12, sum}}};
    EXPECT_EQ(manifest.entries(url), expected);

    // Written afresh and read again, the records stay the same.
    ASSERT_TRUE(manifest.compact(&error)) << error.toStdString();
    PublishManifest again(list.file(PublishManifest::fileName()));
    ASSERT_TRUE(again.load(&error)) << error.toStdString();
    EXPECT_EQ(again.entries(url), expected);
}

TEST(PublishSftp, AKeyWithAPassphraseIsUsedWithIt)
{
    Host host(Kind::Sftp);
    QString error;
    ASSERT_TRUE(host.start(&error)) << error.toStdString();
    PublishFixture list;
    const QString key = list.file(QStringLiteral("locked_key"));
    ASSERT_EQ(run(QStringLiteral("ssh-keygen"),
                  {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                   QStringLiteral("open sesame"), QStringLiteral("-f"), key})
                  .exitCode,
              0);
    // Appending the new public key to the server's authorized_keys lets it log in alongside the
    // server's own client key.
    QFile authorized(host.serverFolder() + QStringLiteral("/authorized_keys"));
    ASSERT_TRUE(authorized.open(QIODevice::Append));
    authorized.write(readFile(key + QStringLiteral(".pub")));
    authorized.close();
    EXPECT_TRUE(PublishTarget::keyNeedsPassphrase(key));
    // The server's own client key has no passphrase.
    EXPECT_FALSE(PublishTarget::keyNeedsPassphrase(host.target(QString()).identityFile));

    PublishTarget target = host.target(list.knownHosts());
    target.identityFile = key;
    // The target's password serves as the key's passphrase. A wrong one ends in the same login
    // refusal, and it must not appear in the message.
    target.password = QStringLiteral("not it");
    Recorder wrong;
    PublishResult result = list.publish(target, wrong);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.error.contains(QStringLiteral("refused the login"))) << result.error.toStdString();
    EXPECT_FALSE(result.error.contains(QStringLiteral("not it")));

    target.password = QStringLiteral("open sesame");
    Recorder right;
    result = list.publish(target, right);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_EQ(right.sent, kEveryFile);
}

TEST(PublishPlan, AShopWithAScriptNeedsAScriptsFolder)
{
    PublishFixture list;
    PublishTarget target;
    target.host = QStringLiteral("127.0.0.1");
    target.user = QStringLiteral("trader");
    // The fixture has scripts in cgi-bin, but this target names no scripts folder, so the run must
    // refuse.
    target.shopFolder = QStringLiteral("www");
    Recorder recorder;
    const PublishResult result = list.publish(target, recorder);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.error.contains(QStringLiteral("no scripts folder"))) << result.error.toStdString();
}

} // namespace
