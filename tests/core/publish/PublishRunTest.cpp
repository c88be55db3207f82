// Publishing against real servers on 127.0.0.1: OpenSSH's sshd for SFTP, pyftpdlib for FTP and FTPS.

#include "core/publish/PublishRun.h"
#include "core/publish/PublishManifest.h"
#include "support/LoopbackServers.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zt;
using namespace zt::test;

namespace {

const QString kPassword = QStringLiteral("s3cret-Pa55word");

// What a run told its observer.
class Recorder : public PublishObserver {
public:
    QStringList sent;
    QStringList removed;
    QStringList hostKeysAsked;
    bool acceptKeys = true;
    std::function<void(int index)> onSending; // before the file at index (from 1) goes

    void sending(const PublishFile& file, int index, int) override
    {
        if (onSending)
            onSending(index);
        sent.append(file.key);
    }
    void removing(const QString& key) override { removed.append(key); }
    bool acceptHostKey(const QString& host, const QString& fingerprint) override
    {
        hostKeysAsked.append(host + QLatin1Char(' ') + fingerprint);
        return acceptKeys;
    }
};

enum class Kind { Sftp, Ftps, Ftp };

std::string kindName(const testing::TestParamInfo<Kind>& info)
{
    switch (info.param) {
    case Kind::Sftp: return "Sftp";
    case Kind::Ftps: return "Ftps";
    case Kind::Ftp: return "Ftp";
    }
    return "";
}

// A server of one kind and a target that reaches it.
class Host {
public:
    explicit Host(Kind kind) : m_kind(kind)
    {
        if (kind == Kind::Sftp)
            m_ssh = std::make_unique<SshServer>();
        else
            m_ftp = std::make_unique<FtpServer>(kind == Kind::Ftps, kPassword);
    }
    bool start(QString* error) { return m_ssh ? m_ssh->start(error) : m_ftp->start(error); }
    void stop() { m_ssh ? m_ssh->stop() : m_ftp->stop(); }
    QString site() const { return m_ssh ? m_ssh->siteFolder() : m_ftp->siteFolder(); }
    int port() const { return m_ssh ? m_ssh->port() : m_ftp->port(); }

    PublishTarget target(const QString& knownHosts) const
    {
        PublishTarget t;
        t.host = QStringLiteral("127.0.0.1");
        t.port = port();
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
    PublishFixture()
    {
        write(QStringLiteral("Upload Files/index.html"), "<html>front</html>\r\n");
        write(QStringLiteral("Upload Files/n1.html"), "<html>Tea 10.00</html>\r\n");
        write(QStringLiteral("Upload Files/n2.html"), "<html>Coffee 12.00</html>\r\n");
        write(QStringLiteral("Upload Files/images/tea.jpg"), QByteArray(70000, 'j'));
        write(QStringLiteral("Upload Files/tradeacc/r1.html"), "<html>Tea 8.00</html>\r\n");
        write(QStringLiteral("cgi-bin/ztvfile.pl"), "#!/usr/bin/perl\nprint \"ok\";\n");
        write(QStringLiteral("cgi-bin/orders.html"), "<!--InsertHere-->\n");
    }
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(m_list.file(relative)).absolutePath());
        writeFile(m_list.file(relative), bytes);
    }
    QString manifest() const { return m_list.file(PublishManifest::fileName()); }
    QString file(const QString& relative) const { return m_list.file(relative); }
    PublishResult publish(const PublishTarget& target, Recorder& recorder, bool dryRun = false) const
    {
        PublishRun run(target, manifest(), m_list.file(QStringLiteral("Upload Files")),
                       m_list.file(QStringLiteral("cgi-bin")));
        return run.run(recorder, dryRun);
    }
    QString knownHosts() const { return m_home.file(QStringLiteral("known_hosts")); }

private:
    TempFolder m_list;
    TempFolder m_home;
};

const QStringList kEveryFile{
    QStringLiteral("shop/images/tea.jpg"),   QStringLiteral("shop/index.html"),
    QStringLiteral("shop/n1.html"),          QStringLiteral("shop/n2.html"),
    QStringLiteral("shop/tradeacc/r1.html"), QStringLiteral("scripts/orders.html"),
    QStringLiteral("scripts/ztvfile.pl"),
};

class PublishToHost : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        host = std::make_unique<Host>(GetParam());
        QString error;
        ASSERT_TRUE(host->start(&error)) << error.toStdString();
        target = host->target(list.knownHosts());
    }
    QString remote(const QString& relative) const { return host->site() + QLatin1Char('/') + relative; }

    std::unique_ptr<Host> host;
    PublishFixture list;
    PublishTarget target;
};

TEST_P(PublishToHost, SendsOnlyWhatChangedAndRemovesOnlyWhatItSent)
{
    // A first publish sends everything; the script arrives executable.
    Recorder first;
    PublishResult result = list.publish(target, first);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_EQ(first.sent, kEveryFile);
    EXPECT_EQ(readFile(remote(QStringLiteral("www/images/tea.jpg"))), QByteArray(70000, 'j'));
    EXPECT_EQ(readFile(remote(QStringLiteral("www/tradeacc/r1.html"))), "<html>Tea 8.00</html>\r\n");
    EXPECT_TRUE(QFileInfo(remote(QStringLiteral("cgi-bin/ztvfile.pl"))).permissions() & QFile::ExeOwner);
    EXPECT_FALSE(QFileInfo(remote(QStringLiteral("www/n1.html"))).permissions() & QFile::ExeOwner);

    // A second sends nothing.
    Recorder second;
    result = list.publish(target, second);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_TRUE(second.sent.isEmpty()) << second.sent.join(u' ').toStdString();
    EXPECT_TRUE(second.removed.isEmpty());

    // Orders arrive on the host; a changed product page (the same size) and a new picture are all that goes.
    writeFile(remote(QStringLiteral("cgi-bin/orders.html")), "order 1<br>\n<!--InsertHere-->\n");
    list.write(QStringLiteral("Upload Files/n1.html"), "<html>Tea 11.00</html>\r\n");
    list.write(QStringLiteral("Upload Files/images/cup.jpg"), "cup");
    Recorder third;
    result = list.publish(target, third);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_EQ(third.sent, (QStringList{QStringLiteral("shop/images/cup.jpg"), QStringLiteral("shop/n1.html")}));
    EXPECT_EQ(readFile(remote(QStringLiteral("www/n1.html"))), "<html>Tea 11.00</html>\r\n");
    EXPECT_EQ(readFile(remote(QStringLiteral("cgi-bin/orders.html"))), "order 1<br>\n<!--InsertHere-->\n");

    // A category gone from the shop goes from the host; a file the user put there stays.
    writeFile(remote(QStringLiteral("www/about-us.html")), "mine");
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
    list.write(QStringLiteral("Upload Files/n2.html"), "<html>Coffee 13.00</html>\r\n");
    writeFile(remote(QStringLiteral("cgi-bin/orders.html")), "order 1<br>\n<!--InsertHere-->\n");

    Recorder dry;
    PublishResult result = list.publish(target, dry, true);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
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
    ASSERT_TRUE(list.publish(target, third).complete);
    EXPECT_TRUE(third.sent.isEmpty());
}

TEST_P(PublishToHost, AConnectionDroppedHalfwayLeavesTheManifestTrue)
{
    Recorder cut;
    cut.onSending = [&](int index) {
        if (index == 3)
            host->stop();
    };
    PublishResult result = list.publish(target, cut);
    EXPECT_FALSE(result.complete);
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.error.contains(QStringLiteral("publish again"))) << result.error.toStdString();
    EXPECT_EQ(result.filesSent, 2);

    QString error;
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
        bool progress(qint64 sent, qint64) override { return sent < 60000; }
    } cancelling;
    PublishResult result = list.publish(target, cancelling);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.complete);
    Recorder rest;
    result = list.publish(target, rest);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    // The picture was cut short, or arrived just as the cancel came: either way the run goes on from there.
    EXPECT_TRUE(rest.sent == kEveryFile || rest.sent == kEveryFile.mid(1)) << rest.sent.join(u' ').toStdString();
    EXPECT_EQ(readFile(remote(QStringLiteral("www/images/tea.jpg"))), QByteArray(70000, 'j'));
}

TEST_P(PublishToHost, AWrongPasswordEndsWithAClearMessage)
{
    target.identityFile.clear();
    target.password = QStringLiteral("Not-the-Pa55word");
    Recorder refused;
    PublishResult result = list.publish(target, refused);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.error.contains(QStringLiteral("refused the login"))) << result.error.toStdString();
    EXPECT_FALSE(result.error.contains(QStringLiteral("Not-the-Pa55word")));
    EXPECT_FALSE(QFile::exists(remote(QStringLiteral("www/index.html"))));

    Recorder next;
    result = list.publish(host->target(list.knownHosts()), next);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_EQ(next.sent, kEveryFile);
}

INSTANTIATE_TEST_SUITE_P(Servers, PublishToHost, testing::Values(Kind::Sftp, Kind::Ftps, Kind::Ftp), kindName);

TEST(PublishFailures, ARefusedConnectionEndsWithAClearMessage)
{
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
    ASSERT_EQ(refusing.hostKeysAsked.size(), 1);
    EXPECT_TRUE(refusing.hostKeysAsked.first().startsWith(QStringLiteral("127.0.0.1:%1 SHA256:").arg(host.port())));
    EXPECT_FALSE(QFile::exists(host.site() + QStringLiteral("/www/index.html")));

    Recorder accepting;
    result = list.publish(target, accepting);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_EQ(accepting.hostKeysAsked, refusing.hostKeysAsked);
    EXPECT_TRUE(readFile(list.knownHosts()).contains(QByteArray("[127.0.0.1]:") + QByteArray::number(host.port())));

    // Known now: not asked again.
    Recorder known;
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
    const QByteArray pub = readFile(list.file(QStringLiteral("other.pub"))).split(' ').mid(0, 2).join(' ');
    writeFile(list.knownHosts(), "[127.0.0.1]:" + QByteArray::number(host.port()) + ' ' + pub + '\n');

    Recorder recorder;
    const PublishResult result = list.publish(target, recorder);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.error.contains(QStringLiteral("does not match"))) << result.error.toStdString();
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

TEST(PublishPlan, AShopWithAScriptNeedsAScriptsFolder)
{
    PublishFixture list;
    PublishTarget target;
    target.host = QStringLiteral("127.0.0.1");
    target.user = QStringLiteral("trader");
    target.shopFolder = QStringLiteral("www");
    Recorder recorder;
    const PublishResult result = list.publish(target, recorder);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.error.contains(QStringLiteral("no scripts folder"))) << result.error.toStdString();
}

} // namespace
