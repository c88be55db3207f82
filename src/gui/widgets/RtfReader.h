#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace zt {

// A reader for the small part of RTF that the help topics use: groups, bold, italic,
// underline, strike-through, font sizes, the colour table with foreground and background
// colours, paragraphs with their alignment, line breaks, tabs, \'hh escapes in the code
// page the file names (\ansicpg, Windows-1252 by default), \uN characters and the usual
// special characters. Font tables, style sheets, pictures, document information and every
// "\*" destination are skipped; unknown control words are ignored. Markup never reaches
// the text.
class RtfReader {
public:
    // True when the bytes begin like an RTF file ("{\rtf", leading blanks allowed).
    static bool isRtf(const QByteArray& data);

    // Replaces the document's content with the formatted text of the RTF data.
    static void read(const QByteArray& data, QTextDocument* document);

    // The plain text of the RTF data (paragraphs separated by '\n'); for tests and searches.
    static QString plainText(const QByteArray& data);
};

} // namespace zt
