// The server side of the order form: the files written for each CGI/ScriptName choice, and the two Perl scripts run
// with the system's perl as CGI programs (REQUEST_METHOD, CONTENT_TYPE, CONTENT_LENGTH, the url-encoded body on
// standard input), the mail script piping into a stand-in sendmail (tests/peers/fake-sendmail.pl) that records its
// arguments and the message.
#include "GeneratorFixture.h"
#include "core/generator/render/PageWriters.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <sys/file.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <utility>
#include <vector>

using namespace zt;
using namespace zt::test;

namespace {

// Checks the server side of the order form: which files the generator writes for each
// CGI/ScriptName choice, and how the generated mail and order-file Perl scripts answer posts when
// run as CGI programs. SetUp points the settings at perl, the recording sendmail script, the shop
// address and a server folder. writeChoice generates the order script, upload copies a generated
// file into the server folder, and post runs that copy with a CGI environment and the body on
// standard input. post deletes the previous mail record first, so mailed(), mailArgs() and mail()
// describe that post alone. The file script's orders page is orders.html in the server folder,
// because SetUp makes that folder CGI/OrderFilePath.
const QString perlPath = QStringLiteral("/usr/bin/perl");
// SetUp asserts that this script is executable, because the generated scripts start it as a
// program. It receives the base path of its record through ZT_SENDMAIL_RECORD and writes the
// arguments it got to ".args" and the message to ".msg".
const QString sendmailPath = QStringLiteral(ZT_PEERS_DIR "/fake-sendmail.pl");
// Used only by the fifty-orders test: perl runs it with the ready file, the gate file and the
// script to start once the gate opens.
const QString startGatePath = QStringLiteral(ZT_PEERS_DIR "/start-gate.pl");
// Run by parseMail with python3 and a message path; its standard output is read as one JSON
// object.
const QString mailPartsPath = QStringLiteral(ZT_PEERS_DIR "/mail-parts.py");
// SetUp makes this the configured CGI/EMail, so the mail tests expect it in To and From and in the
// failure page's mailto link.
const QString shopAddress = QStringLiteral("orders@shop.example");

// A character with no Windows-1252 code fails the current test, and the bytes that encode left
// behind are returned anyway.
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
    // toPercentEncoding(" ") leaves the blank unencoded so that it can become "+", while a literal
    // "+" is still encoded. For example, "a b+c" becomes "a+b%2Bc", and the script can tell the
    // two apart.
    QByteArray body;
    for (const auto& [name, value] : fields) {
        // The "&" goes only between pairs, so the body never starts with one.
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
    // Both checks run before decoding, so a CR anywhere in the file or a missing final LF fails
    // the test even when the split lines look right.
    const QByteArray bytes = readFile(path);
    EXPECT_FALSE(bytes.contains('\r')) << path.toStdString();
    EXPECT_TRUE(bytes.endsWith('\n')) << path.toStdString();
    // Decoded as Windows-1252 whatever the file holds; a test that needs UTF-8 reads the file with
    // readFile instead.
    QStringList lines = CodePage::windows1252().decode(bytes).split(QLatin1Char('\n'));
    // The final LF leaves an empty last element, which is dropped: "a\nb\n" gives ["a", "b"]. Any
    // earlier empty lines stay.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The result of one post. exitCode stays -1 when the script did not start or did not end normally,
// for example when the CPU limit killed it.
struct CgiRun {
    int exitCode = -1;
    // Standard output is split at the first blank line, and only LF counts as a line end. Header
    // lines ending in CR LF would therefore keep a "\r" and fail the exact header comparisons.
    QByteArray out;
    QByteArray err;
    // The header lines of the answer and its page, as UTF-8 text.
    QList<QByteArray> headers() const { return out.left(out.indexOf("\n\n")).split('\n'); }
    // Gives an empty page when the output has no blank line, so a script that printed only headers
    // fails every "contains" check on its page.
    QString page() const
    {
        const qsizetype end = out.indexOf("\n\n");
        return end < 0 ? QString() : QString::fromUtf8(out.mid(end + 2));
    }
};

// A mail as a mail system reads it: parsed strictly by Python's email package (tests/peers/mail-parts.py).
struct Mail {
    // ok is true only when the parser exited with 0 within a minute and printed a non-empty JSON
    // object; otherwise error holds its standard error.
    bool ok = false;
    QString error;
    QJsonObject json;
    // Returns the header's value only when it occurs exactly once. Otherwise it returns "(N
    // values)", so "(0 values)" marks an absent header and a repeated header never equals a single
    // expected value. Header names are looked up in lower case, as the tests pass them.
    QString header(const char* name) const
    {
        const QJsonArray values = json.value(QStringLiteral("headers")).toObject().value(QLatin1String(name)).toArray();
        return values.size() == 1 ? values.first().toString() : QStringLiteral("(%1 values)").arg(values.size());
    }
    // Each part is an object with type, charset, encoding and text; the tests take part 0 as the
    // plain text and part 1 as the HTML.
    QJsonArray parts() const { return json.value(QStringLiteral("parts")).toArray(); }
    QString text(int part) const { return parts().at(part).toObject().value(QStringLiteral("text")).toString(); }
};

Mail parseMail(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {mailPartsPath, path});
    Mail m;
    // A timeout and a failing exit are handled the same way: the caller asserts on ok and prints
    // error.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        m.error = QString::fromUtf8(p.readAllStandardError());
        return m;
    }
    // Output that is not JSON gives a null document, whose object() is empty, so ok stays false.
    m.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    m.ok = !m.json.isEmpty();
    return m;
}

// How a post is made: the request's method and claimed length (empty: the body's), the folder the server runs
// the script in (empty: the script's own).
struct Request {
    // post always overwrites REQUEST_METHOD with this value, so a refused-method case only needs
    // to set it here.
    QString method = QStringLiteral("POST");
    // Used as CONTENT_LENGTH exactly as written when it is not empty, which lets a case claim a
    // length that does not match the body or is not a number.
    QString length;
    QString folder;
};

// Each test starts from a new list, so settings, generated files and the server folder are fresh
// for every test.
class OrderScriptTest : public GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        // The settings written below apply to that list, so they have to come after it.
        newList();
        settings.setText(u"CGI/Perl", perlPath);
        settings.setText(u"CGI/SendMail", sendmailPath);
        settings.setText(u"CGI/EMail", shopAddress);
        // The file script is generated with this folder, which is why the tests read its orders
        // page as serverDir() + "orders.html".
        settings.setText(u"CGI/OrderFilePath", serverDir());
        // The folder must exist before upload copies into it, because QFile::copy does not create
        // folders.
        ASSERT_TRUE(QDir().mkpath(serverDir()));
        ASSERT_TRUE(QFileInfo(sendmailPath).isExecutable());
    }

    // The generator's output folder for server files; upload reads from it.
    QString cgiDir() const { return listDir() + QStringLiteral("cgi-bin/"); }
    // The web server's script folder, into which a test uploads the generated files.
    QString serverDir() const { return dir.file(QStringLiteral("server/")); }
    // Base path only; the recording sendmail script adds ".args" and ".msg" to it.
    QString mailRecord() const { return dir.file(QStringLiteral("mail")); }

    // Writes only the order script's files through writeOrderScript. Tests that also need the
    // pages or the upload folder's .htaccess call generate() instead.
    bool writeChoice(int choice)
    {
        settings.setIndex(u"CGI/ScriptName", choice);
        return writeWith([](GenerationContext& ctx) { return writeOrderScript(ctx); });
    }

    // Copies a generated file of the cgi-bin folder to the server's script folder, executable as an upload makes it.
    QString upload(const QString& name)
    {
        const QString target = serverDir() + name;
        // QFile::copy fails when the target exists, so the old copy from an earlier upload is
        // removed first.
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(cgiDir() + name, target)) << name.toStdString();
        // Adds owner execute so that post can start the file itself and the kernel runs it through
        // its "#!" line.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return target;
    }

    // The environment of a CGI program posted a form body.
    QProcessEnvironment cgiEnvironment(const QByteArray& body) const
    {
        // Starts from an empty environment, so nothing from the test runner's environment reaches
        // the script; PATH is set to the system folders.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("GATEWAY_INTERFACE"), QStringLiteral("CGI/1.1"));
        env.insert(QStringLiteral("REQUEST_METHOD"), QStringLiteral("POST"));
        env.insert(QStringLiteral("CONTENT_TYPE"), QStringLiteral("application/x-www-form-urlencoded"));
        // The real body size by default; post overrides it when a Request gives a length.
        env.insert(QStringLiteral("CONTENT_LENGTH"), QString::number(body.size()));
        // Tells the recording sendmail script where to write; without it no record would be found
        // by mailArgs() or mail().
        env.insert(QStringLiteral("ZT_SENDMAIL_RECORD"), mailRecord());
        return env;
    }

    // Runs an uploaded script as the web server does: the script itself (its "#!" line names perl), in its folder.
    // The script gets 10 s of CPU, far more than any order needs: one that works too long is killed and fails.
    CgiRun post(const QString& script, const QByteArray& body, const Request& request = Request())
    {
        // Removing the records before each post makes mailed() false unless this very post sent a
        // message, which the tests for duplicate and refused posts depend on.
        QFile::remove(mailRecord() + QStringLiteral(".args"));
        QFile::remove(mailRecord() + QStringLiteral(".msg"));
        QProcess p;
        QProcessEnvironment env = cgiEnvironment(body);
        env.insert(QStringLiteral("REQUEST_METHOD"), request.method);
        if (!request.length.isEmpty())
            env.insert(QStringLiteral("CONTENT_LENGTH"), request.length);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(request.folder.isEmpty() ? serverDir() : request.folder);
        // Runs in the child between fork and exec. It sets the soft and hard CPU limits to 10 s,
        // so a script that overruns is killed by a signal, ends abnormally, and gets -1 below.
        p.setChildProcessModifier([] {
            const rlimit cpu{10, 10};
            setrlimit(RLIMIT_CPU, &cpu);
        });
        // No arguments and no interpreter: the script's own "#!" line must name a working perl, as
        // it would on the server.
        p.start(script, {});
        CgiRun r;
        // A script that cannot be started, for example without its execute bit, is reported
        // through err with exitCode still -1.
        if (!p.waitForStarted(60000)) {
            r.err = p.errorString().toUtf8();
            return r;
        }
        p.write(body);
        // Closing the write channel gives the script end of file once it has read the body.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        // A crash or a kill leaves -1, so tests that expect 0 or 1 fail even when the process exit
        // code happens to match.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    QByteArray mailArgs() const { return readFile(mailRecord() + QStringLiteral(".args")); }
    Mail mail() const { return parseMail(mailRecord() + QStringLiteral(".msg")); }
    // True only if the last post sent a message, because post deletes ".msg" before running.
    bool mailed() const { return QFile::exists(mailRecord() + QStringLiteral(".msg")); }
    QByteArray mailMessage() const { return readFile(mailRecord() + QStringLiteral(".msg")); }
    // A post as the order summary of the mail and order-file choices makes it.
    static Fields orderForm(const QString& details, const QString& email = QStringLiteral("shopper@example.com"),
                            const QString& subject = QStringLiteral("Web Order v2.0"),
                            const QString& number = QStringLiteral("20261213-101500-AB12CD"))
    {
        // Field order matters: tests reach _charset_ as element 1 and the order number as element
        // 2. The posted "recipient" is never expected in the mail, which shows that the scripts
        // ignore it and mail only the configured address.
        return {{QStringLiteral("recipient"), QStringLiteral("thief@elsewhere.example")},
                {QStringLiteral("_charset_"), QStringLiteral("windows-1252")},
                {QStringLiteral("ordernumber"), number},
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

// Text as the summary's htmltext() writes it into the posted order: HTML text, line breaks as references.
QString htmlText(QString text)
{
    // The ampersand has to be escaped first, or the "&" of the references added afterwards would
    // be escaped again: "<" has to end as "&lt;", not "&amp;lt;".
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;")).replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;")).replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    // Line breaks become numeric references: "a\r\nb" becomes "a&#13;&#10;b", which keeps a
    // multi-line text on one line of the posted page.
    return text.replace(QLatin1Char('\r'), QStringLiteral("&#13;")).replace(QLatin1Char('\n'), QStringLiteral("&#10;"));
}

// Wraps the given HTML in a minimal page shaped like the one the summary posts, starting with a
// blank and a line feed.
QString detailsPage(const QString& inner)
{
    return QStringLiteral(" \n<HTML><HEAD></HEAD><BODY BGCOLOR=#FFFFFF TEXT=#000000><FORM>\n"
                          "<TR><TD>Delivery notes: </TD><TD>") +
           inner + QStringLiteral("</TD></TR>\n</FORM><BR><BR></BODY></HTML>");
}

// Generates with each choice in turn and checks the exact set of server files in cgi-bin, the
// template file in the upload folder, and which .htaccess files exist.
TEST_F(OrderScriptTest, EachChoiceWritesItsFilesInTheirFoldersWithTheirLineEnds)
{
    // cgiFiles lists each case's cgi-bin files by name in alphabetical order, and they are
    // compared with filesIn(cgiDir()). templateFile says whether the upload folder should get
    // template_file.txt.
    struct Case {
        int choice;
        QStringList cgiFiles;
        bool templateFile;
    } const cases[] = {
        {0, {}, false},
        {1, {"ztvmail.pl", "ztvprices.txt"}, false},
        {2, {"ztvmail.cgi", "ztvprices.txt"}, false},
        {3, {}, true},
        {4, {"orders.html", "ztvfile.pl", "ztvprices.txt"}, false},
    };
    const QString templatePath = uploadDir() + QStringLiteral("template_file.txt");
    for (const Case& c : cases) {
        // The files left by the previous case are deleted first, so each case sees only what its
        // own choice writes; .htaccess is added to the list by name.
        const QStringList old = filesIn(cgiDir()) << QStringLiteral(".htaccess");
        for (const QString& f : old)
            QFile::remove(cgiDir() + f);
        QFile::remove(templatePath);
        settings.setIndex(u"CGI/ScriptName", c.choice);
        // The full generation is used here, not writeChoice, because the upload folder's .htaccess
        // comes from it too.
        ASSERT_TRUE(generate()) << c.choice << ": " << messages.log.join(QLatin1Char('\n')).toStdString();

        EXPECT_EQ(filesIn(cgiDir()), c.cgiFiles) << c.choice;
        EXPECT_EQ(QFile::exists(templatePath), c.templateFile) << c.choice;
        // The template goes only into the upload folder itself, never into the trade folder
        // beneath it.
        EXPECT_FALSE(QFile::exists(uploadDir() + QStringLiteral("tradeacc/template_file.txt"))) << c.choice;
        for (const QString& f : c.cgiFiles) {
            EXPECT_FALSE(lfLines(cgiDir() + f).isEmpty()) << c.choice << " " << f.toStdString(); // LF alone
        }
        if (c.templateFile) {
            // The template is read as a page, with CR LF line ends, unlike the LF-only server
            // scripts checked above.
            EXPECT_EQ(pageLines(templatePath).size(), 5); // CR LF
        }
        // The pages' rules always; the rules that keep browsers from the orders page with a script.
        EXPECT_TRUE(QFile::exists(uploadDir() + QStringLiteral(".htaccess"))) << c.choice;
        // cgi-bin gets its own .htaccess exactly in the cases where the choice writes files there.
        EXPECT_EQ(QFile::exists(cgiDir() + QStringLiteral(".htaccess")), !c.cgiFiles.isEmpty()) << c.choice;
    }
}

// Builds an option set and a product whose texts go beyond ASCII, generates with the mail script
// and a reseller side, and reads ztvprices.txt back as tab-separated records, each named by its
// first field.
TEST_F(OrderScriptTest, ThePriceDataHoldsTheCartsRulesAndEachProductOfEachSideInUtf8)
{
    // Text beyond ASCII in a code and an option set: the data is UTF-8 whatever the pages' encoding.
    withOpenList([&] {
        // The option list has blanks around its entries and a trailing CR LF. The O record below
        // expects the entries trimmed and no empty entry after the last break.
        Table& sets = *data->table(ListTable::OptionSets);
        ASSERT_TRUE(sets.append() && sets.setValue(u"OPTID", 3) &&
                    sets.setValue(u"DISPTITLE", QStringLiteral("Gr\u00f6\u00dfe")) &&
                    sets.setValue(u"OPTIONS", QStringLiteral("Klein\r\n \u00dc Gro\u00df \r\n")) && sets.post())
            << sets.errorString().toStdString();
        addCategories({QStringLiteral("Hats")});
        Table& products = *data->table(ListTable::Products);
        // Weight 2.6 and quantity-per-weight 4 test the rounding; retail class 2 and reseller
        // class 5 show that each side's P record takes its own shipping class; option slot 1 uses
        // set 3.
        ASSERT_TRUE(products.append() && products.setValue(u"CATID", 100) &&
                    products.setValue(u"CODE", QStringLiteral("\u00dc-1 ")) && products.setValue(u"BUYPRICE", 10) &&
                    products.setValue(u"WEIGHT", 2.6) && products.setValue(u"QTYWEIGHT", 4) &&
                    products.setValue(u"NSHIP", 2) && products.setValue(u"RSHIP", 5) &&
                    products.setValue(u"OPTID1", 3) && products.setValue(u"OPTID2", -1) &&
                    products.setValue(u"OPTID3", -1) && products.setValue(u"OPTID4", -1) && products.post())
            << products.errorString().toStdString();
        // A product of no category is on no page: no one can order it.
        ASSERT_TRUE(products.append() && products.setValue(u"CATID", 999) &&
                    products.setValue(u"CODE", QStringLiteral("LOST-1")) && products.post())
            << products.errorString().toStdString();
    });
    // Choice 1 writes ztvprices.txt. RCreate adds the reseller side "r", TaxSH and SHRate feed the
    // T record (12.5 becomes 0.125), and RDir feeds the K record.
    settings.setIndex(u"CGI/ScriptName", 1);
    settings.setFlag(u"COther/RCreate", true);
    settings.setFlag(u"COther/TaxSH", true);
    settings.setText(u"COther/SHRate", QStringLiteral("12.5"));
    settings.setText(u"Shop/RDir", QStringLiteral("trade7"));
    ASSERT_TRUE(generate()) << messages.log.join(QLatin1Char('\n')).toStdString();

    const QByteArray bytes = readFile(cgiDir() + QStringLiteral("ztvprices.txt"));
    const QString text = QString::fromUtf8(bytes);
    // fromUtf8 replaces invalid sequences, so re-encoding gives the original bytes back only if
    // the file was valid UTF-8.
    ASSERT_EQ(text.toUtf8(), bytes) << "not UTF-8";
    QList<QStringList> records;
    // Empty lines are skipped, so a trailing line feed makes no empty record.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        records << line.split(QLatin1Char('\t'));
    // The first record of a kind (of a side, of an option set); the rules of both sides, then the option set, then
    // the product on each side.
    const auto at = [&](const char* kind, const char* second = nullptr) {
        for (const QStringList& r : records) {
            if (r.first() == QLatin1String(kind) && (!second || r.value(1) == QLatin1String(second)))
                return r;
        }
        return QStringList();
    };
    const auto count = [&](const char* kind, const char* side) {
        return std::count_if(records.begin(), records.end(), [&](const QStringList& r) {
            return r.first() == QLatin1String(kind) && r.value(1) == QLatin1String(side);
        });
    };
    // The file opens with a comment record.
    EXPECT_TRUE(records.first().first().startsWith(QLatin1Char('#')));
    // M holds the money format: 2 decimals and "." as the separator, the same fields the figures
    // test writes for its own formats.
    EXPECT_EQ(at("M"), (QStringList{"M", "2", "."}));
    EXPECT_EQ(at("T"), (QStringList{"T", "0", "1", "0.125", "1"}));
    EXPECT_EQ(at("W").mid(at("W").size() - 2), (QStringList{"1.00", "1.00"}));
    // K is the hex SHA-256 of the trade folder's name, "trade7" here, rather than the name itself.
    EXPECT_EQ(at("K").value(1),
              QString::fromLatin1(QCryptographicHash::hash("trade7", QCryptographicHash::Sha256).toHex()));
    // Each side has exactly one B record, and its D record ends in "0.00".
    for (const char* side : {"n", "r"}) {
        EXPECT_EQ(count("B", side), 1) << side;
        EXPECT_EQ(at("D", side).last(), QStringLiteral("0.00")) << side;
    }
    // Set 3 with its title and the trimmed entries; the trailing break added no empty entry.
    EXPECT_EQ(at("O", "3"),
              (QStringList{"O", "3", QStringLiteral("Gr\u00f6\u00dfe"), "Klein", QStringLiteral("\u00dc Gro\u00df")}));
    const QStringList retail = at("P", "n");
    const QStringList reseller = at("P", "r");
    // Nine fields per P record. Fields 2 and 5 to 8 are compared below.
    ASSERT_EQ(retail.size(), 9);
    ASSERT_EQ(reseller.size(), 9);
    // Code trimmed; weight and quantity per weight whole as the add button passes them; the side's shipping class.
    EXPECT_EQ(retail.mid(2, 1) + retail.mid(5), (QStringList{QStringLiteral("\u00dc-1"), "3", "4", "2", "3"}));
    // The product of category 999 is on no page, so it is not written for either side.
    EXPECT_FALSE(text.contains(QStringLiteral("LOST-1")));
    EXPECT_EQ(reseller.mid(2, 1) + reseller.mid(5), (QStringList{QStringLiteral("\u00dc-1"), "3", "4", "5", "3"}));
}

// Writing a choice deletes nothing: after choices 1, 3, 4 and 0 the files of all of them remain,
// including the upload folder's template from choice 3.
TEST_F(OrderScriptTest, FilesOfAnotherChoiceFromAnEarlierRunStay)
{
    ASSERT_TRUE(writeChoice(1));
    ASSERT_TRUE(writeChoice(3));
    ASSERT_TRUE(writeChoice(4));
    ASSERT_TRUE(writeChoice(0));
    EXPECT_EQ(filesIn(cgiDir()), (QStringList{"orders.html", "ztvfile.pl", "ztvmail.pl", "ztvprices.txt"}));
    EXPECT_TRUE(QFile::exists(uploadDir() + QStringLiteral("template_file.txt")));
}

// The Perl text that makes the confirmation page empty the bag: the one script a confirmation page may hold.
const QString bagEmptied = QStringLiteral(
    "<SCRIPT TYPE=\"text/javascript\">try { if (parent != self && parent.ordersent) parent.ordersent(); } catch (e) "
    "{}</SCRIPT>");

// Configures values with stray blanks, plus an address holding an apostrophe and a backslash, and
// checks the first lines of each script and that perl -c compiles it.
TEST_F(OrderScriptTest, ScriptsBeginWithTheConfiguredValuesAndCompile)
{
    settings.setText(u"CGI/Perl", QStringLiteral("  /usr/bin/perl "));
    settings.setText(u"CGI/SendMail", QStringLiteral(" /usr/sbin/sendmail"));
    settings.setText(u"CGI/EMail", QStringLiteral(" o'neil\\sales@shop.example "));
    // openMailLine picks how sendmail is told the recipient; orderPath is the configured orders
    // folder; head holds the script's expected opening lines.
    struct Case {
        int choice;
        int openMailLine;
        const char* orderPath;
        QStringList head;
    } const cases[] = {
        {1,
         0,
         "",
         {"#!/usr/bin/perl", "# Mails each order the shop's order summary posts to the shop's address.",
          "my $mailprog = '/usr/sbin/sendmail';", R"(my $mailto = 'o\'neil\\sales@shop.example';)",
          "my @mailargs = ('-oi', '-t');"}},
        // "-t Option NOT Set": the configured address on the command line instead.
        {1,
         1,
         "",
         {"#!/usr/bin/perl", "# Mails each order the shop's order summary posts to the shop's address.",
          "my $mailprog = '/usr/sbin/sendmail';", R"(my $mailto = 'o\'neil\\sales@shop.example';)",
          R"(my @mailargs = ('-oi', 'o\'neil\\sales@shop.example');)"}},
        {4,
         0,
         " /home/shop/orders/ ",
         {"#!/usr/bin/perl", "# Stores each order the shop's order summary posts in the orders page.",
          "my $orderfilepath = '/home/shop/orders/orders.html';", R"(my $mailto = 'o\'neil\\sales@shop.example';)"}},
        // A path without the final "/" gets one (the page goes into the folder named, not beside it); an empty one
        // leaves the bare name.
        {4,
         0,
         "/home/shop",
         {"#!/usr/bin/perl", "# Stores each order the shop's order summary posts in the orders page.",
          "my $orderfilepath = '/home/shop/orders.html';", R"(my $mailto = 'o\'neil\\sales@shop.example';)"}},
        {4,
         0,
         "",
         {"#!/usr/bin/perl", "# Stores each order the shop's order summary posts in the orders page.",
          "my $orderfilepath = 'orders.html';", R"(my $mailto = 'o\'neil\\sales@shop.example';)"}},
    };
    // The values are trimmed and written as Perl single-quoted strings: an apostrophe becomes \'
    // and a backslash becomes \\, so the address cannot end the string early.
    for (const Case& c : cases) {
        settings.setIndex(u"CGI/OpenMailLine", c.openMailLine);
        // The path gets a final "/" when it lacks one, and "orders.html" is added; an empty path
        // leaves only the bare name, which the script resolves in its own folder.
        settings.setText(u"CGI/OrderFilePath", QString::fromLatin1(c.orderPath));
        ASSERT_TRUE(writeChoice(c.choice));
        const QString script = cgiDir() + (c.choice == 1 ? QStringLiteral("ztvmail.pl") : QStringLiteral("ztvfile.pl"));
        EXPECT_EQ(lfLines(script).mid(0, c.head.size()), c.head) << c.choice << " " << c.orderPath;
        QProcess perl;
        // perl -c parses the script without running its main code, so the check needs no CGI
        // environment.
        perl.start(perlPath, {QStringLiteral("-c"), script});
        ASSERT_TRUE(perl.waitForFinished(60000));
        EXPECT_EQ(perl.exitCode(), 0) << perl.readAllStandardError().toStdString();
    }
    // The other name of the mail script: the same bytes.
    ASSERT_TRUE(writeChoice(1));
    // Choice 2 gives the mail script the ".cgi" name; the bytes must be the same as the ".pl"
    // written just before.
    ASSERT_TRUE(writeChoice(2));
    EXPECT_EQ(readFile(cgiDir() + QStringLiteral("ztvmail.cgi")), readFile(cgiDir() + QStringLiteral("ztvmail.pl")));
    // A fresh orders page, marker and all.
    writeFile(cgiDir() + QStringLiteral("orders.html"), "an order of an earlier test\n<!--InsertHere-->\n");
    ASSERT_TRUE(writeChoice(4));
    EXPECT_EQ(lfLines(cgiDir() + QStringLiteral("orders.html")).value(1), QStringLiteral("<!--InsertHere-->"));
}

// Choice 3 writes a template for a hosted form-mail service. The address is trimmed, every line
// ends in CR LF, and FILEEND ends the file.
TEST_F(OrderScriptTest, HostedFormMailTemplateLines)
{
    settings.setText(u"CGI/EMail", QStringLiteral("  sales@shop.example "));
    ASSERT_TRUE(writeChoice(3));
    EXPECT_EQ(readFile(uploadDir() + QStringLiteral("template_file.txt")),
              QByteArray("To: sales@shop.example\r\n"
                         "Subject: Web Order v2.0 [ordernumber]\r\n"
                         "Content-type: text/html; charset=windows-1252\r\n"
                         "[OrderDetails]\r\n"
                         "FILEEND\r\n"));
}

// The upload folder's rules declare Windows-1252 for the pages. The cgi-bin rules deny direct
// requests for the orders page, the seen-numbers file and the price data, in both the newer
// "Require" and older "Deny" syntax of Apache.
TEST_F(OrderScriptTest, ServerRulesLabelThePagesAndKeepBrowsersFromTheOrdersPage)
{
    settings.setIndex(u"CGI/ScriptName", 4);
    ASSERT_TRUE(generate()) << messages.log.join(QLatin1Char('\n')).toStdString();
    const QStringList pages = lfLines(uploadDir() + QStringLiteral(".htaccess"));
    EXPECT_TRUE(pages.contains(QStringLiteral("AddDefaultCharset windows-1252")));
    EXPECT_TRUE(pages.contains(QStringLiteral("AddCharset windows-1252 .html .txt")));
    const QStringList scripts = lfLines(cgiDir() + QStringLiteral(".htaccess"));
    EXPECT_TRUE(scripts.contains(QStringLiteral(R"(<FilesMatch "^(orders\.html|ztvmail\.seen|ztvprices\.txt)$">)")));
    EXPECT_TRUE(scripts.contains(QStringLiteral("Require all denied")));
    EXPECT_TRUE(scripts.contains(QStringLiteral("Deny from all")));

    // Rules of the user's own stay as they are.
    writeFile(uploadDir() + QStringLiteral(".htaccess"), "Redirect /old /new\n");
    ASSERT_TRUE(generate());
    EXPECT_EQ(readFile(uploadDir() + QStringLiteral(".htaccess")), QByteArray("Redirect /old /new\n"));
}

// Posts one order four times: declared and actually encoded as Windows-1252, as UTF-8, and with an
// empty _charset_ in both encodings. Each time the answer page and the mail must be the same UTF-8
// result.
TEST_F(OrderScriptTest, MailScriptSendsAStandardMessageFromTheShopInUtf8)
{
    ASSERT_TRUE(writeChoice(1));
    const QString script = upload(QStringLiteral("ztvmail.pl"));
    // A long line, as a summary of many products makes: the mail must break it.
    const QString details = detailsPage(htmlText(shopperText)) + QStringLiteral("<P>") +
                            QString(3000, QLatin1Char('w')) + QStringLiteral("</P>");
    // The same order posted as a Windows-1252 page and as a UTF-8 page posts it, with "_charset_" and without.
    struct Case {
        const char* charset;
        bool utf8;
    } const cases[] = {{"windows-1252", false}, {"UTF-8", true}, {"", false}, {"", true}};
    for (const Case& c : cases) {
        Fields form = orderForm(details, QStringLiteral("shopper@example.com"), QStringLiteral("Web Order v2.0"),
                                QStringLiteral("20261213-101500-CASE%1").arg(&c - cases));
        // An empty charset still posts the field, with an empty value; the script has to tell the
        // encoding from the bytes then.
        form[1].second = QString::fromLatin1(c.charset);
        QByteArray body = formBody(form);
        // The UTF-8 form is rebuilt from the same fields; the names are ASCII, so only the values
        // change.
        if (c.utf8) {
            body.clear();
            for (const auto& [name, value] : form)
                body += (body.isEmpty() ? "" : "&") + name.toUtf8() + '=' +
                        value.toUtf8().toPercentEncoding(" ").replace(' ', '+');
        }
        const CgiRun r = post(script, body);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString number = form[2].second;
        // The only header is the content type, UTF-8 whatever encoding the post used.
        EXPECT_EQ(r.headers(), QList<QByteArray>{"Content-type: text/html; charset=UTF-8"}) << c.charset;
        EXPECT_TRUE(r.page().contains(QStringLiteral("Order number: ") + number)) << c.charset;
        // The shopper's text comes back exactly as posted: quotes, ampersands and angle brackets
        // stay escaped.
        EXPECT_TRUE(r.page().contains(htmlText(shopperText))) << r.page().toStdString();
        EXPECT_TRUE(r.page().contains(bagEmptied));

        // The default command line: -oi keeps a lone "." line from ending the message, and -t
        // takes the recipient from the message.
        EXPECT_EQ(mailArgs(), QByteArray("-oi\n-t\n"));
        const Mail m = mail();
        ASSERT_TRUE(m.ok) << m.error.toStdString() << readFile(mailRecord() + ".msg").toStdString();
        EXPECT_EQ(m.header("to"), shopAddress);
        EXPECT_EQ(m.header("from"), shopAddress);
        // The shopper's address only as Reply-To; From stays the shop's address.
        EXPECT_EQ(m.header("reply-to"), QStringLiteral("shopper@example.com"));
        EXPECT_EQ(m.header("subject"), QStringLiteral("Web Order v2.0 ") + number);
        EXPECT_EQ(m.header("mime-version"), QStringLiteral("1.0"));
        // The date is written in UTC.
        EXPECT_TRUE(m.header("date").contains(QStringLiteral(" +0000"))) << m.header("date").toStdString();
        EXPECT_TRUE(m.header("message-id").startsWith(QStringLiteral("<") + number))
            << m.header("message-id").toStdString();
        EXPECT_EQ(m.json.value(QStringLiteral("type")).toString(), QStringLiteral("multipart/alternative"));
        // "longest" is the longest line of the raw message. The 3000-character run must be wrapped
        // under the 998-character limit of mail lines, which quoted-printable allows.
        EXPECT_LE(m.json.value(QStringLiteral("longest")).toInt(), 998);
        ASSERT_EQ(m.parts().size(), 2);
        // Both parts are UTF-8 and quoted-printable, in the order plain text then HTML.
        for (int i = 0; i < 2; ++i) {
            const QJsonObject part = m.parts().at(i).toObject();
            EXPECT_EQ(part.value(QStringLiteral("type")).toString(), i == 0 ? "text/plain" : "text/html");
            EXPECT_EQ(part.value(QStringLiteral("charset")).toString(), QStringLiteral("utf-8"));
            EXPECT_EQ(part.value(QStringLiteral("encoding")).toString(), QStringLiteral("quoted-printable"));
        }
        // The plain text is the shopper's text as typed; the HTML part has it as HTML text.
        EXPECT_TRUE(m.text(0).startsWith(QStringLiteral("Order Details\nOrder number: ") + number))
            << m.text(0).toStdString();
        // The plain part turns the HTML back into text. Each typed line, without its CR and
        // trimmed, must appear in it.
        for (const QString& line : QString(shopperText).remove(QLatin1Char('\r')).split(QLatin1Char('\n')))
            EXPECT_TRUE(m.text(0).contains(line.trimmed())) << line.toStdString() << "\n" << m.text(0).toStdString();
        EXPECT_TRUE(m.text(0).contains(QString(3000, QLatin1Char('w'))));
        EXPECT_TRUE(m.text(1).contains(htmlText(shopperText))) << m.text(1).toStdString();
        // The posted recipient never reaches the message.
        EXPECT_FALSE(readFile(mailRecord() + ".msg").contains("thief"));
    }
}

// Runs the mail script with both command lines. A lone "." line, from a real line feed or from a
// &#10; reference, must reach the recipient and not end the message early.
TEST_F(OrderScriptTest, ALineHoldingASingleDotIsDeliveredWhole)
{
    // The stand-in sendmail, like sendmail, ends the message at such a line unless it is given -oi.
    for (int openMailLine : {0, 1}) {
        settings.setIndex(u"CGI/OpenMailLine", openMailLine);
        ASSERT_TRUE(writeChoice(1));
        // A line break of the page's source, and one of a shopper's text (a character reference).
        const CgiRun r = post(upload(QStringLiteral("ztvmail.pl")),
                              formBody(orderForm(QStringLiteral("<P>first\n.\nlast&#10;.&#10;end</P>"),
                                                 QStringLiteral("a@example.com"), QStringLiteral("Web Order v2.0"),
                                                 QStringLiteral("20261213-101500-DOT%1").arg(openMailLine))));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Both command lines start with -oi. The second names the configured address instead of
        // -t.
        EXPECT_EQ(mailArgs(), openMailLine == 0 ? QByteArray("-oi\n-t\n") : "-oi\n" + shopAddress.toUtf8() + "\n");
        const Mail m = mail();
        ASSERT_TRUE(m.ok) << m.error.toStdString();
        // The plain part turns the references into line breaks, "last&#10;.&#10;end" into
        // "last\n.\nend"; the HTML part keeps the source as posted.
        EXPECT_TRUE(m.text(0).contains(QStringLiteral("last\n.\nend"))) << m.text(0).toStdString();
        EXPECT_TRUE(m.text(1).contains(QStringLiteral("first\n.\nlast&#10;.&#10;end"))) << m.text(1).toStdString();
    }
}

// Posts each address with a subject that carries an extra header line. Reply-To is expected only
// for a single bare address, after a CR or LF at its edges is trimmed; everything else gets no
// Reply-To.
TEST_F(OrderScriptTest, TheShopperIsTheReplyToAddressOnlyWhenOnePlainAddressAndNoPostedTextAddsAHeader)
{
    struct Case {
        const char* email;
        const char* replyTo; // none when empty
    } const cases[] = {
        {"shopper@example.com", "shopper@example.com"},
        {"first.last+shop@mail.example.co.uk", "first.last+shop@mail.example.co.uk"},
        {"o'brien@example.ie", "o'brien@example.ie"},
        {"shopper@example.com\r\n", "shopper@example.com"},
        {"\nshopper@example.com", "shopper@example.com"},
        {"shopper@example.com\r\nBcc: victim@elsewhere.example", ""},
        {"", ""},
        {"shopper", ""},
        {"a@example.com, b@example.com", ""},
        {"a@example.com;b@example.com", ""},
        {"Shopper <a@example.com>", ""},
        {"a@b@example.com", ""},
        {"friends: a@example.com, b@example.com;", ""},
        {"\"a@x\"@example.com", ""},
        {"a@example.com (me)", ""},
        {"caf\xe9@example.com", ""},
    };
    // One upload serves all cases, because each post uses its own number.
    ASSERT_TRUE(writeChoice(1));
    const QString script = upload(QStringLiteral("ztvmail.pl"));
    int n = 0;
    for (const Case& c : cases) {
        const QString email = QString::fromLatin1(c.email);
        const QString number = QStringLiteral("20261213-101500-REPLY%1").arg(n++);
        const CgiRun r =
            post(script, formBody(orderForm(QStringLiteral("<P>order</P>"), email,
                                            QStringLiteral("Web Order\r\nBcc: victim@elsewhere.example"), number)));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const Mail m = mail();
        ASSERT_TRUE(m.ok) << m.error.toStdString();
        EXPECT_EQ(m.header("from"), shopAddress) << c.email;
        EXPECT_EQ(m.header("to"), shopAddress) << c.email;
        // For rejected addresses, the expected "(0 values)" is what Mail::header gives for an
        // absent header.
        EXPECT_EQ(m.header("reply-to"), *c.replyTo ? QString::fromLatin1(c.replyTo) : QStringLiteral("(0 values)"))
            << c.email;
        // The subject is the configured one; a posted subject is not used.
        EXPECT_EQ(m.header("subject"), QStringLiteral("Web Order v2.0 ") + number);
        // The exact set of header names: a Bcc or any other header taken from the posted fields
        // would add a key and fail the comparison. QJsonObject::keys() is sorted, so the expected
        // list is sorted too.
        QStringList expected = {"content-type", "date", "from", "message-id", "mime-version", "subject", "to"};
        if (*c.replyTo)
            expected.append(QStringLiteral("reply-to"));
        expected.sort();
        EXPECT_EQ(m.json.value(QStringLiteral("headers")).toObject().keys(), expected) << c.email;
    }
}

// For each way sending or storing can fail, the script must exit with 1, answer with a 500 status
// and a page that names the configured address and the order number, and leave out the call that
// empties the bag.
TEST_F(OrderScriptTest, AnOrderThatCannotBeSentOrStoredIsAnsweredWithTheFailurePageAndAFailureStatus)
{
    struct Case {
        const char* what;
        int choice;
        QString sendmail;
        QString ordersFolder;
        bool holdLock = false;
        bool ordersFolderIsAFile = false;
    };
    // A folder that is never created, used as the orders folder.
    const QString missing = dir.file(QStringLiteral("no such folder/"));
    // /bin/false is a sendmail that exits with 1; "no-sendmail" is a path with no program; the
    // last two cases make the orders page's path unusable or hold its lock.
    const Case cases[] = {
        {"mail program fails", 1, QStringLiteral("/bin/false"), serverDir()},
        {"no mail program", 1, dir.file(QStringLiteral("no-sendmail")), serverDir()},
        {"orders folder missing", 4, sendmailPath, missing},
        {"orders page is a folder", 4, sendmailPath, serverDir(), false, true},
        {"orders page locked", 4, sendmailPath, serverDir(), true},
    };
    for (const Case& c : cases) {
        settings.setText(u"CGI/SendMail", c.sendmail);
        settings.setText(u"CGI/OrderFilePath", c.ordersFolder);
        ASSERT_TRUE(writeChoice(c.choice));
        const QString script = upload(c.choice == 1 ? QStringLiteral("ztvmail.pl") : QStringLiteral("ztvfile.pl"));
        const QString ordersPage = serverDir() + QStringLiteral("orders.html");
        // The page may be left as a file or a folder by the previous case, so both are removed.
        QFile::remove(ordersPage);
        QDir(ordersPage).removeRecursively();
        // Here the page's path is made a folder, so the script cannot open it as a file.
        if (c.ordersFolderIsAFile) {
            ASSERT_TRUE(QDir().mkpath(ordersPage));
        }
        // Opening WriteOnly creates or truncates the page, so it is empty while the test holds the
        // exclusive flock on it.
        QFile lock(ordersPage);
        if (c.holdLock) {
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            ASSERT_EQ(::flock(lock.handle(), LOCK_EX), 0);
        }
        const CgiRun r = post(script, formBody(orderForm(QStringLiteral("<P>1 x Hat</P>"))));
        // The script must give up with exit 1, not wait for the lock; otherwise post waits a
        // minute and the exit code will not match.
        EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(r.headers(),
                  (QList<QByteArray>{"Status: 500 Internal Server Error", "Content-type: text/html; charset=UTF-8"}))
            << c.what;
        EXPECT_TRUE(r.page().contains(QStringLiteral("Your order was not received"))) << c.what;
        EXPECT_TRUE(r.page().contains(QStringLiteral("<A HREF=\"mailto:orders@shop.example\">orders@shop.example</A>")))
            << c.what;
        EXPECT_TRUE(r.page().contains(QStringLiteral("20261213-101500-AB12CD"))) << c.what;
        EXPECT_FALSE(r.page().contains(QStringLiteral("ordersent"))) << c.what; // the bag is kept
        if (c.holdLock) {
            // The page is still empty: the script wrote nothing while the test held the lock.
            EXPECT_EQ(readFile(ordersPage), QByteArray()); // nothing written past the lock
            // Closing releases the lock before the next case.
            lock.close();
        }
    }
}

// For both scripts the same body is posted twice and then another number once. The repeat gets the
// same page but no new mail and no new entry; the other number is handled as a new order.
TEST_F(OrderScriptTest, ASecondPostOfAnOrderNumberIsConfirmedButNotSentOrStoredAgain)
{
    for (int choice : {1, 4}) {
        ASSERT_TRUE(writeChoice(choice));
        const QString script = upload(choice == 1 ? QStringLiteral("ztvmail.pl") : QStringLiteral("ztvfile.pl"));
        const QString ordersPage = serverDir() + QStringLiteral("orders.html");
        // Starts with no orders page, so the counts below see only this loop's entries.
        QFile::remove(ordersPage);
        const QByteArray first = formBody(orderForm(QStringLiteral("<P>1 x Hat</P>")));
        const QByteArray other =
            formBody(orderForm(QStringLiteral("<P>1 x Hat</P>"), QStringLiteral("a@example.com"),
                               QStringLiteral("Web Order v2.0"), QStringLiteral("20261213-101501-ZZ99")));
        const CgiRun r1 = post(script, first);
        ASSERT_EQ(r1.exitCode, 0) << r1.err.toStdString();
        // Only the mail script mails; the file script only stores.
        EXPECT_EQ(mailed(), choice == 1);
        const QByteArray stored = choice == 4 ? readFile(ordersPage) : QByteArray();
        const CgiRun r2 = post(script, first);
        ASSERT_EQ(r2.exitCode, 0) << r2.err.toStdString();
        // The repeat's answer page is byte for byte the first one, so the shopper sees the same
        // confirmation.
        EXPECT_EQ(r2.page(), r1.page()) << choice;
        EXPECT_FALSE(mailed()) << choice;
        if (choice == 4) {
            EXPECT_EQ(readFile(ordersPage), stored);
        }
        // Another number is another order.
        const CgiRun r3 = post(script, other);
        ASSERT_EQ(r3.exitCode, 0) << r3.err.toStdString();
        EXPECT_EQ(mailed(), choice == 1);
        if (choice == 4) {
            // Two entries: the first order and the other number; the repeat added none.
            EXPECT_EQ(readFile(ordersPage).count("Order number: "), 2);
        }
    }
}

// Stores two orders in a page that has the marker. Each entry goes in just above the marker, in
// posting order, and a posted comment or a posted marker is cut out.
TEST_F(OrderScriptTest, OrderFileScriptStoresEachOrderAboveTheMarkerAndConfirmsIt)
{
    ASSERT_TRUE(writeChoice(4));
    const QString script = upload(QStringLiteral("ztvfile.pl"));
    const QString ordersPage = serverDir() + QStringLiteral("orders.html");
    // The page has markup before and after the marker, and those lines must stay in place.
    writeFile(ordersPage, "<HTML><BODY>\n<H1>Orders</H1>\n<!--InsertHere-->\n</BODY></HTML>\n");

    const QString first = detailsPage(htmlText(shopperText));
    const CgiRun r1 = post(script, formBody(orderForm(first)));
    ASSERT_EQ(r1.exitCode, 0) << r1.err.toStdString();
    EXPECT_TRUE(r1.page().contains(QStringLiteral("Order number: 20261213-101500-AB12CD")));
    EXPECT_TRUE(r1.page().contains(htmlText(shopperText)));
    EXPECT_TRUE(r1.page().contains(bagEmptied));

    // Everything from the first "<!--" to the last "-->" of a posted value is removed before use, a forged marker
    // with it.
    const QString second = QStringLiteral("<P>2 x Scarf <!-- a note --> &amp; gloves<!--InsertHere--></P>");
    const CgiRun r2 =
        post(script, formBody(orderForm(second, QStringLiteral("b@example.com"), QStringLiteral("Web Order v2.0"),
                                        QStringLiteral("20261213-101502-SECOND"))));
    ASSERT_EQ(r2.exitCode, 0) << r2.err.toStdString();

    const QString page = QString::fromUtf8(readFile(ordersPage));
    const QStringList lines = page.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"<HTML><BODY>", "<H1>Orders</H1>"}));
    // The marker and the closing line are still last; the empty element is the text after the
    // final line feed.
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"<!--InsertHere-->", "</BODY></HTML>", ""}));
    // Each entry's marker: its number and the hash of its content.
    const qsizetype one = page.indexOf(QStringLiteral("<!--Order 20261213-101500-AB12CD "));
    const qsizetype two = page.indexOf(QStringLiteral("<!--Order 20261213-101502-SECOND "));
    EXPECT_TRUE(one > 0 && two > one) << page.toStdString();
    EXPECT_TRUE(page.contains(htmlText(shopperText)));
    // The entry ends in "<br>" and a line feed right before the marker, so the next order goes
    // below it.
    EXPECT_TRUE(page.contains(QStringLiteral("<P>2 x Scarf </P><br>\n<!--InsertHere-->"))) << page.toStdString();
    EXPECT_FALSE(mailed());
}

// With no orders page in the configured folder, the script creates one from the generator's
// three-line page and writes a .htaccess beside it. A page without the marker gets the order and a
// new marker at its end.
TEST_F(OrderScriptTest, AMissingOrdersPageIsMadeWithRulesBesideItAndAPageWithoutTheMarkerGetsTheOrderAtItsEnd)
{
    const QString folder = serverDir() + QStringLiteral("orders/");
    ASSERT_TRUE(QDir().mkpath(folder));
    settings.setText(u"CGI/OrderFilePath", folder);
    ASSERT_TRUE(writeChoice(4));
    const QString script = upload(QStringLiteral("ztvfile.pl"));
    const CgiRun r = post(script, formBody(orderForm(QStringLiteral("<P>1 x Hat</P>"))));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The page the generator writes, with the order in it.
    QStringList made = lfLines(folder + QStringLiteral("orders.html"));
    // The generator's orders page: first line, marker, last line. The made page keeps its first
    // line and last two lines, with the order in between.
    const QStringList fresh = lfLines(cgiDir() + QStringLiteral("orders.html"));
    ASSERT_EQ(fresh.size(), 3);
    EXPECT_EQ(made.first(), fresh.first());
    EXPECT_EQ(made.mid(made.size() - 2), fresh.mid(1));
    EXPECT_TRUE(made.contains(QStringLiteral("<P>1 x Hat</P><br>")));
    // The folder holding the page gets rules that keep browsers out, since the page is no longer
    // in cgi-bin.
    EXPECT_TRUE(lfLines(folder + QStringLiteral(".htaccess")).contains(QStringLiteral("Require all denied")));

    // Rules of the folder's own stay; a page without the marker keeps what it has and gets the order at its end.
    writeFile(folder + QStringLiteral(".htaccess"), "# mine\n");
    writeFile(folder + QStringLiteral("orders.html"), "<P>old order</P>");
    const CgiRun r2 = post(script, formBody(orderForm(QStringLiteral("<P>new order</P>"))));
    ASSERT_EQ(r2.exitCode, 0) << r2.err.toStdString();
    made = lfLines(folder + QStringLiteral("orders.html"));
    EXPECT_EQ(made.first(), QStringLiteral("<P>old order</P>"));
    // The old content stays first. The new order and a marker are added at the end.
    EXPECT_EQ(made.mid(made.size() - 2), (QStringList{"<P>new order</P><br>", "<!--InsertHere-->"}));
    EXPECT_EQ(readFile(folder + QStringLiteral(".htaccess")), QByteArray("# mine\n"));
}

// Appends each posted markup string to the summary's own markup and checks every tag in the answer
// page and in the mail's HTML part or the orders page. None may open a script, img, a, svg, iframe
// or meta tag, or carry an event handler, a javascript: URL or a style attribute.
TEST_F(OrderScriptTest, PostedMarkupNeverComesBackAsMarkup)
{
    // What a form on another site can post, and what must be left of it: none of it as a tag or attribute.
    const char* const attacks[] = {
        "<script>alert(1)</script>",
        "<SCRIPT SRC=http://evil.example/x.js></SCRIPT>",
        "<IMG SRC=x onerror=alert(1)>",
        "<A HREF=\"javascript:alert(1)\">x</A>",
        "<BODY onload=alert(1)>",
        "<BODY BACKGROUND=\"javascript:alert(1)\">",
        "<TD BGCOLOR=\"red\" onmouseover=\"alert(1)\">x</TD>",
        "<TD BGCOLOR=\"red&quot; onmouseover=alert(1) x=&quot;\">x</TD>",
        "<FONT COLOR=\"#000\" STYLE=\"background:url(javascript:alert(1))\">x</FONT>",
        "<INPUT TYPE=button onClick=\"alert(1)\" VALUE=\"x\">",
        "<INPUT TYPE=image SRC=x onerror=alert(1)>",
        "<svg/onload=alert(1)>",
        "<iframe src=\"data:text/html,<script>alert(1)</script>\"></iframe>",
        "<TD BGCOLOR=\"x>\"onmouseover=alert(1)>",
        "<scr<script>ipt>alert(1)</script>",
        "<META HTTP-EQUIV=refresh CONTENT=\"0;url=javascript:alert(1)\">",
    };
    // The summary's own markup, which stays.
    const QString own = QStringLiteral(
        "<BODY BGCOLOR=#FFFFFF TEXT=#000000><FORM><TABLE BORDER=1 CELLSPACING=0><TR><TD COLSPAN=4 ALIGN=CENTER "
        "BGCOLOR=\"#C0C0C0\"><FONT COLOR=\"#000000\" SIZE=+1><B>Your Order</B></FONT></TD></TR></TABLE>"
        "<INPUT TYPE=button onClick=self.parent.Header.leaveshop() VALUE='Leave Shop'></FORM></BODY>");
    // The script's own meta tag for the charset, removed before the scan because the pattern
    // rejects every meta tag.
    const QString ownHead = QStringLiteral(R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">)");
    // Matches each "<...>" run, so text between tags is not checked, only markup.
    const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // The lookahead lets through exactly one handler, the leaveshop call of the summary's own
    // button, written the way the script rewrites it.
    const QRegularExpression bad(
        QStringLiteral(
            R"re(^<(script|img|a|svg|iframe|meta)\b|\son[a-z]+=(?!"self\.parent\.Header\.leaveshop\(\)")|javascript:|style=)re"),
        QRegularExpression::CaseInsensitiveOption);
    for (int choice : {1, 4}) {
        ASSERT_TRUE(writeChoice(choice));
        const QString script = upload(choice == 1 ? QStringLiteral("ztvmail.pl") : QStringLiteral("ztvfile.pl"));
        int n = 0;
        for (const char* attack : attacks) {
            // Numbered posts, so none of them is handled as a repeat.
            const QString details = own + QString::fromLatin1(attack);
            const CgiRun r = post(
                script, formBody(orderForm(details, QStringLiteral("a@example.com"), QStringLiteral("Web Order v2.0"),
                                           QStringLiteral("20261213-101500-XSS%1").arg(n++))));
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            QString page = r.page();
            // Exactly one bag-emptying script, the script's own; it is cut out before the scan
            // because it is a script tag.
            ASSERT_EQ(page.count(bagEmptied), 1) << attack;
            page.remove(bagEmptied);
            page.remove(ownHead);
            QStringList seen = {page};
            if (choice == 1) {
                const Mail m = mail();
                ASSERT_TRUE(m.ok) << m.error.toStdString();
                seen.append(m.text(1).remove(ownHead));
            } else {
                // The orders page grows with every post, so each scan also covers the entries of
                // earlier strings.
                seen.append(QString::fromUtf8(readFile(serverDir() + QStringLiteral("orders.html"))).remove(ownHead));
            }
            for (const QString& text : seen) {
                for (auto it = tag.globalMatch(text); it.hasNext();) {
                    const QString t = it.next().captured();
                    EXPECT_FALSE(bad.match(t).hasMatch()) << attack << " gave " << t.toStdString();
                }
            }
            // The summary's own markup is still markup.
            EXPECT_TRUE(page.contains(QStringLiteral("<TD COLSPAN=\"4\" ALIGN=\"CENTER\" BGCOLOR=\"#C0C0C0\">")))
                << page.toStdString();
            EXPECT_TRUE(page.contains(QStringLiteral(
                "<INPUT TYPE=\"button\" ONCLICK=\"self.parent.Header.leaveshop()\" VALUE=\"Leave Shop\">")))
                << page.toStdString();
        }
    }
}

// Starts fifty file-script runs that all wait on one lock, releases them at once, and checks that
// every order ends up in the orders page exactly once.
TEST_F(OrderScriptTest, FiftyOrdersPostedAtOnceAreAllStored)
{
    constexpr int count = 50;
    ASSERT_TRUE(writeChoice(4));
    const QString script = upload(QStringLiteral("ztvfile.pl"));
    // The generated orders page, with its marker, is the starting page.
    upload(QStringLiteral("orders.html"));

    // Every process appends a byte to `ready` and then waits for a shared lock on `gate`, which this test holds
    // exclusively until all of them are waiting: then they all run the script at the same moment.
    const QString ready = dir.file(QStringLiteral("ready"));
    const QString gatePath = dir.file(QStringLiteral("gate"));
    // ready counts the waiting processes by its size, one byte each; gate is only a lock target.
    writeFile(ready, {});
    writeFile(gatePath, {});
    QFile gate(gatePath);
    // flock works on a descriptor opened for reading, so the gate needs no write access.
    ASSERT_TRUE(gate.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(gate.handle(), LOCK_EX), 0);

    // Orders of a few kilobytes, so that reading and rewriting the page take a while.
    QStringList orders;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < count; ++i) {
        // The order numbers are zero-padded to two digits so the sorted lines below come out in
        // numeric order: "Order 05" sorts before "Order 10".
        orders.append(QStringLiteral("<P>Order %1: ").arg(i, 2, 10, QLatin1Char('0')) +
                      QString(2000, QLatin1Char('x')) + QStringLiteral(" &amp; &quot;end&quot;</P>"));
        const QByteArray body =
            formBody(orderForm(orders.last(), QStringLiteral("shopper@example.com"), QStringLiteral("Web Order v2.0"),
                               QStringLiteral("20261213-101500-N%1").arg(i)));
        // Each body is given as a file on standard input, so no process waits on the test to write
        // to it.
        const QString bodyFile = dir.file(QStringLiteral("body%1").arg(i));
        writeFile(bodyFile, body);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(cgiEnvironment(body));
        p->setWorkingDirectory(serverDir());
        p->setStandardInputFile(bodyFile);
        p->setStandardOutputFile(dir.file(QStringLiteral("out%1").arg(i)));
        // perl runs the gate script, which waits and then starts the uploaded script.
        p->start(perlPath, {startGatePath, ready, gatePath, script});
        processes.push_back(std::move(p));
    }
    for (auto& p : processes)
        ASSERT_TRUE(p->waitForStarted(60000)) << p->errorString().toStdString();
    const QDeadlineTimer bound(120000);
    // Polls for at most two minutes until all fifty bytes are there; a timeout is reported below,
    // and the gate is then released anyway.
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
        // Each answer page contains its own order. The orders are ASCII, so their Windows-1252
        // bytes are plain text.
        EXPECT_TRUE(readFile(dir.file(QStringLiteral("out%1").arg(i))).contains(cp1252(orders[i]))) << i;
    }

    QStringList stored = lfLines(serverDir() + QStringLiteral("orders.html"));
    ASSERT_FALSE(stored.isEmpty());
    // The page still ends with the marker and the closing line.
    EXPECT_EQ(stored.mid(stored.size() - 2), (QStringList{"<!--InsertHere-->", "</BODY></HTML>"}));
    QStringList expected;
    for (const QString& order : orders)
        expected.append(order + QStringLiteral("<br>"));
    // Keeps only the order lines and sorts them. An order lost or doubled by two runs rewriting
    // the page at once would make the list differ from the fifty expected lines.
    stored = stored.filter(QStringLiteral("<P>Order "));
    stored.sort();
    EXPECT_EQ(stored, expected);
}

} // namespace

// Posts orders with the cart's lines, totals and choices against a fixed price file. Honest orders
// must pass silently; each kind of changed figure must put its warning at the top of the mail or
// orders entry, while the shopper's page never shows it.
TEST_F(OrderScriptTest, PricesThatDifferFromTheShopsAreFlaggedInTheMailAndTheOrdersPage)
{
    // The shop's prices and rules as the generator writes them beside the scripts: product-based tax, shipping taxed
    // at 10 %, the retail side's shipping by the whole weight of each class against a fixed charge per range, a
    // courier at 4.00; the reseller side's shipping line by line, per item; the trade pages' folder "trade".
    const QByteArray priceData = "# prices and rules\n"
                                 "T\t0\t1\t0.10\t1\nW\t1.00\t1.00\n"
                                 "K\t" +
                                 QCryptographicHash::hash("trade", QCryptographicHash::Sha256).toHex() +
                                 "\n"
                                 "B\tn\t0\t0\nD\tn\t0.00\t4.00\t0.00\n"
                                 "S\tn\t5\t2.00\t3.00\t0.00\t0.00\t0.00\t0.00\n"
                                 "S\tn\t-1\t4.00\t6.00\t0.00\t0.00\t0.00\t0.00\n"
                                 "B\tr\t1\t1\nD\tr\t0.00\t0.00\n"
                                 "S\tr\t-1\t1.00\t1.00\t0.00\t0.00\t0.00\t0.00\n"
                                 "O\t1\tBlend\tCr\xc3\xa8me \xc2\xa3\tPlain\n"
                                 "P\tn\tTEA-1\t5.50\t5.50\t1\t1\t0\t1\n"
                                 "P\tn\tPOT-2\t20.00\t22.00\t2\t1\t1\t\n"
                                 "P\tr\tPOT-2\t15.00\t16.50\t2\t1\t1\t\n";
    // An honest retail order of 2 tea and a pot by courier, worked out by those rules: class A weighs 2 and class B
    // 2, both in the first range (2.00 and 3.00).
    const double goods = 2 * 5.50 + 1 * 20.00;
    const double shipping = 2.00 + 3.00 + 4.00;
    const double tax = 2 * (5.50 - 5.50) + 1 * (22.00 - 20.00) + shipping * 0.10;
    const double total = goods + tax + shipping;
    // Each cart line is code, quantity, price, price with tax, then options.
    const QString lines = QStringLiteral("TEA-1\t2\t5.5\t5.5\t  Blend: Plain\nPOT-2\t1\t20\t22\t \n");
    const QString courier = QStringLiteral("1 -1 1");
    // A reseller's pot, by post: per item, 2 x 1.00.
    const double tradeShipping = 2 * 1.00;
    // Trade tax: 16.50 - 15.00 + 2.00 x 0.10 = 1.70, with a trade total of 15 + 1.70 + 2.00 =
    // 18.70.
    const double tradeTax = 16.50 - 15.00 + tradeShipping * 0.10;
    const QString tradeLine = QStringLiteral("POT-2\t1\t15\t16.5\t \r\n"); // browsers post line breaks as CR LF
    // Totals as the cart posts them: goods, tax, shipping and total, in QString's shortest form,
    // so 31.00 is written "31" and 2.90 is written "2.9".
    const auto totals = [](double ex, double tx, double ship, double all) {
        return QStringLiteral("%1 %2 %3 %4").arg(ex).arg(tx).arg(ship).arg(all);
    };
    // The figures as the pages show them, with two decimals: 42.90 is written "42.90".
    const auto two = [](double value) { return QString::number(value, 'f', 2); };
    struct Case {
        QString what;
        QString side;
        QString cartLines;
        QString cartTotals;
        QString choices;
        QString shownTotal;
        QString warning; // empty: none
        QString trade = QString();
    };
    // Each case posts its side, cart lines, totals and choices along with the total shown in the
    // details, and names the exact warning that is expected, or none.
    const Case cases[] = {
        {"honest", "n", lines, totals(goods, tax, shipping, total), courier, two(total), ""},
        {"honest, an option beyond ASCII", "n",
         QStringLiteral("TEA-1\t2\t5.5\t5.5\t  Blend: Cr\u00e8me \u00a3\nPOT-2\t1\t20\t22\t \n"),
         totals(goods, tax, shipping, total), courier, two(total), ""},
        // The shopper may leave tax out where the shop asks; the shipping is taxed all the same.
        {"honest, untaxed", "n", lines, totals(goods, shipping * 0.10, shipping, goods + shipping * 1.10),
         QStringLiteral("0 -1 1"), two(goods + shipping * 1.10), ""},
        {"details say 1.00", "n", lines, totals(goods, tax, shipping, total), courier, "1.00",
         "the details do not show the total " + two(total)},
        {"total 1.00 everywhere", "n", lines, totals(goods, tax, shipping, 1), courier, "1.00",
         "total 1.00, its parts add up to " + two(total)},
        {"a cheaper tea", "n", QStringLiteral("TEA-1\t2\t0.5\t0.5\t  Blend: Plain\nPOT-2\t1\t20\t22\t \n"),
         totals(21, tax, shipping, 21 + tax + shipping), courier, two(21 + tax + shipping),
         "TEA-1 at 0.50, the shop's price 5.50; TEA-1 at 0.50 with tax, the shop's price 5.50; sub-total 21.00, from "
         "the shop's prices " +
             two(goods)},
        {"no shipping", "n", lines, totals(goods, 2, 0, goods + 2), courier, two(goods + 2),
         "tax 2.00, by the shop's rates " + two(tax) + "; shipping 0.00, by the shop's charges " + two(shipping)},
        {"an option the shop does not offer", "n",
         QStringLiteral("TEA-1\t2\t5.5\t5.5\t  Blend: <b>Gold</b>\nPOT-2\t1\t20\t22\t \n"),
         totals(goods, tax, shipping, total), courier, two(total),
         "TEA-1 with the options \"Blend: bGold/b\", which the shop does not offer"},
        // Delivery method 7 does not exist: the shop's figures leave its charge out.
        {"a delivery method the shop does not offer", "n", lines, totals(goods, tax, shipping, total),
         QStringLiteral("1 -1 7"), two(total),
         "a delivery method the shop does not offer; tax " + two(tax) + ", by the shop's rates " +
             two(2 + (shipping - 4) * 0.10) + "; shipping " + two(shipping) + ", by the shop's charges " +
             two(shipping - 4)},
        {"reseller prices from the trade pages", "r", tradeLine,
         totals(15, tradeTax, tradeShipping, 15 + tradeTax + tradeShipping), QStringLiteral("1 -1 0"),
         two(15 + tradeTax + tradeShipping), "", QStringLiteral("trade")},
        // Without the trade pages' folder the order is checked against the retail prices and rules (a pot of class
        // B weighing 2: 3.00).
        {"reseller prices claimed", "r", tradeLine, totals(15, tradeTax, tradeShipping, 15 + tradeTax + tradeShipping),
         QStringLiteral("1 -1 0"), two(15 + tradeTax + tradeShipping),
         "the order asks for the trade prices but does not come from the trade pages; POT-2 at 15.00, the shop's "
         "price 20.00; POT-2 at 16.50 with tax, the shop's price 22.00; sub-total 15.00, from the shop's prices "
         "20.00; tax " +
             two(tradeTax) + ", by the shop's rates " + two(2 + 3 * 0.10) + "; shipping " + two(tradeShipping) +
             ", by the shop's charges 3.00",
         QStringLiteral("guess")},
        {"a product the shop does not sell", "n", QStringLiteral("GOLD-9\t1\t0\t0\t \n"), totals(0, 0, 0, 0),
         QStringLiteral("1 -1 0"), "0.00", "a line the shop does not sell: GOLD-9\t1\t0\t0\t "},
        {"no figures", "n", QString(), QString(), QString(), two(total), "the order carries no figures to check"},
    };
    // The warning as HTML text in the mail and the orders page.
    const auto asHtml = [](QString text) {
        // Escapes four characters, without the apostrophe, and the ampersand first so the other
        // references are not escaped twice.
        return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
            .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
            .replace(QLatin1Char('>'), QStringLiteral("&gt;"))
            .replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    };
    for (int choice : {1, 4}) {
        ASSERT_TRUE(writeChoice(choice));
        const QString script = upload(choice == 1 ? QStringLiteral("ztvmail.pl") : QStringLiteral("ztvfile.pl"));
        // The hand-written price file replaces any in the server folder; the generated one stays
        // in cgi-bin.
        writeFile(serverDir() + QStringLiteral("ztvprices.txt"), priceData);
        QFile::remove(serverDir() + QStringLiteral("orders.html"));
        int n = 0;
        for (const Case& c : cases) {
            // The number includes the choice and the case, so no post is a repeat of an earlier
            // one.
            const QString number = QStringLiteral("20261213-101500-PRICE%1%2").arg(choice).arg(n++);
            Fields form = orderForm(QStringLiteral("<TABLE><TR><TD>Total</TD><TD>$ ") + c.shownTotal +
                                        QStringLiteral("</TD></TR></TABLE>"),
                                    QStringLiteral("a@example.com"), QStringLiteral("Web Order v2.0"), number);
            form.push_back({QStringLiteral("side"), c.side});
            if (!c.trade.isEmpty())
                form.push_back({QStringLiteral("trade"), c.trade});
            // The three cart fields are posted only when the case has totals; the "no figures"
            // case posts none of them.
            if (!c.cartTotals.isEmpty()) {
                form.push_back({QStringLiteral("cartlines"), c.cartLines});
                form.push_back({QStringLiteral("carttotals"), c.cartTotals});
                form.push_back({QStringLiteral("cartchoices"), c.choices});
            }
            const CgiRun r = post(script, formBody(form));
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            // The warning is for the merchant only; the shopper's confirmation never contains
            // "differ".
            EXPECT_FALSE(r.page().contains(QStringLiteral("differ"))) << c.what.toStdString(); // the shopper's page
            const QString warning = c.warning.isEmpty()
                                        ? QString()
                                        : QStringLiteral("The prices in this order differ from the shop's: ") +
                                              c.warning + QLatin1Char('.');
            QString text;
            if (choice == 1) {
                const Mail m = mail();
                ASSERT_TRUE(m.ok) << m.error.toStdString();
                text = m.text(0);
                EXPECT_TRUE(warning.isEmpty() ? !m.text(1).contains(QStringLiteral("differ"))
                                              : m.text(1).contains(asHtml(warning)))
                    << c.what.toStdString();
                // At the top: after the title and the order number.
                EXPECT_TRUE(
                    text.startsWith(QStringLiteral("Order Details\nOrder number: ") + number + "\n\n" + warning))
                    << c.what.toStdString() << "\n"
                    << text.toStdString();
            } else {
                text = QString::fromUtf8(readFile(serverDir() + QStringLiteral("orders.html")));
                // The entry runs from its own marker comment to the end of the page, so warnings
                // of earlier entries above it are not seen.
                const QString entry = text.mid(text.indexOf(QStringLiteral("<!--Order ") + number));
                // A warning is a bold paragraph right after a paragraph end. For an honest order,
                // no "differ" may appear before the entry's first "<br>".
                EXPECT_TRUE(
                    entry.contains(QStringLiteral("</P>\n<P><B>") + asHtml(warning) + "\n</B></P>") ||
                    (warning.isEmpty() && !entry.left(entry.indexOf(QStringLiteral("<br>"))).contains("differ")))
                    << c.what.toStdString() << "\n"
                    << entry.toStdString();
            }
        }
    }
}

// Each request that is not an order must be refused with exit 1 and the right status before any
// mail is sent or the orders page changes; 405 answers also name POST as the allowed method.
TEST_F(OrderScriptTest, RequestsThatAreNoOrdersAreRefusedBeforeAnythingIsSentOrStored)
{
    // A script that refuses a body may exit before reading it. The test's write to the closed pipe
    // would then raise SIGPIPE and end the test process.
    std::signal(SIGPIPE, SIG_IGN); // a refused body is not read to its end
    const QByteArray order = formBody(orderForm(QStringLiteral("<P>1 x Hat</P>")));
    // 1 MiB of details makes a body well over the scripts' size limit.
    const QByteArray large = formBody(orderForm(QString(1 << 20, QLatin1Char('x'))));
    struct Case {
        const char* what;
        QByteArray body;
        Request request;
        QByteArray status;
    };
    // GET and HEAD are refused by method; the 1 MiB body and a claim of 20 MiB (20 x 1024 x 1024)
    // by size, even though the second body is small; "12abc" is refused because it is not a
    // number.
    const Case cases[] = {
        {"a GET", QByteArray(), {QStringLiteral("GET"), QStringLiteral("0"), QString()}, "405 Method Not Allowed"},
        {"a HEAD", QByteArray(), {QStringLiteral("HEAD"), QString(), QString()}, "405 Method Not Allowed"},
        {"1 MB", large, {}, "413 Payload Too Large"},
        {"a small body claiming 20 MB",
         order,
         {QStringLiteral("POST"), QStringLiteral("20971520"), QString()},
         "413 Payload Too Large"},
        {"a length that is no number",
         order,
         {QStringLiteral("POST"), QStringLiteral("12abc"), QString()},
         "411 Length Required"},
    };
    for (int choice : {1, 4}) {
        ASSERT_TRUE(writeChoice(choice));
        const QString script = upload(choice == 1 ? QStringLiteral("ztvmail.pl") : QStringLiteral("ztvfile.pl"));
        const QString ordersPage = serverDir() + QStringLiteral("orders.html");
        // Any write would change this page, which the check below compares byte for byte.
        writeFile(ordersPage, "<!--InsertHere-->\n");
        for (const Case& c : cases) {
            const CgiRun r = post(script, c.body, c.request);
            EXPECT_EQ(r.exitCode, 1) << c.what << " " << r.err.toStdString();
            // The status comes as the first header line.
            EXPECT_EQ(r.headers().value(0), "Status: " + c.status) << c.what;
            EXPECT_EQ(r.headers().contains("Allow: POST"), c.status.startsWith("405")) << c.what;
            EXPECT_FALSE(mailed()) << c.what;
            EXPECT_EQ(readFile(ordersPage), QByteArray("<!--InsertHere-->\n")) << c.what;
        }
    }
}

// Posts long runs of the characters that make a backtracking pattern try every position again. Each post is just
// under the size limit; a pattern whose work grows with the square of the run would need minutes for it and is
// killed by the CPU limit of the run (10 s).
TEST_F(OrderScriptTest, LongRunsOfAnyCharacterAreReadInOnePass)
{
    // Each run is repeated to at least 40,000 characters and put both in the details and in the
    // cart lines, the two fields the scripts scan.
    const char* const runs[] = {" ", "\t", "\r\n", "\n", "<", "<!--", "-->", "&", "<TR", "= ", "a ", "\t\n"};
    for (int choice : {1, 4}) {
        ASSERT_TRUE(writeChoice(choice));
        const QString script = upload(choice == 1 ? QStringLiteral("ztvmail.pl") : QStringLiteral("ztvfile.pl"));
        writeFile(serverDir() + QStringLiteral("orders.html"), "<!--InsertHere-->\n");
        int n = 0;
        for (const char* run : runs) {
            const QString piece = QString::fromLatin1(run);
            // Url encoding makes most of these characters three bytes: 40,000 of them in each of two fields stay under
            // the limit.
            QString text;
            // Worked size: "<" is three bytes once encoded, so 40,000 of them give 120,000 bytes
            // per field and 240,000 for both, still under 262,144.
            while (text.size() < 40000)
                text += piece;
            Fields form = orderForm(QStringLiteral("<P>") + text + QStringLiteral("x</P>"),
                                    QStringLiteral("a@example.com"), QStringLiteral("Web Order v2.0"),
                                    QStringLiteral("20261213-101500-RUN%1%2").arg(choice).arg(n++));
            form.push_back({QStringLiteral("cartlines"), text});
            const QByteArray body = formBody(form);
            // The body must stay under 262,144 bytes, or the script would refuse it by size and
            // the scanning would not be tested.
            ASSERT_LT(body.size(), 262144) << run;
            const CgiRun r = post(script, body);
            EXPECT_EQ(r.exitCode, 0) << choice << " " << QByteArray(run).toPercentEncoding().toStdString() << " "
                                     << r.err.toStdString();
            // Each run is a new order, so the mail script mails every one.
            EXPECT_EQ(mailed(), choice == 1) << run;
        }
        // Blanks as "+", one byte each: runs of 200,000 between two words and before a line end.
        for (const QString& shape : {QStringLiteral("a%1b"), QStringLiteral("<!--%1"), QStringLiteral("a%1<BR>b")}) {
            const CgiRun r =
                post(script, formBody(orderForm(shape.arg(QString(200000, QLatin1Char(' '))),
                                                QStringLiteral("a@example.com"), QStringLiteral("Web Order v2.0"),
                                                QStringLiteral("20261213-101500-RUN%1%2").arg(choice).arg(n++))));
            EXPECT_EQ(r.exitCode, 0) << choice << " " << shape.toStdString() << " " << r.err.toStdString();
        }
    }
}

// Posts order numbers with a line feed, an extra header line, a leading blank, or the wrong form.
// Each time the script must put a number of the exact form into the subject, different from the
// posted one, and show that number on the answer page.
TEST_F(OrderScriptTest, AnOrderNumberOffItsExactFormIsReplacedAndAUsedNumberOfAnotherOrderIsRenewed)
{
    ASSERT_TRUE(writeChoice(1));
    const QString script = upload(QStringLiteral("ztvmail.pl"));
    // The subject is the configured text followed by a number of 8 digits, 6 digits and 6
    // upper-case letters or digits.
    const QRegularExpression format(QStringLiteral("^Web Order v2\\.0 ([0-9]{8}-[0-9]{6}-[A-Z0-9]{6})$"));
    // A line feed after the number would end the subject header and begin a header of the poster's own.
    for (const QString& number :
         {QStringLiteral("20261213-101500-AB12CD\n"), QStringLiteral("20261213-101500-AB12CD\nBcc: x@evil.example"),
          QStringLiteral(" 20261213-101500-AB12CD"), QStringLiteral("2026-12-13")}) {
        const CgiRun r =
            post(script, formBody(orderForm(QStringLiteral("<P>1 x Hat</P>"), QStringLiteral("a@example.com"),
                                            QStringLiteral("Web Order v2.0"), number)));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const Mail m = mail();
        ASSERT_TRUE(m.ok) << m.error.toStdString();
        const QRegularExpressionMatch got = format.match(m.header("subject"));
        ASSERT_TRUE(got.hasMatch()) << m.header("subject").toStdString();
        EXPECT_NE(got.captured(1), QStringLiteral("20261213-101500-AB12CD"));
        // The extra header's text appears nowhere in the raw message.
        EXPECT_FALSE(mailMessage().contains("evil.example"));
        EXPECT_TRUE(r.page().contains(QStringLiteral("Order number: ") + got.captured(1)));
    }
}

// Posts a different order under a number already used. It must be sent or stored under a new
// number rather than taken for a repeat.
TEST_F(OrderScriptTest, ADifferentOrderUnderAUsedNumberIsSentAndStoredUnderANewNumber)
{
    const QString used = QStringLiteral("20261213-101500-USED01");
    for (int choice : {1, 4}) {
        ASSERT_TRUE(writeChoice(choice));
        const QString script = upload(choice == 1 ? QStringLiteral("ztvmail.pl") : QStringLiteral("ztvfile.pl"));
        const QString ordersPage = serverDir() + QStringLiteral("orders.html");
        QFile::remove(ordersPage);
        // The seen-numbers file is removed along with the page, so the number is new for each
        // script's first post.
        QFile::remove(serverDir() + QStringLiteral("ztvmail.seen"));
        const CgiRun first =
            post(script, formBody(orderForm(QStringLiteral("<P>1 x Hat</P>"), QStringLiteral("a@example.com"),
                                            QStringLiteral("Web Order v2.0"), used)));
        ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
        const CgiRun other =
            post(script, formBody(orderForm(QStringLiteral("<P>9 x Coat</P>"), QStringLiteral("b@example.com"),
                                            QStringLiteral("Web Order v2.0"), used)));
        ASSERT_EQ(other.exitCode, 0) << other.err.toStdString();
        const QRegularExpressionMatch renewed =
            QRegularExpression(QStringLiteral("Order number: ([0-9]{8}-[0-9]{6}-[A-Z0-9]{6})")).match(other.page());
        ASSERT_TRUE(renewed.hasMatch()) << other.page().toStdString();
        EXPECT_NE(renewed.captured(1), used);
        // The answer page shows the second order's own details under the new number.
        EXPECT_TRUE(other.page().contains(QStringLiteral("9 x Coat")));
        if (choice == 1) {
            const Mail m = mail();
            ASSERT_TRUE(m.ok) << m.error.toStdString();
            EXPECT_EQ(m.header("subject"), QStringLiteral("Web Order v2.0 ") + renewed.captured(1));
            EXPECT_TRUE(m.text(0).contains(QStringLiteral("9 x Coat")));
        } else {
            const QByteArray page = readFile(ordersPage);
            EXPECT_EQ(page.count("Order number: "), 2);
            EXPECT_TRUE(page.contains("Order number: " + renewed.captured(1).toUtf8()));
            EXPECT_TRUE(page.contains("9 x Coat"));
        }
    }
}

// Runs each script with another folder as its working directory, where a different price file
// lies. The scripts must read ztvprices.txt beside themselves, and say so when it is missing
// there.
TEST_F(OrderScriptTest, TheScriptsReadTheirDataBesideThemselvesAndSayWhenItIsMissing)
{
    // The shop's data: it sells no hats.
    const QByteArray priceData =
        "M\t2\t.\nT\t0\t0\t0\t1\nW\t1.00\t1.00\nB\tn\t0\t0\nD\tn\t0.00\t0.00\nP\tn\tCAP\t2.00\t2.00\t0\t1\t0\t\n";
    const QString elsewhere = dir.file(QStringLiteral("elsewhere/"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString missing =
        QStringLiteral("The prices in this order were not checked: ztvprices.txt is missing beside the script.");
    for (int choice : {1, 4}) {
        ASSERT_TRUE(writeChoice(choice));
        const QString script = upload(choice == 1 ? QStringLiteral("ztvmail.pl") : QStringLiteral("ztvfile.pl"));
        const QString ordersPage = serverDir() + QStringLiteral("orders.html");
        QFile::remove(ordersPage);
        QFile::remove(serverDir() + QStringLiteral("ztvprices.txt"));
        QFile::remove(serverDir() + QStringLiteral("ztvmail.seen"));
        // The server runs the script in another folder, where a data file of no shop lies.
        writeFile(elsewhere + QStringLiteral("ztvprices.txt"), "P\tn\tHAT\t1.00\t1.00\t0\t1\t0\t\n");
        int n = 0;
        for (const bool beside : {false, true}) {
            if (beside)
                writeFile(serverDir() + QStringLiteral("ztvprices.txt"), priceData);
            const QString number = QStringLiteral("20261213-101500-DATA%1%2").arg(choice).arg(n++);
            Fields form = orderForm(QStringLiteral("<P>1 x Hat 1.00</P>"), QStringLiteral("a@example.com"),
                                    QStringLiteral("Web Order v2.0"), number);
            form.push_back({QStringLiteral("cartlines"), QStringLiteral("HAT\t1\t1\t1\t \n")});
            form.push_back({QStringLiteral("carttotals"), QStringLiteral("1 0 0 1")});
            form.push_back({QStringLiteral("cartchoices"), QStringLiteral("1 -1 0")});
            // The third Request field makes post run the script in the other folder.
            const CgiRun r = post(script, formBody(form), {QStringLiteral("POST"), QString(), elsewhere});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            QString text = choice == 1 ? mail().text(0) : QString::fromUtf8(readFile(ordersPage));
            if (choice == 4)
                text = text.mid(text.indexOf(QStringLiteral("<!--Order ") + number));
            const QString expected =
                beside ? QStringLiteral("differ from the shop's: a line the shop does not sell") : missing;
            EXPECT_TRUE(text.contains(expected)) << beside << "\n" << text.toStdString();
            EXPECT_EQ(text.contains(missing), !beside) << text.toStdString();
        }
        // The seen-numbers file and a relative orders page are beside the script too.
        EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("ztvmail.seen")));
        EXPECT_EQ(QFile::exists(serverDir() + QStringLiteral("ztvmail.seen")), choice == 1);
    }
}

// The figures the pages show, to the unit, for a half cent of tax on shipping, a currency without decimals and a
// comma decimal separator: honest orders whose details show the cart's rounding are not flagged; a total off by one
// unit is.
TEST_F(OrderScriptTest, FiguresAreComparedAsThePagesShowThem)
{
    // money holds the M record's decimals and separator; totals are the posted cart totals; shown
    // is the total in the details; shopTotal is what the mail's total line must show.
    struct Case {
        const char* what;
        QByteArray money; // the "M" line's fields
        const char* price;
        const char* delivery;
        QString totals;
        QString shown;
        bool flagged;
        QString shopTotal; // the total the merchant reads, by the shop's figures
    } const cases[] = {
        // 0.05 + 4.05 shipping + 0.405 tax on it: 4.505, which the cart shows as 4.51.
        {"half a cent of tax on shipping", "2\t.", "0.05", "4.05", "0.05 0.405 4.05 4.505", "4.51", false, "4.51"},
        {"the same, with a comma", "2\t,", "0.05", "4.05", "0.05 0.405 4.05 4.505", "4,51", false, "4,51"},
        {"the same, a unit less", "2\t.", "0.05", "4.05", "0.05 0.405 4.05 4.505", "4.50", true, "4.51"},
        // Figures as a browser's binary arithmetic writes them, with seventeen digits.
        {"long figures", "2\t.", "0.05", "4.05", "0.05 0.40500000000000004 4.05 4.505000000000001", "4.51", false,
         "4.51"},
        // A total posted lower: flagged, and the merchant reads the shop's.
        {"a total of 0.01", "2\t.", "0.05", "4.05", "0.01 0 0 0.01", "0.01", true, "4.51"},
        // Yen: 168.90 is shown as 169; no shipping charge, so no tax.
        {"no decimals", "0\t.", "168.90", "0.00", "168.9 0 0 168.9", "169", false, "169"},
        {"no decimals, cut off", "0\t.", "168.90", "0.00", "168.9 0 0 168.9", "168", true, "169"},
    };
    ASSERT_TRUE(writeChoice(1));
    const QString script = upload(QStringLiteral("ztvmail.pl"));
    int n = 0;
    // Each case writes its own price file: a single product PIN at the case's price, delivery
    // charge as given, 10% tax on shipping.
    for (const Case& c : cases) {
        writeFile(serverDir() + QStringLiteral("ztvprices.txt"),
                  "M\t" + c.money + "\nT\t0\t1\t0.10\t1\nW\t1.00\t1.00\nB\tn\t0\t0\nD\tn\t" + c.delivery +
                      "\t0.00\nS\tn\t-1\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\nP\tn\tPIN\t" + c.price + "\t" + c.price +
                      "\t0\t1\t0\t\n");
        Fields form =
            orderForm(QStringLiteral("<TABLE><TR><TD>Total</TD><TD>") + c.shown + QStringLiteral("</TD></TR></TABLE>"),
                      QStringLiteral("a@example.com"), QStringLiteral("Web Order v2.0"),
                      QStringLiteral("20261213-101500-UNIT%1").arg(n++));
        form.push_back({QStringLiteral("side"), QStringLiteral("n")});
        // One PIN line priced as the case gives, with and without tax.
        form.push_back(
            {QStringLiteral("cartlines"), QStringLiteral("PIN\t1\t%1\t%1\t \n").arg(QString::fromLatin1(c.price))});
        form.push_back({QStringLiteral("carttotals"), c.totals});
        form.push_back({QStringLiteral("cartchoices"), QStringLiteral("1 -1 0")});
        const CgiRun r = post(script, formBody(form));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const Mail m = mail();
        ASSERT_TRUE(m.ok) << m.error.toStdString();
        // Flagged exactly when the shown total differs from the shop's total in the page's format:
        // 4.505 shows as "4.51" with two decimals and a ".", and 168.90 as "169" with none.
        EXPECT_EQ(m.text(0).contains(QStringLiteral("differ from the shop's")), c.flagged) << c.what << "\n"
                                                                                           << m.text(0).toStdString();
        // The plain text's total is always the shop's own figure in the page's format, so the "a
        // total of 0.01" case still shows 4.51.
        EXPECT_TRUE(m.text(0).contains(QStringLiteral("\nTotal: ") + c.shopTotal + QLatin1Char('\n')))
            << c.what << "\n"
            << m.text(0).toStdString();
        EXPECT_TRUE(m.text(1).contains(QStringLiteral("<TD COLSPAN=4 ALIGN=RIGHT>Total</TD><TD ALIGN=RIGHT>") +
                                       c.shopTotal + QStringLiteral("</TD>")))
            << c.what;
    }
}

// Sets the orders folder without its final "/" and leaves an empty .htaccess next to an existing
// page. The script must store inside the folder and write its rules over the empty file, without
// leaving stray files beside it.
TEST_F(OrderScriptTest, RulesBesideTheOrdersPageAreWrittenOverAnEmptyFileAndAFolderGetsItsSlash)
{
    const QString folder = serverDir() + QStringLiteral("kept");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder as typed, without its final "/": the page goes into it, not beside it.
    settings.setText(u"CGI/OrderFilePath", folder);
    ASSERT_TRUE(writeChoice(4));
    // The generated path is the folder, a "/" and the page name, not the folder name joined to the
    // page name.
    EXPECT_TRUE(lfLines(cgiDir() + QStringLiteral("ztvfile.pl"))
                    .contains(QStringLiteral("my $orderfilepath = '") + folder + QStringLiteral("/orders.html';")));
    const QString script = upload(QStringLiteral("ztvfile.pl"));
    // A full disk at an earlier order left the page and an empty rules file.
    writeFile(folder + QStringLiteral("/orders.html"), "<!--InsertHere-->\n");
    writeFile(folder + QStringLiteral("/.htaccess"), "");
    const CgiRun r = post(script, formBody(orderForm(QStringLiteral("<P>1 x Hat</P>"))));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readFile(folder + QStringLiteral("/orders.html")).contains("1 x Hat"));
    // A missing "/" would have put the page beside the folder, as "keptorders.html".
    EXPECT_FALSE(QFile::exists(serverDir() + QStringLiteral("keptorders.html")));
    EXPECT_TRUE(lfLines(folder + QStringLiteral("/.htaccess")).contains(QStringLiteral("Require all denied")));
    // No leftover file whose name contains ".htaccess.", from writing the rules to a second file
    // and moving it over the first.
    EXPECT_TRUE(filesIn(folder).filter(QStringLiteral(".htaccess.")).isEmpty());

    // The generator too writes its rules over an empty file in cgi-bin.
    writeFile(cgiDir() + QStringLiteral(".htaccess"), "");
    // The full generation also writes its rules over an empty .htaccess in cgi-bin, as it does not
    // over a non-empty file of the user's own.
    ASSERT_TRUE(generate()) << messages.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lfLines(cgiDir() + QStringLiteral(".htaccess")).contains(QStringLiteral("Require all denied")));
}
