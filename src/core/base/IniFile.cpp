/*
 * Keeps an INI file as a list of sections, each holding its raw lines, so a write touches only the
 * lines it changes and content() gives back every other byte as read. setContent() splits the
 * bytes into lines and files them under their headers. The lookups find the first section and the
 * first key of a name without regard to case. writeString() checks everything before it edits the
 * list. load() and save() wrap setContent() and content() with file access and record failures in
 * m_error through fail().
 */
#include "core/base/IniFile.h"

#include "core/base/CodePage.h"
#include "core/base/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zt {
namespace {

// Blank characters for trimming; '\n' is absent because lines are already split on it.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\v') ||
           c == QLatin1Char('\f');
}

QStringView trimmed(QStringView s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(QStringView s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// Value of a digit in the base, or -1.
int digitValue(QChar c, int base)
{
    int v = -1;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        v = c.unicode() - '0';
    else if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        v = c.unicode() - 'a' + 10;
    else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        v = c.unicode() - 'A' + 10;
    // Letters run up to 35, so in base 10 a letter gives -1, and in base 16 only a-f and A-F count
    // ('g' is 16 and is rejected).
    return v < base ? v : -1;
}

} // namespace

// Const so that const code can report through it, since m_error is mutable; it returns false so
// callers can write "return fail(...)".
bool IniFile::fail(const QString& message) const
{
    m_error = message;
    return false;
}

QString IniFile::displayPath() const
{
    return m_path.isEmpty() ? QStringLiteral("the settings file") : QDir::toNativeSeparators(m_path);
}

bool IniFile::load(const QString& path)
{
    m_path = path;
    m_error.clear();
    QFile file(path);
    // A missing file clears any earlier content and succeeds, keeping the path so save() can
    // create the file.
    if (!file.exists()) {
        setContent({});
        return true;
    }
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("Cannot read %1: it is a folder").arg(displayPath()));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1: %2").arg(displayPath(), file.errorString()));
    const QByteArray bytes = file.readAll();
    // A failure during reading is caught here, before any content is replaced.
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Cannot read %1: %2").arg(displayPath(), file.errorString()));
    setContent(bytes);
    return true;
}

void IniFile::setContent(const QByteArray& bytes)
{
    const CodePage& cp = CodePage::windows1252();
    // The list always starts with one headerless section for the lines before the first header, so
    // back() exists for every line.
    m_sections.clear();
    m_sections.push_back(Section{});
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        // One CR before the LF is dropped. A last line without an LF still becomes a line, and an
        // LF at the very end gives no empty line after it.
        if (end > pos && bytes[end - 1] == '\r')
            --end;
        Line line;
        line.raw = bytes.mid(pos, end - pos);
        pos = next;

        // Decoded as Windows-1252 so the parse works on text, while raw keeps the exact bytes for
        // content().
        const QString text = cp.decode(line.raw);
        const QStringView t = trimmed(text);
        if (t.startsWith(QLatin1Char('['))) {
            // Searching from the end makes "[a]b]" name "a]b". Text after the last ']' is left out
            // of the name but kept in headerRaw. A '[' line with no ']' after it falls through as
            // a line with no key, and "[]" gives an empty name.
            const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
            if (close > 0) {
                Section s;
                s.header = true;
                s.name = trimmed(t.mid(1, close - 1)).toString();
                s.headerRaw = line.raw;
                m_sections.push_back(std::move(s));
                continue;
            }
        } else if (!t.startsWith(QLatin1Char(';'))) {
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            if (eq >= 0) {
                line.key = trimmed(t.left(eq)).toString();
                line.value = trimmed(t.mid(eq + 1)).toString();
            }
        }
        // Header lines went to headerRaw and skipped this through continue; every other line,
        // keyed or not, is kept in file order.
        m_sections.back().lines.push_back(std::move(line));
    }
}

QByteArray IniFile::content() const
{
    // Every line gets CR LF, so LF files come back with CR LF and a last line without an end gains
    // one; an empty file gives no bytes.
    QByteArray out;
    for (const Section& s : m_sections) {
        if (s.header)
            out += s.headerRaw + "\r\n";
        for (const Line& line : s.lines)
            out += line.raw + "\r\n";
    }
    return out;
}

bool IniFile::save()
{
    m_error.clear();
    if (m_path.isEmpty())
        return fail(QStringLiteral("Cannot save the settings: no file name was given"));
    QString reason;
    // A non-empty result from writeWhole is taken as failure, and reason goes into the message.
    if (!ReplacingFile::writeWhole(m_path, content(), ReplacingFile::Sync::Now, &reason).isEmpty())
        return fail(QStringLiteral("Cannot write %1: %2").arg(displayPath(), reason));
    return true;
}

const IniFile::Section* IniFile::findSection(QStringView name) const
{
    for (const Section& s : m_sections) {
        // Only sections with a header can match, so the lines before the first header are never
        // found by name; the first match wins.
        if (s.header && sameName(s.name, name))
            return &s;
    }
    return nullptr;
}

IniFile::Section* IniFile::findSection(QStringView name)
{
    // Reuses the const search and drops const from its result, since *this is non-const here.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const IniFile::Line* IniFile::findKey(QStringView section, QStringView key) const
{
    const Section* s = findSection(section);
    // An empty key matches nothing, so it cannot pick up a keyless line.
    if (!s || key.isEmpty())
        return nullptr;
    for (const Line& line : s->lines) {
        if (!line.key.isEmpty() && sameName(line.key, key))
            return &line;
    }
    return nullptr;
}

bool IniFile::hasSection(QStringView section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(QStringView section, QStringView key) const
{
    return findKey(section, key) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section& s : m_sections) {
        // A name repeated later, in any case, is listed once, spelt as it first appears.
        if (s.header && !names.contains(s.name, Qt::CaseInsensitive))
            names.append(s.name);
    }
    return names;
}

QStringList IniFile::keys(QStringView section) const
{
    QStringList names;
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.isEmpty() && !names.contains(line.key, Qt::CaseInsensitive))
                names.append(line.key);
        }
    }
    return names;
}

QString IniFile::readString(QStringView section, QStringView key, const QString& defaultValue) const
{
    const Line* line = findKey(section, key);
    if (!line)
        return defaultValue;
    QStringView v = line->value;
    // Only a matching pair at both ends is removed: "'a'" gives a, "\"a'" stays as it is, and a
    // lone quote (size 1) stays.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.left(kMaxValueLength).toString();
}

int IniFile::readInteger(QStringView section, QStringView key, int defaultValue) const
{
    const QString text = readString(section, key);
    // Example: "-0x1Fz" sets negative, picks base 16, skips "0x", reads 1 and F to 31 and stops at
    // z, giving -31.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    int base = 10;
    // A prefix needs "0" and then x, o or b; "08" stays base 10 and reads 8.
    if (i + 1 < text.size() && text[i] == QLatin1Char('0')) {
        const QChar p = text[i + 1].toLower();
        base = p == QLatin1Char('x') ? 16 : p == QLatin1Char('o') ? 8 : p == QLatin1Char('b') ? 2 : 10;
        if (base != 10) {
            // "0x" without a digit after it is the number 0 followed by junk.
            if (i + 2 < text.size() && digitValue(text[i + 2], base) >= 0)
                i += 2;
            else
                base = 10;
        }
    }
    // Empty text (which a missing key also gives) or no digit at the start, as in "abc" or "-",
    // gives the default.
    if (i >= text.size() || digitValue(text[i], base) < 0)
        return defaultValue;
    quint32 value = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i], base);
        if (d < 0)
            break;
        // Unsigned arithmetic wraps modulo 2^32, so "4294967295" gives 0xFFFFFFFF and the cast
        // yields -1; negation is done unsigned too.
        value = value * quint32(base) + quint32(d);
    }
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

bool IniFile::readFlag(QStringView section, QStringView key, bool defaultValue) const
{
    // The default goes in as 1 or 0, so an unreadable value keeps the default flag; "2" and "-1"
    // read as true.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::writeString(QStringView section, QStringView key, QStringView value)
{
    m_error.clear();
    const QString where = QStringLiteral("\"%1\" in section \"%2\" of %3").arg(key, section, displayPath());
    auto refuse = [&](const QString& why) { return fail(QStringLiteral("Cannot write %1: %2").arg(where, why)); };

    // These checks and the encoding checks all run before the list changes, so a refused write
    // leaves the content as it was. setContent trims and splits lines, so names with surrounding
    // blanks or line breaks would read back differently; a key holding '=' would be split, and one
    // starting with '[' or ';' would read as a header or a comment.
    if (section.isEmpty() || trimmed(section).size() != section.size() || hasLineBreak(section) ||
        section.contains(QLatin1Char(']')))
        return refuse(QStringLiteral("the section name cannot be stored in the file"));
    if (key.isEmpty() || trimmed(key).size() != key.size() || hasLineBreak(key) || key.contains(QLatin1Char('=')) ||
        key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';')))
        return refuse(QStringLiteral("the key name cannot be stored in the file"));
    if (hasLineBreak(value))
        return refuse(QStringLiteral("a value cannot hold a line break"));

    const CodePage& cp = CodePage::windows1252();
    for (QStringView text : {section, key, value}) {
        // A non-empty reason from checkText refuses the write with that reason.
        const QString why = cp.checkText(text);
        if (!why.isEmpty())
            return refuse(why);
    }

    Section* s = findSection(section);
    if (!s) {
        // A new section goes at the end, after a blank line unless the file already ends with one.
        // An empty file (the headerless section with no lines) gets no blank line, while a header
        // with no lines gets one after it.
        Section& last = m_sections.back();
        const bool endsBlank = last.lines.empty() ? !last.header : trimmed(cp.decode(last.lines.back().raw)).isEmpty();
        if (!endsBlank)
            last.lines.push_back(Line{});
        Section fresh;
        fresh.header = true;
        fresh.name = section.toString();
        cp.encode(QString(QLatin1Char('[')).append(section).append(QLatin1Char(']')), fresh.headerRaw);
        m_sections.push_back(std::move(fresh));
        // push_back may move the sections, so s is taken afresh from back() after it.
        s = &m_sections.back();
    }

    Line* target = nullptr;
    for (Line& line : s->lines) {
        if (!line.key.isEmpty() && sameName(line.key, key)) {
            target = &line;
            break;
        }
    }
    if (!target) {
        // After the last non-blank line, so the blank lines that part sections stay behind it.
        auto at = s->lines.end();
        // Example: with the lines "a=1", "", "" the walk stops at index 1, so the new key goes
        // between a=1 and the blank lines; a section of only blank lines gets the key at its
        // start.
        while (at != s->lines.begin() && trimmed(cp.decode((at - 1)->raw)).isEmpty())
            --at;
        Line fresh;
        fresh.key = key.toString();
        // The pointer comes from insert's result, because insert may move the other lines.
        target = &*s->lines.insert(at, std::move(fresh));
    }
    // value is stored trimmed, as a read would give it, while raw holds the value as given; an
    // existing key keeps its spelling from the file because target->key is not replaced.
    target->value = trimmed(value).toString();
    target->raw.clear();
    cp.encode(QString(target->key + QLatin1Char('=')).append(value), target->raw);
    return true;
}

bool IniFile::writeInteger(QStringView section, QStringView key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeFlag(QStringView section, QStringView key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::eraseSection(QStringView section)
{
    // Removes later duplicates as well; the headerless section has no header, so it is never
    // removed.
    std::erase_if(m_sections, [&](const Section& s) { return s.header && sameName(s.name, section); });
}

} // namespace zt
