/*
 * Keeps one Value per entry of ShopSettingKeys::entries(), at the same position, so an entry index
 * from the catalogue also indexes m_values. Each typed getter and setter resolves its key through
 * entryFor, which also checks the entry's kind, and then reads or writes that slot. save writes
 * every entry by its kind into the information file as IniFile loads it, then saves the file. load
 * first reads into a copy that starts from the current values and swaps it in at the end. The
 * entries it skips (Version and CheckoutInsert roles) therefore keep whatever they held before.
 */
#include "core/settings/ShopSettings.h"

#include "core/base/IniFile.h"
#include "core/settings/ShopSettingKeys.h"

#include <QFileInfo>

#include <limits>

namespace zt {

namespace {

// Returns the catalogue definition at an entry position; the position must be valid, as one from
// ShopSettingKeys::find or entryFor is.
const SettingDef& def(int entry)
{
    return ShopSettingKeys::entries()[size_t(entry)];
}

// Removes leading and trailing blanks and control characters, as the program always has for its texts.
QString trimBlanks(const QString& text)
{
    // Every code unit at or below the space (0x20) counts as blank, tabs and line ends included:
    // "\t Shop \r\n" gives "Shop".
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    // When nothing is trimmed, the same string is returned rather than a copy.
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

// An integer value of an information file: an optional sign and decimal digits within 32 bits, or a hexadecimal
// value after "$" or "0x" (taken as the 32-bit pattern, so "$80000005" is a system colour). Anything else, trailing
// characters included, is not an integer.
bool parseInteger(const QString& text, qint32* value)
{
    QStringView s(text);
    bool negative = false;
    // A sign comes before any "$" or "0x", so "-$10" is hexadecimal and negated.
    if (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-'))) {
        negative = s.front() == QLatin1Char('-');
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith(QLatin1Char('$'))) {
        base = 16;
        s = s.mid(1);
    } else if (!negative && text.size() > 2 && s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        s = s.mid(2);
    }
    if (s.isEmpty())
        return false;
    quint64 magnitude = 0;
    for (QChar c : s) {
        const int digit = c.isDigit() ? c.digitValue()
                          : base == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')
                              ? c.toLower().unicode() - 'a' + 10
                              : -1;
        // Digits outside ASCII are rejected, since QChar::isDigit and digitValue also accept other
        // scripts' digits.
        if (digit < 0 || digit >= base || c.unicode() > 127)
            return false;
        magnitude = magnitude * quint64(base) + quint64(digit);
        // Checked after each digit, so the magnitude never exceeds 32 bits by more than one step
        // and the 64-bit sum cannot overflow.
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    if (base == 16) {
        // Hexadecimal keeps the bit pattern: "$80000005" becomes the negative qint32 with those
        // bits. A minus negates it modulo 2^32, so "-$10" gives -16.
        const qint32 pattern = qint32(quint32(magnitude));
        *value = negative ? qint32(0u - quint32(pattern)) : pattern;
        return true;
    }
    // Decimal allows up to 2147483647, or 2147483648 with a minus, which the 64-bit negation turns
    // into the qint32 minimum.
    if (magnitude > quint64(std::numeric_limits<qint32>::max()) + (negative ? 1 : 0))
        return false;
    *value = negative ? qint32(-qint64(magnitude)) : qint32(magnitude);
    return true;
}

// Any text parseInteger rejects, an empty one included, yields defaultValue.
qint32 readInteger(const IniFile& ini, const SettingDef& d, qint32 defaultValue)
{
    const QString text = ini.readString(d.section, d.key);
    qint32 value = 0;
    return parseInteger(text, &value) ? value : defaultValue;
}

// An Index outside its list selects nothing, except where a value beyond the list counts as the last item.
qint64 indexInList(const SettingDef& d, qint32 value)
{
    // With 3 items, 5 gives 2 when clampToLastItem is set and -1 otherwise. A negative value
    // always gives -1, and so does an empty list.
    const qint32 count = qint32(d.indexItems.size());
    if (value >= count && d.clampToLastItem)
        return count - 1;
    return value >= 0 && value < count ? value : -1;
}

// Line keys run from the prefix plus 0 upwards; save and load both build them here, so they stay
// in step.
QString lineKey(int line)
{
    return QLatin1String(ShopSettingKeys::kLineKeyPrefix) + QString::number(line);
}

// Lets callers pass a null error pointer; always returns false, so it can end a failing return.
bool failWith(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

// Lines settings start as empty lists, since the catalogue gives them no default.
ShopSettings::ShopSettings()
{
    const auto& entries = ShopSettingKeys::entries();
    m_values.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        m_values[i].text = entries[i].defaultText;
        m_values[i].number = entries[i].defaultNumber;
    }
}

// Gives -1 for an unknown key or one of another kind; the assertion stops debug builds there.
int ShopSettings::entryFor(QStringView key, ShopSide side, SettingKind kind) const
{
    const int entry = ShopSettingKeys::find(key, side);
    const bool known = entry >= 0 && def(entry).kind == kind;
    Q_ASSERT_X(known, "ShopSettings", "unknown or ambiguous setting, or a setting of another kind");
    return known ? entry : -1;
}

QString ShopSettings::text(QStringView key, ShopSide side) const
{
    const int e = entryFor(key, side, SettingKind::Text);
    // Trimmed on reading, so a value stored with blanks by setText reads back without them.
    return e < 0 ? QString() : trimBlanks(m_values[size_t(e)].text);
}

quint32 ShopSettings::colour(QStringView key, ShopSide side) const
{
    const int e = entryFor(key, side, SettingKind::Colour);
    return e < 0 ? 0 : quint32(m_values[size_t(e)].number);
}

// The lowest byte becomes the first pair: 0x00332211 gives "#112233". The top byte is ignored.
QString ShopSettings::htmlColour(QStringView key, ShopSide side) const
{
    const quint32 c = colour(key, side);
    static const char digits[] = "0123456789ABCDEF";
    QString html(7, QLatin1Char('#'));
    for (int i = 0; i < 3; ++i) {
        const unsigned byte = (c >> (8 * i)) & 0xff;
        html[1 + 2 * i] = QLatin1Char(digits[byte >> 4]);
        html[2 + 2 * i] = QLatin1Char(digits[byte & 0xf]);
    }
    return html;
}

int ShopSettings::index(QStringView key, ShopSide side) const
{
    const int e = entryFor(key, side, SettingKind::Index);
    // Load stores -1 for a value outside the list, so callers can get -1 as well as list
    // positions.
    return e < 0 ? 0 : int(m_values[size_t(e)].number);
}

bool ShopSettings::flag(QStringView key, ShopSide side) const
{
    const int e = entryFor(key, side, SettingKind::Flag);
    return e >= 0 && m_values[size_t(e)].number != 0;
}

QStringList ShopSettings::lines(QStringView section, ShopSide side) const
{
    const int e = entryFor(section, side, SettingKind::Lines);
    return e < 0 ? QStringList() : m_values[size_t(e)].lines;
}

QStringList ShopSettings::displayOrder() const
{
    QStringList order;
    // The list follows displayOrderEntries, one trimmed text per entry.
    for (int e : ShopSettingKeys::displayOrderEntries())
        order.append(trimBlanks(m_values[size_t(e)].text));
    return order;
}

void ShopSettings::setText(QStringView key, const QString& value, ShopSide side)
{
    const int e = entryFor(key, side, SettingKind::Text);
    if (e >= 0)
        m_values[size_t(e)].text = value;
}

void ShopSettings::setColour(QStringView key, quint32 value, ShopSide side)
{
    const int e = entryFor(key, side, SettingKind::Colour);
    if (e >= 0)
        m_values[size_t(e)].number = value;
}

void ShopSettings::setIndex(QStringView key, int value, ShopSide side)
{
    const int e = entryFor(key, side, SettingKind::Index);
    if (e >= 0)
        m_values[size_t(e)].number = value;
}

void ShopSettings::setFlag(QStringView key, bool value, ShopSide side)
{
    const int e = entryFor(key, side, SettingKind::Flag);
    if (e >= 0)
        m_values[size_t(e)].number = value ? 1 : 0;
}

void ShopSettings::setLines(QStringView section, const QStringList& lines, ShopSide side)
{
    const int e = entryFor(section, side, SettingKind::Lines);
    if (e >= 0)
        m_values[size_t(e)].lines = lines;
}

void ShopSettings::setDisplayOrder(const QStringList& order)
{
    const std::vector<int> entries = ShopSettingKeys::displayOrderEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        m_values[size_t(entries[i])].text = i < size_t(order.size()) ? order.at(qsizetype(i)) : QString();
}

bool ShopSettings::save(const QString& path, QString* error) const
{
    IniFile ini;
    // The existing file is loaded first, so whatever the catalogue does not write stays in it.
    if (!ini.load(path))
        return failWith(error, ini.errorString());
    const auto& entries = ShopSettingKeys::entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const SettingDef& d = entries[i];
        const Value& v = m_values[i];
        bool written = true;
        switch (d.kind) {
        case SettingKind::Text:
            written = ini.writeString(d.section, d.key,
                                      d.role == SettingDef::Role::Version ? d.defaultText : trimBlanks(v.text));
            break;
        // Written as the signed 32-bit form of the pattern, which parseInteger reads back to the
        // same bits.
        case SettingKind::Colour: written = ini.writeInteger(d.section, d.key, qint32(quint32(v.number))); break;
        case SettingKind::Index: written = ini.writeInteger(d.section, d.key, qint32(v.number)); break;
        case SettingKind::Flag: written = ini.writeFlag(d.section, d.key, v.number != 0); break;
        case SettingKind::Lines:
            // Erasing first removes the lines of a longer earlier text.
            ini.eraseSection(d.section);
            // Stops at the first failed write. The check after the switch then returns before the
            // file is saved.
            for (int line = 0; written && line < v.lines.size(); ++line)
                written = ini.writeString(d.section, lineKey(line), v.lines.at(line));
            break;
        }
        if (!written)
            return failWith(error, ini.errorString());
    }
    if (!ini.save())
        return failWith(error, ini.errorString());
    return true;
}

bool ShopSettings::load(const QString& path, QString* error, bool* heldSettings)
{
    // Checked before IniFile, so a missing file gets its own message.
    if (!QFileInfo(path).isFile())
        return failWith(error, QStringLiteral("The information file \"%1\" does not exist.").arg(path));
    IniFile ini;
    if (!ini.load(path))
        return failWith(error, ini.errorString());

    const QString marker = QLatin1String(ShopSettingKeys::kMissingLineMarker);
    std::vector<Value> values = m_values;
    bool held = false;
    const auto& entries = ShopSettingKeys::entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const SettingDef& d = entries[i];
        Value& v = values[i];
        if (d.role == SettingDef::Role::Version || d.role == SettingDef::Role::CheckoutInsert)
            continue;
        // Only sections of entries that are read count, so a file holding just version sections
        // reports held as false.
        held = held || ini.hasSection(d.section);
        switch (d.kind) {
        case SettingKind::Text: v.text = ini.readString(d.section, d.key, d.defaultText); break;
        case SettingKind::Colour: v.number = quint32(readInteger(ini, d, qint32(quint32(d.defaultNumber)))); break;
        case SettingKind::Index: v.number = indexInList(d, readInteger(ini, d, qint32(d.defaultNumber))); break;
        // Any nonzero integer reads as set.
        case SettingKind::Flag: v.number = readInteger(ini, d, qint32(d.defaultNumber)) != 0 ? 1 : 0; break;
        case SettingKind::Lines:
            v.lines.clear();
            // Lines are read from 0 until one is missing, shown by the marker coming back as
            // default. A gap ends the list, and so does a line whose text equals the marker.
            for (int line = 0;; ++line) {
                const QString text = ini.readString(d.section, lineKey(line), marker);
                if (text == marker)
                    break;
                v.lines.append(text);
            }
            break;
        }
    }
    // Reached only after every entry is read, so m_values changes all at once.
    m_values = std::move(values);
    if (heldSettings)
        *heldSettings = held;
    return true;
}

QString ShopSettings::noSettingsText(const QString& path)
{
    return QStringLiteral("The information file \"%1\" is empty or holds no shop settings: nothing was generated.")
        .arg(path);
}

} // namespace zt
