#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstring>

// Page text assembled directly as Windows-1252 bytes: the hot path of the price pages, where every product row is
// built from a few pieces fixed per page and the product's own texts and numbers.
namespace zt::pagebytes {

// A growing byte buffer with appends that compile to a copy: the row being assembled.
class Bytes {
public:
    Bytes() = default;
    Bytes(const Bytes&) = delete; // m_begin points into m_data
    Bytes& operator=(const Bytes&) = delete;
    void clear() { m_size = 0; }
    const char* data() const { return m_data.constData(); }
    qsizetype size() const { return m_size; }
    void append(const char* bytes, qsizetype count)
    {
        if (m_size + count > m_capacity)
            grow(count);
        char* to = m_begin + m_size;
        // Most pieces are a few dozen bytes at most: copied with moves of fixed size (two that may overlap) rather
        // than a call.
        if (count > 32 && count <= 64) {
            std::memcpy(to, bytes, 32);
            std::memcpy(to + count - 32, bytes + count - 32, 32);
        } else if (count > 16 && count <= 32) {
            std::memcpy(to, bytes, 16);
            std::memcpy(to + count - 16, bytes + count - 16, 16);
        } else if (count >= 8 && count <= 16) {
            std::memcpy(to, bytes, 8);
            std::memcpy(to + count - 8, bytes + count - 8, 8);
        } else if (count >= 4 && count < 8) {
            std::memcpy(to, bytes, 4);
            std::memcpy(to + count - 4, bytes + count - 4, 4);
        } else if (count < 4) {
            if (count > 0)
                to[0] = bytes[0];
            if (count > 1)
                to[1] = bytes[1];
            if (count > 2)
                to[2] = bytes[2];
        } else {
            std::memcpy(to, bytes, size_t(count));
        }
        m_size += count;
    }
    void append(const char* text) { append(text, qsizetype(std::strlen(text))); }
    Bytes& operator+=(char c)
    {
        if (m_size == m_capacity)
            grow(1);
        m_begin[m_size++] = c;
        return *this;
    }
    template <std::size_t N> Bytes& operator+=(const char (&literal)[N])
    {
        append(literal, qsizetype(N - 1));
        return *this;
    }
    Bytes& operator+=(const QByteArray& bytes)
    {
        append(bytes.constData(), bytes.size());
        return *this;
    }
    Bytes& operator+=(QByteArrayView bytes)
    {
        append(bytes.data(), bytes.size());
        return *this;
    }
    QByteArray toByteArray() const { return QByteArray(data(), m_size); }

    // Takes over bytes (leaving it empty): appends go after what it holds, into the room it already has.
    void adopt(QByteArray& bytes)
    {
        m_data.swap(bytes);
        m_size = m_data.size();
        m_data.resize(std::max(m_data.capacity(), m_size + 256)); // uninitialised room, no copy
        m_begin = m_data.data();
        m_capacity = m_data.size();
    }
    // Gives the bytes back, the first keep of them (at most what was appended).
    void release(QByteArray& bytes, qsizetype keep)
    {
        m_data.resize(std::min(keep, m_size));
        m_data.swap(bytes);
        m_data = QByteArray();
        m_begin = nullptr;
        m_capacity = m_size = 0;
    }

private:
    void grow(qsizetype count)
    {
        m_data.resize(std::max<qsizetype>(2 * m_data.size(), m_size + count + 256));
        m_begin = m_data.data();
        m_capacity = m_data.size();
    }

    QByteArray m_data;
    char* m_begin = nullptr; // m_data's bytes, m_capacity of them
    qsizetype m_capacity = 0;
    qsizetype m_size = 0;
};

// How a text is made safe on its way into the page.
enum class Escape {
    None,        // as it stands
    Shopper,     // "&", "<", ">", the double quote as entities, the apostrophe as "&#39;"
    Script,      // backslash and apostrophe escaped for a single-quoted script string; "&", "<", ">", the double
                 // quote as entities for the surrounding attribute
    ScriptPlain, // apostrophe, double quote, "&", "<" and ">" left out, the backslash doubled
};

// Appends text in Windows-1252, escaped; a character Windows-1252 has no code for is written as its numeric
// character reference ("&#8377;"). Always true (bad is not set).
bool append(Bytes& out, QStringView text, Escape escape, QChar* bad);
bool append(QByteArray& out, QStringView text, Escape escape, QChar* bad);

// The text escaped as characters, for text that is written later (and may hold characters Windows-1252 lacks).
QString escaped(QStringView text, Escape escape);

// Decimal digits of a whole number.
void appendInteger(Bytes& out, qint64 value);
// A number rounded to the nearest whole number, halves to the even neighbour, in plain digits.
void appendWholeNumber(Bytes& out, double value);

// The digits of |value| rounded to 8 significant digits and then to `decimals` places, halves away from zero at
// both steps, as decimal text ("1234567.90" for 1234567.891 and 2 places; "0.00" for 0). Writes into buf, which
// must hold at least FixedDigitsSize characters, and returns the length. Decimals beyond MaxDecimals count as
// MaxDecimals.
constexpr int MaxDecimals = 30;
constexpr int FixedDigitsSize = 340 + MaxDecimals;
int fixedDigits(double value, int decimals, char* buf);
// True when the digits are all zeros (a price that rounds to nothing takes no minus sign).
bool isZeroDigits(const char* digits, int size);

} // namespace zt::pagebytes
