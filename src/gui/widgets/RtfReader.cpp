/*
 * Reads a subset of RTF into a QTextDocument in one forward pass. Parser keeps a stack of
 * GroupState, one per open brace, each starting as a copy of its parent. Control words change the
 * top state or the current block format, while plain bytes are decoded through the file's code
 * page into a text buffer. The buffer is inserted with the top state's character format at each
 * brace, format change, paragraph and at the end of data, so every run of text keeps the
 * formatting that was in force when it was collected.
 */
#include "gui/widgets/RtfReader.h"

#include "core/base/CodePage.h"

#include <QColor>
#include <QList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace zt {
namespace {

// Groups whose content is never text.
bool isSkippedDestination(const QByteArray& word)
{
    // A listed control word turns its whole group into a skipped destination, such as the font
    // table or a picture's data, whose bytes would otherwise appear as text.
    static const char* const skipped[] = {
        "fonttbl",           "stylesheet", "info",     "pict",       "header",    "footer",
        "headerl",           "headerr",    "headerf",  "footerl",    "footerr",   "footerf",
        "footnote",          "fldinst",    "object",   "xe",         "tc",        "listtable",
        "listoverridetable", "revtbl",     "rsidtbl",  "generator",  "themedata", "colorschememapping",
        "latentstyles",      "datastore",  "xmlnstbl", "mmathPr",    "pgdsctbl",  "filetbl",
        "private",           "bkmkstart",  "bkmkend",  "nonshppict", "objdata",   "template",
        "userprops",
    };
    for (const char* s : skipped) {
        if (word == s)
            return true;
    }
    return false;
}

// Text adds to the document, Skip discards, and ColorTable collects colour entries instead of
// text.
enum class Destination { Text, Skip, ColorTable };

// Holds the formatting and destination in force inside one brace group. A closing brace restores
// the parent's state by popping the stack.
struct GroupState {
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int foreground = 0; // index into the colour table, 0 = automatic
    int background = 0;
    int halfPoints = 0; // 0 = the document's default size
    int unicodeSkip = 1;
    int pendingSkip = 0; // characters still to drop after a \uN
};

class Parser {
public:
    // The document is cleared and the cursor rebuilt on it. The edit block opened here is closed
    // at the end of run, so the whole load is one undo step.
    Parser(const QByteArray& data, QTextDocument* document) : m_data(data), m_cursor(document)
    {
        document->clear();
        m_cursor = QTextCursor(document);
        m_cursor.beginEditBlock();
    }

    void run()
    {
        // The root state is never popped, so state() always has a group to return, even after
        // stray closing braces.
        m_groups.push_back(GroupState{});
        const qsizetype size = m_data.size();
        while (m_pos < size) {
            const char c = m_data.at(m_pos);
            if (c == '{') {
                ++m_pos;
                flush();
                m_groups.push_back(m_groups.back());
                m_groups.back().pendingSkip = 0;
                continue;
            }
            if (c == '}') {
                ++m_pos;
                flush();
                if (m_groups.size() > 1)
                    m_groups.pop_back();
                continue;
            }
            if (c == '\\') {
                controlWord();
                continue;
            }
            ++m_pos;
            // Raw line breaks in RTF are only layout. Paragraphs come from \par and from escaped
            // line ends.
            if (c == '\r' || c == '\n')
                continue;
            if (state().destination == Destination::ColorTable) {
                // Each ';' ends one entry of the colour table. Any other bytes there are ignored.
                if (c == ';')
                    endColor();
                continue;
            }
            addByte(c);
        }
        flush();
        // The last paragraph has no \par after it, so it gets the block format here.
        m_cursor.setBlockFormat(m_block);
        m_cursor.endEditBlock();
    }

private:
    GroupState& state() { return m_groups.back(); }

    void controlWord()
    {
        ++m_pos; // the backslash
        if (m_pos >= m_data.size())
            return;
        const char c = m_data.at(m_pos);
        if (!isLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        // Control words are cut at 32 letters, and any letters after that are read as text.
        while (m_pos < m_data.size() && isLetter(m_data.at(m_pos)) && m_pos - start < 32)
            ++m_pos;
        const QByteArray word = m_data.mid(start, m_pos - start);
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (m_pos < m_data.size() && m_data.at(m_pos) == '-') {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_data.size() && m_data.at(m_pos) >= '0' && m_data.at(m_pos) <= '9') {
            hasParam = true;
            // Digits past this cap are consumed but not added, which keeps the value within int
            // range.
            if (param < 100000000)
                param = param * 10 + (m_data.at(m_pos) - '0');
            ++m_pos;
        }
        if (negative)
            param = -param;
        // A single space after a control word is its delimiter, not text.
        if (m_pos < m_data.size() && m_data.at(m_pos) == ' ')
            ++m_pos;
        apply(word, hasParam, static_cast<int>(param));
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    void controlSymbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}': addChar(QChar::fromLatin1(c)); break;
        case '~': addChar(QChar(0x00A0)); break;
        case '_': addChar(QChar(0x2011)); break;
        case '-': break; // optional hyphen
        // \* marks the group as an optional destination, and the whole group is dropped.
        case '*': state().destination = Destination::Skip; break;
        case '\'': {
            // A \' escape needs two hex digits. When the data ends before them, parsing stops.
            if (m_pos + 2 > m_data.size()) {
                m_pos = m_data.size();
                return;
            }
            bool ok = false;
            const int value = m_data.mid(m_pos, 2).toInt(&ok, 16);
            m_pos += 2;
            if (ok)
                addByte(static_cast<char>(value));
            break;
        }
        case '\r':
        case '\n': paragraph(); break;
        case '\t': addChar(QChar::fromLatin1('\t')); break;
        default: break;
        }
    }

    void apply(const QByteArray& word, bool hasParam, int param)
    {
        GroupState& s = state();
        // A toggle with no parameter or a nonzero one switches on: \b starts bold and \b0 ends it.
        const bool on = !hasParam || param != 0;
        if (word == "colortbl") {
            s.destination = Destination::ColorTable;
            // A new colour table replaces any earlier one.
            m_colors.clear();
            m_pendingColor = {};
            m_colorHasValue = false;
            return;
        }
        if (isSkippedDestination(word)) {
            s.destination = Destination::Skip;
            return;
        }
        if (word == "ansicpg" && hasParam) {
            // An unknown code page number leaves the current code page in place.
            if (const CodePage* page = CodePage::byNumber(param))
                m_codePage = page;
            return;
        }
        // Inside the colour table only red, green and blue count, each clamped to 0–255. The entry
        // ends at the next ';'.
        if (s.destination == Destination::ColorTable) {
            if (word == "red")
                m_pendingColor.setRed(qBound(0, param, 255));
            else if (word == "green")
                m_pendingColor.setGreen(qBound(0, param, 255));
            else if (word == "blue")
                m_pendingColor.setBlue(qBound(0, param, 255));
            else
                return;
            m_colorHasValue = true;
            return;
        }
        if (s.destination == Destination::Skip)
            return;

        if (word == "par" || word == "sect" || word == "page") {
            paragraph();
        } else if (word == "line") {
            addChar(QChar(QChar::LineSeparator));
        } else if (word == "tab") {
            addChar(QChar::fromLatin1('\t'));
        } else if (word == "b") {
            setFormat([&] { s.bold = on; });
        } else if (word == "i") {
            setFormat([&] { s.italic = on; });
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "ulth" ||
                   word == "uldash" || word == "ulwave") {
            setFormat([&] { s.underline = on; });
        } else if (word == "ulnone") {
            setFormat([&] { s.underline = false; });
        } else if (word == "strike") {
            setFormat([&] { s.strike = on; });
        } else if (word == "cf") {
            setFormat([&] { s.foreground = hasParam ? param : 0; });
        } else if (word == "cb" || word == "highlight" || word == "chcbpat") {
            setFormat([&] { s.background = hasParam ? param : 0; });
        } else if (word == "fs") {
            setFormat([&] { s.halfPoints = hasParam && param > 0 ? param : 0; });
        } else if (word == "plain") {
            setFormat([&] {
                s.bold = s.italic = s.underline = s.strike = false;
                s.foreground = s.background = s.halfPoints = 0;
            });
        } else if (word == "pard") {
            // \pard resets the paragraph formatting. The block format is not part of GroupState,
            // so braces do not restore it.
            m_block = QTextBlockFormat();
        } else if (word == "ql") {
            m_block.setAlignment(Qt::AlignLeft);
        } else if (word == "qr") {
            m_block.setAlignment(Qt::AlignRight);
        } else if (word == "qc") {
            m_block.setAlignment(Qt::AlignHCenter);
        } else if (word == "qj") {
            m_block.setAlignment(Qt::AlignJustify);
        } else if (word == "li" && hasParam) {
            // Example: \li720 is 720 twips, half an inch, which gives a 48-pixel margin.
            m_block.setLeftMargin(qMax(0, param) / 15.0); // twips to pixels at 96 dpi
        } else if (word == "uc" && hasParam) {
            s.unicodeSkip = qMax(0, param);
        } else if (word == "u" && hasParam) {
            const int unit = param < 0 ? param + 65536 : param;
            s.pendingSkip = 0;
            addChar(QChar(static_cast<char16_t>(unit)));
            s.pendingSkip = s.unicodeSkip;
        } else if (word == "emdash") {
            addChar(QChar(0x2014));
        } else if (word == "endash") {
            addChar(QChar(0x2013));
        } else if (word == "bullet") {
            addChar(QChar(0x2022));
        } else if (word == "lquote") {
            addChar(QChar(0x2018));
        } else if (word == "rquote") {
            addChar(QChar(0x2019));
        } else if (word == "ldblquote") {
            addChar(QChar(0x201C));
        } else if (word == "rdblquote") {
            addChar(QChar(0x201D));
        } else if (word == "emspace" || word == "enspace") {
            addChar(QChar::fromLatin1(' '));
        }
    }

    // Text gathered so far is inserted before the state changes, so it keeps the formatting it was
    // collected under.
    template <typename Change> void setFormat(Change change)
    {
        flush();
        change();
    }

    void endColor()
    {
        // An entry without red, green or blue becomes an invalid colour, which charFormat treats
        // as automatic.
        m_colors.append(m_colorHasValue ? m_pendingColor : QColor());
        m_pendingColor = QColor(0, 0, 0);
        m_colorHasValue = false;
    }

    // A character of the text in the file's code page.
    void addByte(char c)
    {
        if (state().destination != Destination::Text)
            return;
        if (consumeSkip())
            return;
        m_text += m_codePage->decode(&c, 1);
    }

    void addChar(QChar c)
    {
        if (state().destination != Destination::Text)
            return;
        if (consumeSkip())
            return;
        m_text += c;
    }

    // Drops the replacement characters that follow a \uN.
    bool consumeSkip()
    {
        GroupState& s = state();
        if (s.pendingSkip > 0) {
            --s.pendingSkip;
            return true;
        }
        return false;
    }

    QTextCharFormat charFormat()
    {
        const GroupState& s = state();
        QTextCharFormat format;
        format.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(s.italic);
        format.setFontUnderline(s.underline);
        format.setFontStrikeOut(s.strike);
        // Index 0, indexes past the table and entries without a value all leave the colour
        // automatic.
        if (s.foreground > 0 && s.foreground < m_colors.size() && m_colors.at(s.foreground).isValid())
            format.setForeground(m_colors.at(s.foreground));
        if (s.background > 0 && s.background < m_colors.size() && m_colors.at(s.background).isValid())
            format.setBackground(m_colors.at(s.background));
        // RTF sizes are in half-points, so \fs24 gives 12 points.
        if (s.halfPoints > 0)
            format.setFontPointSize(s.halfPoints / 2.0);
        return format;
    }

    void flush()
    {
        if (m_text.isEmpty())
            return;
        m_cursor.insertText(m_text, charFormat());
        m_text.clear();
    }

    void paragraph()
    {
        if (state().destination != Destination::Text)
            return;
        flush();
        // The paragraph being ended takes the current block format before the new block starts
        // with it.
        m_cursor.setBlockFormat(m_block);
        m_cursor.insertBlock(m_block, charFormat());
    }

    const QByteArray& m_data;
    QTextCursor m_cursor;
    qsizetype m_pos = 0;
    std::vector<GroupState> m_groups;
    QString m_text;
    QTextBlockFormat m_block;
    QList<QColor> m_colors;
    QColor m_pendingColor = QColor(0, 0, 0);
    bool m_colorHasValue = false;
    const CodePage* m_codePage = &CodePage::windows1252();
};

} // namespace

bool RtfReader::isRtf(const QByteArray& data)
{
    // Whitespace is allowed before the "{\rtf" header.
    return data.trimmed().startsWith("{\\rtf");
}

void RtfReader::read(const QByteArray& data, QTextDocument* document)
{
    Parser parser(data, document);
    parser.run();
}

QString RtfReader::plainText(const QByteArray& data)
{
    // A temporary document receives the formatting, which is dropped when only the text is
    // returned.
    QTextDocument document;
    read(data, &document);
    return document.toPlainText();
}

} // namespace zt
