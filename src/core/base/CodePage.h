#pragma once

#include <QByteArray>
#include <QString>

namespace zt {

// An 8-bit code page of the table files: Windows-1252 (the program's own),
// and the DOS pages 437 and 850 that older tables may carry.
class CodePage {
public:
    // The code page with this number, or nullptr when it is not supported.
    static const CodePage* byNumber(int number);
    static const CodePage& windows1252();

    int number() const { return m_number; }

    QString decode(const char* data, qsizetype size) const;
    QString decode(const QByteArray& bytes) const { return decode(bytes.constData(), bytes.size()); }

    // Appends the encoded text to out. Returns false, leaving out unchanged,
    // when a character has no byte in this code page; *bad then holds it.
    bool encode(QStringView text, QByteArray& out, QChar* bad = nullptr) const;

    // A user-facing reason why text cannot be stored, or an empty string when it can.
    QString checkText(QStringView text) const;

private:
    CodePage(int number, const char16_t* high);
    int m_number;
    const char16_t* m_high; // bytes 0x80..0xFF
};

} // namespace zt
