#include "core/tables/DbfValues.h"

#include "core/base/NumberText.h"

#include <QtGlobal>

#include <charconv>
#include <cstring>
#include <iterator>

namespace zt::DbfValues {
namespace {

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactDigits = 15; // any 15-digit integer is exact in a double

} // namespace

bool isBlank(char c)
{
    return c == ' ' || c == '\0';
}

// Length of the text without trailing blanks; wide text fields are mostly
// padding, so eight blanks are skipped at a time.
int trimmedLength(const char* p, int n)
{
    constexpr quint64 kBlanks = 0x2020202020202020ULL;
    while (n >= 8) {
        quint64 word;
        std::memcpy(&word, p + n - 8, 8);
        if (word != kBlanks)
            break;
        n -= 8;
    }
    while (n > 0 && isBlank(p[n - 1]))
        --n;
    return n;
}

bool isAscii(const char* p, int n)
{
    quint64 any = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        any |= word;
    }
    for (; i < n; ++i)
        any |= static_cast<unsigned char>(p[i]);
    return (any & 0x8080808080808080ULL) == 0;
}

// Parses a dBASE number: blanks around, an optional sign, digits with an
// optional point (or an exponent, which F fields may carry). Ordinary values
// take an exact path without calling into the library; the result equals strtod's.
bool parseNumber(const char* p, int width, double* out)
{
    const char* end = p + width;
    while (p < end && isBlank(*p))
        ++p;
    while (end > p && isBlank(end[-1]))
        --end;
    if (p == end)
        return false;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.'))
        return false;

    quint64 mantissa = 0;
    int significant = 0;
    int fraction = 0;
    bool point = false;
    bool digits = false;
    bool simple = true;
    for (const char* q = p; q < end; ++q) {
        const char c = *q;
        if (c >= '0' && c <= '9') {
            digits = true;
            if (mantissa != 0 || c != '0')
                ++significant;
            if (significant > kMaxExactDigits) {
                simple = false;
                break;
            }
            mantissa = mantissa * 10 + quint64(c - '0');
            if (point)
                ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            simple = false;
            break;
        }
    }
    double value = 0;
    if (simple && fraction < int(std::size(kExactPowers))) {
        if (!digits)
            return false;
        // Both operands are exact, so the one division rounds correctly.
        value = double(mantissa) / kExactPowers[fraction];
    } else {
        const auto r = std::from_chars(p, end, value, std::chars_format::general);
        if (r.ec != std::errc() || r.ptr != end)
            return false;
    }
    *out = negative ? -value : value;
    return true;
}

bool formatNumber(double value, int decimals, QByteArray* out)
{
    return formatFixedNumber(value, decimals, out);
}

QByteArray formatInteger(qint64 value, int decimals)
{
    QByteArray text = QByteArray::number(value);
    if (decimals > 0)
        text.append('.').append(QByteArray(decimals, '0'));
    return text;
}

int logicalOf(char c)
{
    switch (c) {
    case 'T':
    case 't':
    case 'Y':
    case 'y': return 1;
    case 'F':
    case 'f':
    case 'N':
    case 'n': return 0;
    default: return -1;
    }
}

char logicalLetter(bool value)
{
    return value ? 'T' : 'F';
}

QDate parseDate(const char* p, int width)
{
    if (width != kDateWidth)
        return {};
    int parts[3] = {0, 0, 0};
    const int sizes[3] = {4, 2, 2};
    for (int i = 0, at = 0; i < 3; ++i) {
        for (int k = 0; k < sizes[i]; ++k, ++at) {
            const char c = p[at];
            if (c < '0' || c > '9')
                return {};
            parts[i] = parts[i] * 10 + (c - '0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

QByteArray formatDate(const QDate& date)
{
    return QByteArray::number(date.year() * 10000 + date.month() * 100 + date.day()).rightJustified(kDateWidth, '0');
}

} // namespace zt::DbfValues
