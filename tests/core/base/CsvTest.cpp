// Spreadsheet text files: quoting, line ends, byte order mark, delimiter and encoding.
#include "core/base/Csv.h"
#include "support/TransferFixture.h"

#include <gtest/gtest.h>

using namespace zt;

namespace {

// One detection case holds the raw bytes and the delimiter and encoding Csv::read must find on its
// own. Each expected record is given as the line it starts on plus its cells.
struct ReadCase {
    const char* name;
    QByteArray bytes;
    QChar delimiter;
    Csv::Encoding encoding;
    std::vector<std::pair<int, QStringList>> records; // line, cells
};

TEST(Csv, ReadsWhatSpreadsheetsWrite)
{
    const QString accented = QStringLiteral("Cr\u00e8me");
    const ReadCase cases[] = {
        {"CR LF, comma", "a,b\r\n1,2\r\n", QLatin1Char(','), Csv::Encoding::Utf8, {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        {"LF, semicolon, quoted line break and doubled quotes",
         "a;b\n\"x\ny\";\"q\"\"q\"\n3;\n",
         QLatin1Char(';'),
         Csv::Encoding::Utf8,
         {{1, {"a", "b"}}, {2, {"x\ny", "q\"q"}}, {4, {"3", ""}}}},
        {"UTF-8 with a byte order mark, no line end at the end",
         "\xEF\xBB\xBF"
         "Code,Name\r\n\"Cr\xC3\xA8me\",1",
         QLatin1Char(','),
         Csv::Encoding::Utf8,
         {{1, {"Code", "Name"}}, {2, {accented, "1"}}}},
        {"Windows-1252 when not UTF-8",
         "Code;Name\r\nA;Cr\xE8me\r\n",
         QLatin1Char(';'),
         Csv::Encoding::Windows1252,
         {{1, {"Code", "Name"}}, {2, {"A", accented}}}},
        {"a delimiter inside quotes does not count",
         "\"a;b;c\",d\r\n",
         QLatin1Char(','),
         Csv::Encoding::Utf8,
         {{1, {"a;b;c", "d"}}}},
        {"a quoted CR LF inside a cell is kept; lines count on",
         "h\r\n\"1\r\n2\"\r\n3\r\n",
         QLatin1Char(','),
         Csv::Encoding::Utf8,
         {{1, {"h"}}, {2, {"1\r\n2"}}, {4, {"3"}}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Csv::Document doc;
        QString error;
        // Empty options {} leave both delimiter and encoding to detection; in the Windows-1252
        // case the byte E8 is not valid UTF-8, so read settles on Windows-1252.
        ASSERT_TRUE(Csv::read(c.bytes, {}, &doc, &error)) << error.toStdString();
        EXPECT_EQ(doc.format.delimiter, c.delimiter);
        EXPECT_EQ(doc.format.encoding, c.encoding);
        ASSERT_EQ(doc.records.size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(doc.records[i].line, c.records[i].first);
            EXPECT_EQ(doc.records[i].cells, c.records[i].second);
        }
    }
}

TEST(Csv, GivenOptionsWinAndBrokenFilesNameTheLine)
{
    Csv::Document doc;
    QString error;
    Csv::ReadOptions options;
    options.delimiter = QLatin1Char(';');
    // A given delimiter overrides detection: with ';' the comma stays inside the first cell,
    // giving "a,b" and "c".
    ASSERT_TRUE(Csv::read("a,b;c\n", options, &doc, &error));
    EXPECT_EQ(doc.records.front().cells, QStringList({"a,b", "c"}));

    options = {};
    options.encoding = Csv::Encoding::Utf8;
    // Forcing UTF-8 turns the byte that is not valid UTF-8 into an error naming its line, 3,
    // instead of a switch to Windows-1252.
    EXPECT_FALSE(Csv::read("Code\nA\nCr\xE8me\n", options, &doc, &error));
    EXPECT_EQ(error, "line 3 is not UTF-8 text; choose Windows-1252");

    EXPECT_FALSE(Csv::read("Code\n\"open\nstill open\n", {}, &doc, &error));
    EXPECT_EQ(error, "line 2: a quoted cell is not closed");
}

TEST(Csv, EmptyLinesAreRecordsUnlessSkipped)
{
    const QByteArray bytes = "a,b\n\r\n\"x\n\ny\",2\n\n";
    Csv::Document doc;
    QString error;
    ASSERT_TRUE(Csv::read(bytes, {}, &doc, &error)) << error.toStdString();
    ASSERT_EQ(doc.records.size(), 4u);
    EXPECT_EQ(doc.records[1].cells, QStringList({""}));

    Csv::ReadOptions options;
    options.skipEmptyLines = true;
    ASSERT_TRUE(Csv::read(bytes, options, &doc, &error)) << error.toStdString();
    ASSERT_EQ(doc.records.size(), 2u);
    EXPECT_EQ(doc.records[1].line, 3);
    EXPECT_EQ(doc.records[1].cells, QStringList({"x\n\ny", "2"})) << "an empty line inside a quoted cell stays";
}

TEST(Csv, WritesQuotedWhereNeededWithCrLf)
{
    const QStringList cells{"a,b", "say \"hi\"", "two\nlines", "plain", "semi;colon"};
    // The UTF-8 writer puts a byte order mark first and quotes a cell only if it holds the
    // delimiter, a quote or a line break, doubling inner quotes. "semi;colon" stays bare because
    // ';' is not this writer's delimiter, and each record ends in CR LF.
    Csv::Writer comma({QLatin1Char(','), Csv::Encoding::Utf8});
    ASSERT_TRUE(comma.addRecord(cells, nullptr));
    EXPECT_EQ(comma.bytes(), "\xEF\xBB\xBF\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",plain,semi;colon\r\n");

    // Windows-1252 output has no byte order mark. Here "a,b" stays bare while "semi;colon" is
    // quoted, and € is stored as its single byte 0x80.
    Csv::Writer semicolon({QLatin1Char(';'), Csv::Encoding::Windows1252});
    ASSERT_TRUE(semicolon.addRecord({QStringLiteral("Cr\u00e8me \u20ac"), "a,b", "semi;colon"}, nullptr));
    EXPECT_EQ(semicolon.bytes(), "Cr\xE8me \x80;a,b;\"semi;colon\"\r\n");

    // What Windows-1252 cannot hold is refused, naming the cell; the file stays as it was.
    QString error;
    EXPECT_FALSE(semicolon.addRecord({"fine", QStringLiteral("\u03a9mega")}, &error));
    EXPECT_EQ(
        error,
        "cell 2: the character \"\u03a9\" (U+03A9) cannot be stored: the file holds only the letters and signs of "
        "the Western European (Windows-1252) character set");
    EXPECT_EQ(semicolon.bytes(), "Cr\xE8me \x80;a,b;\"semi;colon\"\r\n");

    // Whatever is written reads back as it was, in both forms.
    for (const Csv::Format format : {Csv::Format{QLatin1Char(','), Csv::Encoding::Utf8},
                                     Csv::Format{QLatin1Char(';'), Csv::Encoding::Windows1252}}) {
        Csv::Writer writer(format);
        writer.addRecord(cells, nullptr);
        writer.addRecord({"", "\"", "\r\n", " lead and trail "}, nullptr);
        Csv::Document doc;
        ASSERT_TRUE(Csv::read(writer.bytes(), {}, &doc, &error)) << error.toStdString();
        EXPECT_EQ(doc.format.delimiter, format.delimiter);
        ASSERT_EQ(doc.records.size(), 2u);
        EXPECT_EQ(doc.records[0].cells, cells);
        EXPECT_EQ(doc.records[1].cells, QStringList({"", "\"", "\r\n", " lead and trail "}));
        EXPECT_EQ(doc.records[1].line, 3);
    }
}

} // namespace
