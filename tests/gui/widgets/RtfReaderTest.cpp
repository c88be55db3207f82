// The help panes: the RTF reader's formatting and escapes, and loadHelpTopic on real topic files.
#include "support/UiTestSupport.h"

#include "gui/widgets/HelpPane.h"
#include "gui/widgets/RtfReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace zt;
using zt::test::ProgramFolder;

namespace {

// The character format at the first occurrence of a word.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& word)
{
    // The word is found by plain text search, so the first occurrence must be the one whose format
    // is wanted.
    const QTextCursor found = doc.find(word);
    EXPECT_FALSE(found.isNull()) << "not found: " << word.toStdString();
    QTextCursor at(found);
    // A cursor's charFormat is that of the character just before it, so moving one past the start
    // gives the format of the word's first letter.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

// Every test body follows this header, which is left open; the colour table starts with an empty
// entry, so \cf1 is the first listed colour and \cf2 the second.
const QByteArray kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                           "{\\colortbl;\\red0\\green0\\blue128;\\red128\\green0\\blue0;}";

} // namespace

TEST(RtfReaderTest, CharacterFormatsFollowGroupsAndSwitches)
{
    const QByteArray rtf = kHeader + "plain {\\b bolded} {\\i slanted} {\\ul lined\\ulnone  unlined} {\\cf1 navyword} "
                                     "{\\cf2\\b maroonbold} \\b boldon\\b0  boldoff {\\strike struck} {\\fs36 large}}";
    QTextDocument doc;
    RtfReader::read(rtf, &doc);
    EXPECT_EQ(doc.toPlainText(),
              QStringLiteral("plain bolded slanted lined unlined navyword maroonbold boldon boldoff struck large"));

    struct Case {
        const char* word;
        bool bold, italic, underline;
        // Where no colour is expected, the foreground must have no brush at all, not a default
        // black.
        QColor colour; // invalid: no colour set
    } cases[] = {
        {"plain", false, false, false, {}},
        {"bolded", true, false, false, {}},
        {"slanted", false, true, false, {}},
        {"lined", false, false, true, {}},
        {"unlined", false, false, false, {}},
        {"navyword", false, false, false, QColor(0, 0, 128)},
        {"maroonbold", true, false, false, QColor(128, 0, 0)},
        {"boldon", true, false, false, {}},
        {"boldoff", false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const QTextCharFormat f = formatOf(doc, QString::fromLatin1(c.word));
        EXPECT_EQ(f.fontWeight() == QFont::Bold, c.bold);
        EXPECT_EQ(f.fontItalic(), c.italic);
        EXPECT_EQ(f.fontUnderline(), c.underline);
        if (c.colour.isValid())
            EXPECT_EQ(f.foreground().color(), c.colour);
        else
            EXPECT_EQ(f.foreground().style(), Qt::NoBrush);
    }
    EXPECT_TRUE(formatOf(doc, QStringLiteral("struck")).fontStrikeOut());
    // \fs counts half-points, so \fs36 gives an 18-point font.
    EXPECT_DOUBLE_EQ(formatOf(doc, QStringLiteral("large")).fontPointSize(), 18.0);
}

TEST(RtfReaderTest, ParagraphsLinesTabsAndAlignment)
{
    // The \pard inside the group centres only that group's paragraph; the \pard after it goes back
    // to the default.
    const QByteArray rtf =
        kHeader + "First\\par\n{\\pard\\qc Centred\\par}\\pard Left\\line broken\\tab end\\par\r\nLast}";
    QTextDocument doc;
    RtfReader::read(rtf, &doc);
    EXPECT_EQ(doc.blockCount(), 4);
    EXPECT_EQ(doc.findBlockByNumber(0).text(), QStringLiteral("First"));
    EXPECT_EQ(doc.findBlockByNumber(1).text(), QStringLiteral("Centred"));
    EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // \line becomes U+2028 and \tab a tab, both inside the same block, so they do not add blocks
    // to the count of four.
    EXPECT_EQ(doc.findBlockByNumber(2).text(), QStringLiteral("Left\u2028broken\tend"));
    EXPECT_NE(doc.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc.findBlockByNumber(3).text(), QStringLiteral("Last"));
}

TEST(RtfReaderTest, EscapesAndSpecialCharacters)
{
    struct Case {
        QByteArray body;
        QString text;
    } cases[] = {
        {"caf\\'e9 \\'80 5", QStringLiteral("café € 5")}, // Windows-1252
        {"braces \\{x\\} back\\\\slash", QStringLiteral("braces {x} back\\slash")},
        {"a\\~b c\\-d e\\_f", QStringLiteral("a\u00a0b cd e\u2011f")},
        {"\\u8364?\\u-3913?x \\uc2\\u916xyz", QStringLiteral("€\uf0b7x Δz")}, // \uN and its replacement chars
        {"\\ldblquote q\\rdblquote  \\bullet  \\emdash", QStringLiteral("\u201cq\u201d \u2022 \u2014")},
        {"{\\*\\generator Writer;}{\\info{\\title T}}visible{\\*\\unknown hidden}", QStringLiteral("visible")},
        {"\\unknownword12 kept", QStringLiteral("kept")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        QTextDocument doc;
        // The closing brace ends the group left open by the header.
        RtfReader::read(kHeader + c.body + "}", &doc);
        // toRawText is used because toPlainText would turn the no-break space and other special
        // spaces into plain ones.
        EXPECT_EQ(doc.toRawText(), c.text);
    }
}

TEST(RtfReaderTest, CodePageOfTheFile)
{
    QTextDocument doc;
    // 0x82 is "é" in code page 850, a low quotation mark in Windows-1252.
    RtfReader::read("{\\rtf1\\ansi\\ansicpg850 caf\\'82}", &doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("café"));
}

TEST(RtfReaderTest, BrokenInputNeverShowsMarkup)
{
    // Unclosed groups, extra closing braces, cut-off escapes and bad hex digits must all give text
    // without backslashes or braces.
    for (const QByteArray& rtf :
         {QByteArray("{\\rtf1 open {\\b group"), QByteArray("{\\rtf1 x}}} y"), QByteArray("{\\rtf1 \\'"),
          QByteArray("{\\rtf1 \\'zz ok}"), QByteArray("{\\rtf1 \\")}) {
        SCOPED_TRACE(rtf.toStdString());
        const QString text = RtfReader::plainText(rtf);
        EXPECT_FALSE(text.contains(QLatin1Char('\\')));
        EXPECT_FALSE(text.contains(QLatin1Char('{')));
    }
    // Leading white space before the opening brace is still taken as RTF.
    EXPECT_TRUE(RtfReader::isRtf("  {\\rtf1 x}"));
    EXPECT_FALSE(RtfReader::isRtf("plain text"));
}

class HelpPaneTest : public ::testing::Test {
protected:
    // The tests need a prepared program folder; if it cannot be set up, the reason is printed and
    // the test stops.
    void SetUp() override { ASSERT_TRUE(folder.ok()) << folder.error().toStdString(); }
    ProgramFolder folder;
};

TEST_F(HelpPaneTest, EveryInstalledTopicLoadsAsFormattedText)
{
    // Every topic number from 1 to kCount must load a real topic, read as formatted text rather
    // than shown as raw markup.
    for (int topic = 1; topic <= HelpTopics::kCount; ++topic) {
        SCOPED_TRACE(topic);
        HelpPane pane;
        loadHelpTopic(folder.paths(), topic, &pane);
        const QString text = pane.toPlainText();
        EXPECT_NE(text, noHelpTopicText());
        EXPECT_FALSE(text.contains(QStringLiteral("\\rtf"))) << text.left(80).toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("\\par")));
        EXPECT_FALSE(text.contains(QLatin1Char('{')));
    }
    // The general details topic starts with its bold heading.
    HelpPane pane;
    loadHelpTopic(folder.paths(), 5, &pane);
    EXPECT_TRUE(pane.toPlainText().startsWith(QStringLiteral("General Details")));
    EXPECT_EQ(formatOf(*pane.document(), QStringLiteral("General Details")).fontWeight(), QFont::Bold);
    EXPECT_EQ(pane.palette().color(QPalette::Base), QColor(255, 255, 204)); // $00CCFFFF
    // The help pane cannot be edited by the user.
    EXPECT_TRUE(pane.isReadOnly());
}

TEST_F(HelpPaneTest, NoTopicMissingFileAndDeletedFile)
{
    HelpPane pane;
    // Topic numbers 0, 14 and -1 all give the no-topic text and not an error.
    for (int topic : {0, 14, -1}) {
        loadHelpTopic(folder.paths(), topic, &pane);
        EXPECT_EQ(pane.toPlainText(), noHelpTopicText()) << topic;
    }
    loadHelpTopic(folder.paths(), 3, &pane);
    EXPECT_NE(pane.toPlainText(), noHelpTopicText());
    // A topic file deleted while the program runs: the next load says there is none.
    ASSERT_TRUE(QFile::remove(folder.native(QStringLiteral("Help Files\\taxregionsetup.rtf"))));
    loadHelpTopic(folder.paths(), 3, &pane);
    EXPECT_EQ(pane.toPlainText(), QStringLiteral("No Help Topic Available"));
}

TEST_F(HelpPaneTest, TopicFileNamesAreFoundWithoutRegardToCase)
{
    const QString lower = folder.native(QStringLiteral("Help Files\\hlpMainCats.rtf"));
    // The file is renamed to capitals, and the load below still has to find it.
    ASSERT_TRUE(QFile::rename(lower, QFileInfo(lower).path() + QStringLiteral("/HLPMAINCATS.RTF")));
    HelpPane pane;
    loadHelpTopic(folder.paths(), 10, &pane);
    EXPECT_NE(pane.toPlainText(), noHelpTopicText());
}
