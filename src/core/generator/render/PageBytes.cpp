#include "core/generator/render/PageBytes.h"

#include "core/base/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zt::pagebytes {
namespace {

// The escape of an ASCII character, or nullptr when it stands as it is. `drop` marks characters left out.
const char* escapeOf(char16_t c, Escape escape, bool* drop)
{
    *drop = false;
    switch (escape) {
    case Escape::None: return nullptr;
    case Escape::Shopper:
        switch (c) {
        case '\'': return "&#39;";
        case '"': return "&quot;";
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        default: return nullptr;
        }
    case Escape::Script:
        switch (c) {
        case '\\': return "\\\\";
        case '\'': return "\\'";
        case '"': return "&quot;";
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        default: return nullptr;
        }
    case Escape::ScriptPlain:
        switch (c) {
        case '\\': return "\\\\";
        case '\'':
        case '"':
        case '&':
        case '<':
        case '>': *drop = true; return nullptr;
        default: return nullptr;
        }
    }
    return nullptr;
}

// Nine significant digits of a (> 0) and its decimal exponent; the ninth is exact enough to round to eight.
int nineDigits(double a, char* digits)
{
    char sci[64];
    auto r = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 8); // "d.dddddddde+XX"
    if (sci[9] == '5') {
        // Rounded to nine digits a 5 may stand for anything from 4.5 to 5.5: look further.
        r = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 40);
    }
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci + 2, 8);
    const char* e = static_cast<const char*>(std::memchr(sci, 'e', static_cast<size_t>(r.ptr - sci)));
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
    return exponent;
}

// The common case of a price, exactly and without printing the binary value in decimal: 0.01 <= a < 10^7 and
// at most four decimals. a = m * 2^k with a 53-bit m; a * 10^D rounded to a whole number, where D leaves eight
// significant digits, is (m * 10^D) / 2^-k rounded, halves up; all of it fits 128-bit integers.
// Returns the length written, or 0 when the value is not such a case.
__extension__ typedef unsigned __int128 Wide; // GCC and Clang

int fixedDigitsOfAPrice(double a, int decimals, char* buf)
{
    if (!(a >= 0.01 && a < 1e7) || decimals > 4)
        return 0;
    int exponent = 0;
    const double fraction = std::frexp(a, &exponent); // a = fraction * 2^exponent, fraction in [0.5, 1)
    const auto m = static_cast<Wide>(static_cast<quint64>(std::ldexp(fraction, 53))); // below 2^53: exact
    const int shift = 53 - exponent; // a = m / 2^shift; shift > 0 below 2^53
    static constexpr double kTens[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
    int wholeDigits = 0; // digits before the point, 0 below 1
    while (wholeDigits < 7 && a >= kTens[wholeDigits])
        ++wholeDigits;
    const int places = wholeDigits > 0 ? 8 - wholeDigits : (a >= 0.1 ? 8 : 9); // decimals of 8 significant digits
    Wide tenPower = 1;
    for (int i = 0; i < places; ++i)
        tenPower *= 10;
    const Wide scaled = m * tenPower;
    Wide q = scaled >> shift;
    if (((scaled >> (shift - 1)) & 1) != 0) // the first bit below the point: a half or more
        ++q;
    // Then the decimals, halves up on the eight digits.
    quint64 value;
    if (places > decimals) {
        quint64 drop = 1;
        for (int i = decimals; i < places; ++i)
            drop *= 10;
        value = static_cast<quint64>((q + drop / 2) / drop);
    } else {
        value = static_cast<quint64>(q);
        for (int i = places; i < decimals; ++i)
            value *= 10;
    }
    quint64 unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    char* p = buf;
    p = std::to_chars(p, p + 24, value / unit).ptr;
    if (decimals > 0) {
        *p++ = '.';
        quint64 rest = value % unit;
        for (int i = decimals - 1; i >= 0; --i) {
            p[i] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        p += decimals;
    }
    return static_cast<int>(p - buf);
}

} // namespace

bool append(Bytes& out, QStringView text, Escape escape, QChar* /*bad*/)
{
    QByteArray high;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar qc = text[k];
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            bool drop = false;
            if (const char* escaped = escapeOf(c, escape, &drop))
                out.append(escaped);
            else if (!drop)
                out += static_cast<char>(c);
            continue;
        }
        high.clear();
        if (CodePage::windows1252().encode(QStringView(&qc, 1), high)) {
            out += high;
            continue;
        }
        // A character Windows-1252 lacks: its numeric character reference, which every context these bytes go
        // into (HTML text, attribute values, script in attributes) reads back as the character.
        char32_t code = c;
        if (qc.isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(qc, text[++k]);
        out.append("&#");
        appendInteger(out, code);
        out += ';';
    }
    return true;
}

bool append(QByteArray& out, QStringView text, Escape escape, QChar* bad)
{
    Bytes bytes;
    const bool ok = append(bytes, text, escape, bad);
    out.append(bytes.data(), bytes.size());
    return ok;
}

QString escaped(QStringView text, Escape escape)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        bool drop = false;
        if (c.unicode() >= 0x80)
            out += c;
        else if (const char* escapedChar = escapeOf(c.unicode(), escape, &drop))
            out += QLatin1String(escapedChar);
        else if (!drop)
            out += c;
    }
    return out;
}

void appendInteger(Bytes& out, qint64 value)
{
    char buf[64]; // 20 digits and a sign at most; room for the append's fixed-size moves to be seen to fit
    const auto r = std::to_chars(buf, buf + 24, value);
    out.append(buf, r.ptr - buf);
}

void appendWholeNumber(Bytes& out, double value)
{
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double rounded = std::nearbyint(value);
    if (std::fabs(rounded) > 9.0e18) {
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 0);
        out.append(buf, r.ptr - buf);
        return;
    }
    appendInteger(out, static_cast<qint64>(rounded));
}

int fixedDigits(double value, int decimals, char* buf)
{
    char* p = buf;
    decimals = std::clamp(decimals, 0, MaxDecimals);
    if (!std::isfinite(value) || value == 0.0) {
        *p++ = '0';
        if (decimals > 0) {
            *p++ = '.';
            std::memset(p, '0', static_cast<size_t>(decimals));
            p += decimals;
        }
        return static_cast<int>(p - buf);
    }
    if (const int length = fixedDigitsOfAPrice(std::fabs(value), decimals, buf))
        return length;
    // Eight significant digits first.
    char nine[9];
    int exponent = nineDigits(std::fabs(value), nine);
    char digits[700];
    std::memcpy(digits, nine, 8);
    if (nine[8] >= '5') {
        int i = 7;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }
    int size = 8;
    int point = exponent + 1; // digits before the point
    if (point < 0) {
        std::memmove(digits - point, digits, static_cast<size_t>(size));
        std::memset(digits, '0', static_cast<size_t>(-point));
        size -= point;
        point = 0;
    }
    // Then the decimals.
    const int keep = point + decimals;
    if (size < keep) {
        std::memset(digits + size, '0', static_cast<size_t>(keep - size));
        size = keep;
    }
    const bool up = size > keep && digits[keep] >= '5';
    size = keep;
    if (up) {
        int i = keep - 1;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            std::memmove(digits + 1, digits, static_cast<size_t>(size));
            digits[0] = '1';
            ++size;
            ++point;
        }
    }
    if (point == 0) {
        *p++ = '0';
    } else {
        std::memcpy(p, digits, static_cast<size_t>(point));
        p += point;
    }
    if (decimals > 0) {
        *p++ = '.';
        std::memcpy(p, digits + point, static_cast<size_t>(size - point));
        p += size - point;
    }
    return static_cast<int>(p - buf);
}

bool isZeroDigits(const char* digits, int size)
{
    for (int i = 0; i < size; ++i) {
        if (digits[i] >= '1' && digits[i] <= '9')
            return false;
    }
    return true;
}

} // namespace zt::pagebytes
