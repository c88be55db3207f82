// zantrove-cli dump on tables written by the peers, and its errors.
#include "support/TestUtil.h"

#include <QFile>

#include <gtest/gtest.h>

using zt::test::ProcessResult;
using zt::test::TempFolder;

namespace {

// Runs the built zantrove-cli with the given words and returns its status and output.
ProcessResult cli(const QStringList& args)
{
    return zt::test::run(QStringLiteral(ZT_CLI_PATH), args);
}

// A failed dump must exit with 1, print nothing on stdout and write exactly one line to stderr
// that contains mention, here either the file name or the word usage.
void expectOneLineError(const ProcessResult& r, const QString& mention)
{
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(mention)) << r.err.toStdString();
}

TEST(Dump, PrintsADbaseTableWrittenByPythonDbfExactly)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Peer.dbf"));
    // JSON for the Python peer: a field spec, four rows, and the indexes of rows to delete. Row 1
    // ("gone") is marked deleted, so dump must leave it out.
    const char* spec = R"({
      "fields": "CODE C(12); PRICE N(10,2); QTY N(5,0); OK L; WHEN D; NOTES M",
      "rows": [
        {"code": "A1", "price": 12.5, "qty": 3, "ok": true, "when": "2024-02-29", "notes": "line one\r\nline two"},
        {"code": "gone", "price": 1, "qty": 1, "ok": true, "when": null, "notes": ""},
        {"code": "Café, \"q\"", "price": null, "qty": null, "ok": false, "when": null, "notes": ""},
        {"code": "€5 ß", "price": -0.05, "qty": 12345, "ok": null, "when": "1999-12-31", "notes": "x"}
      ],
      "delete": [1]})";
    const auto made = zt::test::runPythonPeer(QStringLiteral("dbfpeer.py"),
                                              {QStringLiteral("create"), path, QString::fromUtf8(spec)});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    const auto r = cli({QStringLiteral("dump"), path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Null numbers print 0, a null logical prints F and a null date prints nothing. The memo's
    // CRLF comes out as a quoted field split by a plain LF, and the quotes inside a field are
    // doubled.
    EXPECT_EQ(QString::fromUtf8(r.out), QString::fromUtf8("CODE,PRICE,QTY,OK,WHEN,NOTES\n"
                                                          "A1,12.5,3,T,2024-02-29,\"line one\nline two\"\n"
                                                          "\"Café, \"\"q\"\"\",0,0,F,,\n"
                                                          "€5 ß,-0.05,12345,F,1999-12-31,x\n"));

    const auto f = cli({QStringLiteral("dump"), QStringLiteral("--fields"), path});
    ASSERT_EQ(f.exitCode, 0) << f.err.toStdString();
    // One line per field: name, type letter, width and decimals; the L, D and M fields show widths
    // 1, 8 and 10.
    EXPECT_EQ(f.out, QByteArray("CODE,C,12,0\nPRICE,N,10,2\nQTY,N,5,0\nOK,L,1,0\nWHEN,D,8,0\nNOTES,M,10,0\n"));
}

TEST(Dump, PrintsAParadoxTableWrittenByPxlibExactly)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Peer.db"));
    const QString input = dir.file(QStringLiteral("rows.txt"));
    // Tab-separated input for the pxlib peer: a header of Name:Type fields (alpha with a size),
    // then rows where \N marks a null value.
    zt::test::writeFile(input, QString::fromUtf8("Name:A:20\tPrice:$\tQty:S\tCount:I\tRate:N\tUse:L\tWhen:D\n"
                                                 "Caf\u00e9, \"q\"\t12.5\t-3\t100000\t0.1\tT\t2024-02-29\n"
                                                 "\u20ac5 \u00df\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\n"
                                                 "last\t-0.05\t32767\t-2147483647\t1e-7\tF\t1999-12-31\n")
                                   .toUtf8());
    // Goes through /bin/sh so that the rows file can be fed to the peer on its standard input.
    const auto made =
        zt::test::run(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("'%1' create '%2' < '%3'").arg(QStringLiteral(ZT_PXPEER_PATH), path, input)});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    const auto r = cli({QStringLiteral("dump"), path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Paradox nulls print the same way as dBASE nulls (0, F, empty date), and 1e-7 prints in plain
    // notation as 0.0000001.
    EXPECT_EQ(QString::fromUtf8(r.out), QString::fromUtf8("Name,Price,Qty,Count,Rate,Use,When\n"
                                                          "\"Café, \"\"q\"\"\",12.5,-3,100000,0.1,T,2024-02-29\n"
                                                          "€5 ß,0,0,0,0,F,\n"
                                                          "last,-0.05,32767,-2147483647,0.0000001,F,1999-12-31\n"));

    const auto f = cli({QStringLiteral("dump"), QStringLiteral("--fields"), path});
    ASSERT_EQ(f.exitCode, 0) << f.err.toStdString();
    // Only the alpha field reports a width here; every other field shows 0, and decimals are 0
    // throughout.
    EXPECT_EQ(f.out,
              QByteArray("Name,A,20,0\nPrice,$,0,0\nQty,S,0,0\nCount,I,0,0\nRate,N,0,0\nUse,L,0,0\nWhen,D,0,0\n"));
}

TEST(Dump, ErrorsAreOneLineWithStatusOne)
{
    TempFolder dir;
    // A file that does not exist must be named in the error.
    expectOneLineError(cli({QStringLiteral("dump"), dir.file(QStringLiteral("none.dbf"))}), QStringLiteral("none.dbf"));

    const QString junk = dir.file(QStringLiteral("junk.dbf"));
    // A four-byte file is too short to hold a table, so it must fail with its name in the message.
    zt::test::writeFile(junk, QByteArray("\x03\x18\x01\x01", 4));
    expectOneLineError(cli({QStringLiteral("dump"), junk}), QStringLiteral("junk.dbf"));

    const QString text = dir.file(QStringLiteral("notes.txt"));
    // A plain text file is not a table either.
    zt::test::writeFile(text, "hello");
    expectOneLineError(cli({QStringLiteral("dump"), text}), QStringLiteral("notes.txt"));

    // With no FILE, the one line printed is the dump usage.
    expectOneLineError(cli({QStringLiteral("dump")}), QStringLiteral("usage"));
}

} // namespace
