// The server side of the order form: the files written for each CGI/ScriptName choice, and the two Perl scripts run
// with the system's perl as CGI programs (REQUEST_METHOD, CONTENT_TYPE, CONTENT_LENGTH, the url-encoded body on
// standard input), the mail script piping into a stand-in sendmail (tests/peers/fake-sendmail.pl) that records its
// arguments and the message.
#include "GeneratorFixture.h"
#include "core/generator/render/PageWriters.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <sys/file.h>

#include <memory>
#include <utility>
#include <vector>

using namespace zt;
using namespace zt::test;

namespace {

const QString perlPath = QStringLiteral("/usr/bin/perl");
const QString sendmailPath = QStringLiteral(ZT_PEERS_DIR "/fake-sendmail.pl");
const QString startGatePath = QStringLiteral(ZT_PEERS_DIR "/start-gate.pl");
const QString shopAddress = QStringLiteral("orders@shop.example");

QByteArray cp1252(const QString& text)
{
    QByteArray bytes;
    EXPECT_TRUE(CodePage::windows1252().encode(text, bytes)) << text.toStdString();
    return bytes;
}

using Fields = std::vector<std::pair<QString, QString>>;

// The body of a form post as a browser sends it: name=value pairs joined by "&", a blank as "+", every byte but
// letters, digits and "-._~" as %XX of its Windows-1252 code.
QByteArray formBody(const Fields& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += cp1252(name).toPercentEncoding(" ").replace(' ', '+') + '=' +
                cp1252(value).toPercentEncoding(" ").replace(' ', '+');
    }
    return body;
}

// The lines of a server script or orders page: each must end with a line feed alone.
QStringList lfLines(const QString& path)
{
    const QByteArray bytes = readFile(path);
    EXPECT_FALSE(bytes.contains('\r')) << path.toStdString();
    EXPECT_TRUE(bytes.endsWith('\n')) << path.toStdString();
    QStringList lines = CodePage::windows1252().decode(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

struct CgiRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

class OrderScriptTest : public GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        newList();
        settings.setText(u"CGI/Perl", perlPath);
        settings.setText(u"CGI/SendMail", sendmailPath);
        settings.setText(u"CGI/EMail", shopAddress);
        settings.setText(u"CGI/OrderFilePath", serverDir());
        ASSERT_TRUE(QDir().mkpath(serverDir()));
        ASSERT_TRUE(QFileInfo(sendmailPath).isExecutable());
    }

    QString cgiDir() const { return listDir() + QStringLiteral("cgi-bin/"); }
    // The web server's script folder, into which a test uploads the generated files.
    QString serverDir() const { return dir.file(QStringLiteral("server/")); }
    QString mailRecord() const { return dir.file(QStringLiteral("mail")); }

    bool writeChoice(int choice)
    {
        settings.setIndex(u"CGI/ScriptName", choice);
        return writeWith(writeOrderScript);
    }

    // Copies a generated file of the cgi-bin folder to the server's script folder, executable as an upload makes it.
    QString upload(const QString& name)
    {
        const QString target = serverDir() + name;
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(cgiDir() + name, target)) << name.toStdString();
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return target;
    }

    // The environment of a CGI program posted a form body.
    QProcessEnvironment cgiEnvironment(const QByteArray& body) const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("GATEWAY_INTERFACE"), QStringLiteral("CGI/1.1"));
        env.insert(QStringLiteral("REQUEST_METHOD"), QStringLiteral("POST"));
        env.insert(QStringLiteral("CONTENT_TYPE"), QStringLiteral("application/x-www-form-urlencoded"));
        env.insert(QStringLiteral("CONTENT_LENGTH"), QString::number(body.size()));
        env.insert(QStringLiteral("ZT_SENDMAIL_RECORD"), mailRecord());
        return env;
    }

    // Runs an uploaded script as the web server does: the script itself (its "#!" line names perl), in its folder.
    CgiRun post(const QString& script, const QByteArray& body)
    {
        QFile::remove(mailRecord() + QStringLiteral(".args"));
        QFile::remove(mailRecord() + QStringLiteral(".msg"));
        QProcess p;
        p.setProcessEnvironment(cgiEnvironment(body));
        p.setWorkingDirectory(serverDir());
        p.start(script, {});
        CgiRun r;
        if (!p.waitForStarted(60000)) {
            r.err = p.errorString().toUtf8();
            return r;
        }
        p.write(body);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    QByteArray mailArgs() const { return readFile(mailRecord() + QStringLiteral(".args")); }
    QByteArray mailMessage() const { return readFile(mailRecord() + QStringLiteral(".msg")); }
    // The header lines of the recorded message, up to the empty line.
    QList<QByteArray> mailHeaders() const
    {
        const QByteArray message = mailMessage();
        const qsizetype end = message.indexOf("\n\n");
        return end < 0 ? QList<QByteArray>{"no header end"} : message.left(end).split('\n');
    }

    // A post as the order summary of the mail and order-file choices makes it.
    static Fields orderForm(const QString& details, const QString& email = QStringLiteral("shopper@example.com"),
                            const QString& subject = QStringLiteral("Web Order v2.0"))
    {
        return {{QStringLiteral("recipient"), QStringLiteral("thief@elsewhere.example")},
                {QStringLiteral("subject"), subject},
                {QStringLiteral("title"), QStringLiteral("Order Details")},
                {QStringLiteral("email"), email},
                {QStringLiteral("OrderDetails"), details}};
    }
};

// Text a shopper can type: quotes, apostrophes, ampersands, angle brackets, line breaks from a text box, and the
// characters of the url encoding itself.
const QString shopperText = QStringLiteral("Note: \"Fragile\" & 'handle with care' <b>not bold</b> a<b & c>d\r\n"
                                           "second line: 1+1=2, 100% sure; path C:\\tmp, caf\u00e9 \u20ac5\n"
                                           "third line");

QString detailsPage(const QString& inner)
{
    return QStringLiteral(" \n<HTML><HEAD></HEAD><BODY BGCOLOR=#FFFFFF TEXT=#000000><FORM>\n"
                          "<TR><TD>Delivery notes: </TD><TD>") +
           inner + QStringLiteral("</TD></TR>\n</FORM><BR><BR></BODY></HTML>");
}

TEST_F(OrderScriptTest, EachChoiceWritesItsFilesInTheirFoldersWithTheirLineEnds)
{
    struct Case {
        int choice;
        QStringList cgiFiles;
        bool templateFile;
    } const cases[] = {
        {0, {}, false},
        {1, {"ztvmail.pl"}, false},
        {2, {"ztvmail.cgi"}, false},
        {3, {}, true},
        {4, {"orders.html", "ztvfile.pl"}, false},
    };
    const QString templatePath = uploadDir() + QStringLiteral("template_file.txt");
    for (const Case& c : cases) {
        for (const QString& f : filesIn(cgiDir()))
            ASSERT_TRUE(QFile::remove(cgiDir() + f));
        QFile::remove(templatePath);
        settings.setIndex(u"CGI/ScriptName", c.choice);
        ASSERT_TRUE(generate()) << c.choice << ": " << messages.log.join(QLatin1Char('\n')).toStdString();

        EXPECT_EQ(filesIn(cgiDir()), c.cgiFiles) << c.choice;
        EXPECT_EQ(QFile::exists(templatePath), c.templateFile) << c.choice;
        EXPECT_FALSE(QFile::exists(uploadDir() + QStringLiteral("tradeacc/template_file.txt"))) << c.choice;
        for (const QString& f : c.cgiFiles) {
            EXPECT_FALSE(lfLines(cgiDir() + f).isEmpty()) << c.choice << " " << f.toStdString(); // LF alone
        }
        if (c.templateFile) {
            EXPECT_EQ(pageLines(templatePath).size(), 5); // CR LF
        }
    }
}

TEST_F(OrderScriptTest, FilesOfAnotherChoiceFromAnEarlierRunStay)
{
    ASSERT_TRUE(writeChoice(1));
    ASSERT_TRUE(writeChoice(3));
    ASSERT_TRUE(writeChoice(4));
    ASSERT_TRUE(writeChoice(0));
    EXPECT_EQ(filesIn(cgiDir()), (QStringList{"orders.html", "ztvfile.pl", "ztvmail.pl"}));
    EXPECT_TRUE(QFile::exists(uploadDir() + QStringLiteral("template_file.txt")));
}

TEST_F(OrderScriptTest, MailScriptLinesWithTheConfiguredAddressAndBothMailLines)
{
    settings.setText(u"CGI/Perl", QStringLiteral("  /usr/local/bin/perl "));
    settings.setText(u"CGI/SendMail", QStringLiteral(" /usr/sbin/sendmail"));
    settings.setText(u"CGI/EMail", QStringLiteral(" o'neil\\sales@shop.example "));
    settings.setIndex(u"CGI/OpenMailLine", 0);
    ASSERT_TRUE(writeChoice(1));
    const QStringList expected = {
        R"(#!/usr/local/bin/perl)",
        R"($mailprog = '/usr/sbin/sendmail';)",
        R"($mailto = 'o\'neil\\sales@shop.example';)",
        R"()",
        R"(read(STDIN, $stuff, $ENV{'CONTENT_LENGTH'});)",
        R"(@pairs = split(/&/, $stuff);)",
        R"(foreach $pair (@pairs) {)",
        R"( ($name, $value) = split(/=/, $pair);)",
        R"( $value =~ tr/+/ /;)",
        R"( $value =~ s/%([a-fA-F0-9][a-fA-F0-9])/pack("C", hex($1))/eg;)",
        R"( $Form{$name} = $value;)",
        R"(})",
        R"(foreach $header ($mailto, $Form{'email'}, $Form{'subject'}) { $header =~ tr/\r\n//d; })",
        R"($Form{'email'} = $mailto unless $Form{'email'} =~ /^[^\s\@<>()\[\],;:\\"]+\@[^\s\@<>()\[\],;:\\"]+$/;)",
        R"()",
        R"(print "Content-type: text/html\n\n";)",
        R"(print "$Form{'OrderDetails'}\n";)",
        R"()",
        R"(open(MAIL,"|$mailprog -t");)",
        R"(print MAIL "Content-type: text/html\n";)",
        R"(print MAIL "To: $mailto\n";)",
        R"(print MAIL "From: $Form{'email'}\n";)",
        R"(print MAIL "Subject: $Form{'subject'}\n\n";)",
        R"(print MAIL "$Form{'title'}\n";)",
        R"(print MAIL "$Form{'OrderDetails'}\n";)",
        R"(close (MAIL);)",
    };
    EXPECT_EQ(lfLines(cgiDir() + QStringLiteral("ztvmail.pl")), expected);

    // The other name of the same script: the same bytes.
    ASSERT_TRUE(writeChoice(2));
    EXPECT_EQ(readFile(cgiDir() + QStringLiteral("ztvmail.cgi")), readFile(cgiDir() + QStringLiteral("ztvmail.pl")));

    // "-t Option NOT Set": only the line that opens the mail program changes.
    settings.setIndex(u"CGI/OpenMailLine", 1);
    ASSERT_TRUE(writeChoice(1));
    QStringList withoutT = expected;
    withoutT[18] = QStringLiteral(R"(open(MAIL,"|$mailprog");)");
    EXPECT_EQ(lfLines(cgiDir() + QStringLiteral("ztvmail.pl")), withoutT);
}

TEST_F(OrderScriptTest, OrderFileScriptLinesAndAFreshOrdersPage)
{
    settings.setText(u"CGI/Perl", QStringLiteral(" /usr/bin/perl "));
    settings.setText(u"CGI/OrderFilePath", QStringLiteral(" /home/shop/orders/ "));
    writeFile(cgiDir() + QStringLiteral("orders.html"), "an order of an earlier test\n<!--InsertHere-->\n");
    ASSERT_TRUE(writeChoice(4));
    const QStringList expected = {
        R"(#!/usr/bin/perl)",
        R"()",
        R"($orderfilepath = "/home/shop/orders/orders.html";)",
        R"(read(STDIN, $buffer, $ENV{'CONTENT_LENGTH'});)",
        R"(@pairs = split(/&/, $buffer);)",
        R"(foreach $pair (@pairs) {)",
        R"(($name, $value) = split(/=/, $pair);)",
        R"($value =~ tr/+/ /;)",
        R"($value =~ s/%([a-fA-F0-9][a-fA-F0-9])/pack("C", hex($1))/eg;)",
        R"($value =~ s/<!--(.|\n)*-->//g;)",
        R"($Form{$name} = $value;)",
        R"(})",
        R"(open (LockFile,">>$orderfilepath");)",
        R"(flock(LockFile, 2); # 2: LOCK_EX, an exclusive lock)",
        R"(open (OrdFile,"$orderfilepath");)",
        R"(@Details=<OrdFile>;)",
        R"(close(OrdFile);)",
        R"($Number=@Details;)",
        R"(open (OutFile,">$orderfilepath");)",
        R"(for ($x=0;$x<=$Number;$x++) {)",
        R"(   $_=$Details[$x];)",
        R"(   if (/<!--InsertHere-->/) {)",
        R"(      print OutFile "$Form{'OrderDetails'}<br>\n";)",
        R"(      print OutFile "<!--InsertHere-->\n";)",
        R"(   })",
        R"(   else {)",
        R"(      print OutFile $_;)",
        R"(   })",
        R"(})",
        R"(close (OutFile);)",
        R"(close(LockFile);)",
        R"()",
        R"(print "Content-type: text/html\n\n";)",
        R"(print "$Form{'OrderDetails'}\n";)",
    };
    EXPECT_EQ(lfLines(cgiDir() + QStringLiteral("ztvfile.pl")), expected);
    EXPECT_EQ(readFile(cgiDir() + QStringLiteral("orders.html")), QByteArray("<!--InsertHere-->\n"));

    // A path without the final "/" is joined to the file name all the same; an empty one leaves the bare name.
    const std::pair<const char*, const char*> paths[] = {
        {"/home/shop", R"($orderfilepath = "/home/shoporders.html";)"},
        {"", R"($orderfilepath = "orders.html";)"},
    };
    for (const auto& [path, line] : paths) {
        settings.setText(u"CGI/OrderFilePath", QString::fromLatin1(path));
        ASSERT_TRUE(writeChoice(4));
        EXPECT_EQ(lfLines(cgiDir() + QStringLiteral("ztvfile.pl")).value(2), QString::fromLatin1(line)) << path;
    }
}

TEST_F(OrderScriptTest, HostedFormMailTemplateLines)
{
    settings.setText(u"CGI/EMail", QStringLiteral("  sales@shop.example "));
    ASSERT_TRUE(writeChoice(3));
    EXPECT_EQ(readFile(uploadDir() + QStringLiteral("template_file.txt")), QByteArray("To: sales@shop.example\r\n"
                                                                                      "Subject: Web Order v2.0\r\n"
                                                                                      "Content-type: text/html\r\n"
                                                                                      "[OrderDetails]\r\n"
                                                                                      "FILEEND\r\n"));
}

TEST_F(OrderScriptTest, MailScriptMailsTheWholeOrderToTheConfiguredAddressOnlyAndShowsIt)
{
    ASSERT_TRUE(writeChoice(1));
    const QString script = upload(QStringLiteral("ztvmail.pl"));
    const QString details = detailsPage(shopperText);
    const Fields form = {
        {QStringLiteral("user"), QStringLiteral("ignored")},
        {QStringLiteral("recipient"), QStringLiteral("thief@elsewhere.example")},
        {QStringLiteral("subject"), QStringLiteral("Web Order v2.0")},
        {QStringLiteral("title"), QStringLiteral("Order <Details> & \"more\"")},
        {QStringLiteral("email"), QStringLiteral("shopper@example.com")},
        {QStringLiteral("OrderDetails"), details},
    };
    const CgiRun r = post(script, formBody(form));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // The confirmation page is the posted order page.
    EXPECT_EQ(r.out, "Content-type: text/html\n\n" + cp1252(details) + "\n");
    // The mail program is started with -t and given the whole order, addressed to the configured address only.
    EXPECT_EQ(mailArgs(), QByteArray("-t\n"));
    EXPECT_EQ(mailMessage(), "Content-type: text/html\n"
                             "To: orders@shop.example\n"
                             "From: shopper@example.com\n"
                             "Subject: Web Order v2.0\n"
                             "\n"
                             "Order <Details> & \"more\"\n" +
                                 cp1252(details) + "\n");
    EXPECT_FALSE(mailMessage().contains("thief"));
}

TEST_F(OrderScriptTest, WithoutTheTOptionTheMailProgramGetsNoArgumentsAndTheSameMessage)
{
    settings.setText(u"CGI/EMail", QStringLiteral("o'neil@shop.example"));
    settings.setIndex(u"CGI/OpenMailLine", 1);
    ASSERT_TRUE(writeChoice(2));
    const CgiRun r = post(upload(QStringLiteral("ztvmail.cgi")), formBody(orderForm(QStringLiteral("<P>1 x Hat</P>"))));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(mailArgs(), QByteArray());
    EXPECT_EQ(mailMessage(), QByteArray("Content-type: text/html\nTo: o'neil@shop.example\nFrom: shopper@example.com\n"
                                        "Subject: Web Order v2.0\n\nOrder Details\n<P>1 x Hat</P>\n"));
}

TEST_F(OrderScriptTest, LineBreaksInHeaderValuesAreRemovedSoNoHeaderCanBeAdded)
{
    struct Case {
        QString subject;
        QString email;
        QByteArray from;
        QByteArray subjectLine;
    } const cases[] = {
        {"Web Order\r\nBcc: victim@elsewhere.example", "shopper@example.com", "From: shopper@example.com",
         "Subject: Web OrderBcc: victim@elsewhere.example"},
        {"Web Order\nCc: victim@elsewhere.example\n\nforged body", "shopper@example.com", "From: shopper@example.com",
         "Subject: Web OrderCc: victim@elsewhere.exampleforged body"},
        {"Web Order", "shopper@example.com\r\nBcc: victim@elsewhere.example", "From: orders@shop.example",
         "Subject: Web Order"},
        {"Web Order", "shopper@example.com\r\n", "From: shopper@example.com", "Subject: Web Order"},
        {"\rWeb\r Order\n", "\nshopper@example.com", "From: shopper@example.com", "Subject: Web Order"},
    };
    ASSERT_TRUE(writeChoice(1));
    const QString script = upload(QStringLiteral("ztvmail.pl"));
    for (const Case& c : cases) {
        const CgiRun r = post(script, formBody(orderForm(QStringLiteral("<P>order</P>"), c.email, c.subject)));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(mailHeaders(),
                  (QList<QByteArray>{"Content-type: text/html", "To: orders@shop.example", c.from, c.subjectLine}))
            << c.subject.toStdString() << " / " << c.email.toStdString();
        EXPECT_TRUE(mailMessage().endsWith("\n\nOrder Details\n<P>order</P>\n")) << c.subject.toStdString();
    }
}

TEST_F(OrderScriptTest, ASenderThatIsNotOnePlainAddressGivesWayToTheConfiguredAddress)
{
    struct Case {
        const char* email;
        const char* from;
    } const cases[] = {
        {"shopper@example.com", "shopper@example.com"},
        {"first.last+shop@mail.example.co.uk", "first.last+shop@mail.example.co.uk"},
        {"o'brien@example.ie", "o'brien@example.ie"},
        {"", "orders@shop.example"},
        {"shopper", "orders@shop.example"},
        {"a@example.com, b@example.com", "orders@shop.example"},
        {"a@example.com,b@example.com", "orders@shop.example"},
        {"a@example.com;b@example.com", "orders@shop.example"},
        {"a@example.com b@example.com", "orders@shop.example"},
        {"Shopper <a@example.com>", "orders@shop.example"},
        {"<a@example.com>", "orders@shop.example"},
        {"a@b@example.com", "orders@shop.example"},
        {"friends: a@example.com, b@example.com;", "orders@shop.example"},
        {"\"a@x\"@example.com", "orders@shop.example"},
        {"a@example.com (me)", "orders@shop.example"},
    };
    ASSERT_TRUE(writeChoice(1));
    const QString script = upload(QStringLiteral("ztvmail.pl"));
    for (const Case& c : cases) {
        const QString details = QStringLiteral("<P>order of ") + QString::fromLatin1(c.email) + QStringLiteral("</P>");
        const CgiRun r = post(script, formBody(orderForm(details, QString::fromLatin1(c.email))));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(mailHeaders().value(2), QByteArray("From: ") + c.from) << c.email;
        EXPECT_EQ(mailHeaders().value(1), QByteArray("To: orders@shop.example")) << c.email;
        // The order is mailed and confirmed all the same.
        EXPECT_TRUE(mailMessage().endsWith("\n" + cp1252(details) + "\n")) << c.email;
        EXPECT_EQ(r.out, "Content-type: text/html\n\n" + cp1252(details) + "\n") << c.email;
    }
}

TEST_F(OrderScriptTest, OrderFileScriptStoresEachOrderAboveTheMarkerAndShowsIt)
{
    ASSERT_TRUE(writeChoice(4));
    const QString script = upload(QStringLiteral("ztvfile.pl"));
    upload(QStringLiteral("orders.html"));
    const QString ordersPage = serverDir() + QStringLiteral("orders.html");
    writeFile(ordersPage, "<HTML><BODY>\n<H1>Orders</H1>\n<!--InsertHere-->\n</BODY></HTML>\n");

    const QString first = detailsPage(shopperText);
    const CgiRun r1 = post(script, formBody(orderForm(first)));
    ASSERT_EQ(r1.exitCode, 0) << r1.err.toStdString();
    EXPECT_EQ(r1.out, "Content-type: text/html\n\n" + cp1252(first) + "\n");

    // Everything from the first "<!--" to the last "-->" of a posted value is removed before use, a forged marker
    // with it.
    const QString second = QStringLiteral("<P>2 x Scarf <!-- a note --> & \"gloves\"<!--InsertHere--></P>");
    const CgiRun r2 = post(script, formBody(orderForm(second)));
    ASSERT_EQ(r2.exitCode, 0) << r2.err.toStdString();
    EXPECT_EQ(r2.out, QByteArray("Content-type: text/html\n\n<P>2 x Scarf </P>\n"));

    EXPECT_EQ(readFile(ordersPage), "<HTML><BODY>\n<H1>Orders</H1>\n" + cp1252(first) +
                                        "<br>\n"
                                        "<P>2 x Scarf </P><br>\n"
                                        "<!--InsertHere-->\n</BODY></HTML>\n");
    EXPECT_FALSE(QFile::exists(mailRecord() + QStringLiteral(".msg"))); // no mail
}

TEST_F(OrderScriptTest, AnOrdersPageWithoutTheMarkerIsRewrittenUnchanged)
{
    ASSERT_TRUE(writeChoice(4));
    const QString script = upload(QStringLiteral("ztvfile.pl"));
    const QByteArray page = "<HTML><BODY>\n<P>old order</P>\n</BODY></HTML>\n";
    writeFile(serverDir() + QStringLiteral("orders.html"), page);
    const CgiRun r = post(script, formBody(orderForm(QStringLiteral("<P>lost order</P>"))));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QByteArray("Content-type: text/html\n\n<P>lost order</P>\n"));
    EXPECT_EQ(readFile(serverDir() + QStringLiteral("orders.html")), page);
}

TEST_F(OrderScriptTest, FiftyOrdersPostedAtOnceAreAllStored)
{
    constexpr int count = 50;
    ASSERT_TRUE(writeChoice(4));
    const QString script = upload(QStringLiteral("ztvfile.pl"));
    upload(QStringLiteral("orders.html"));

    // Every process appends a byte to `ready` and then waits for a shared lock on `gate`, which this test holds
    // exclusively until all of them are waiting: then they all run the script at the same moment.
    const QString ready = dir.file(QStringLiteral("ready"));
    const QString gatePath = dir.file(QStringLiteral("gate"));
    writeFile(ready, {});
    writeFile(gatePath, {});
    QFile gate(gatePath);
    ASSERT_TRUE(gate.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(gate.handle(), LOCK_EX), 0);

    // Orders of a few kilobytes, so that reading and rewriting the page take a while.
    QStringList orders;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < count; ++i) {
        orders.append(QStringLiteral("<P>Order %1: ").arg(i, 2, 10, QLatin1Char('0')) +
                      QString(2000, QLatin1Char('x')) + QStringLiteral(" & \"end\"</P>"));
        const QByteArray body = formBody(orderForm(orders.last()));
        const QString bodyFile = dir.file(QStringLiteral("body%1").arg(i));
        writeFile(bodyFile, body);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(cgiEnvironment(body));
        p->setWorkingDirectory(serverDir());
        p->setStandardInputFile(bodyFile);
        p->setStandardOutputFile(dir.file(QStringLiteral("out%1").arg(i)));
        p->start(perlPath, {startGatePath, ready, gatePath, script});
        processes.push_back(std::move(p));
    }
    for (auto& p : processes)
        ASSERT_TRUE(p->waitForStarted(60000)) << p->errorString().toStdString();
    const QDeadlineTimer bound(120000);
    while (QFileInfo(ready).size() < count && !bound.hasExpired())
        QThread::msleep(5);
    EXPECT_EQ(QFileInfo(ready).size(), count);
    ::flock(gate.handle(), LOCK_UN);
    gate.close();

    for (int i = 0; i < count; ++i) {
        QProcess& p = *processes[static_cast<size_t>(i)];
        ASSERT_TRUE(p.waitForFinished(120000)) << i;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << i;
        EXPECT_EQ(p.exitCode(), 0) << i << ": " << p.readAllStandardError().toStdString();
        EXPECT_EQ(readFile(dir.file(QStringLiteral("out%1").arg(i))),
                  "Content-type: text/html\n\n" + cp1252(orders[i]) + "\n");
    }

    QStringList stored = lfLines(serverDir() + QStringLiteral("orders.html"));
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored.takeLast(), QStringLiteral("<!--InsertHere-->"));
    QStringList expected;
    for (const QString& order : orders)
        expected.append(order + QStringLiteral("<br>"));
    stored.sort();
    EXPECT_EQ(stored, expected);
}

} // namespace
