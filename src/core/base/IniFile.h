#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace zt {

// A Windows INI file ("[Section]" headers, "Key=Value" lines) read and written
// the way the Windows profile calls do, for the information files and the
// configuration files of the older version.
//
// Reading:
// - Section and key names match without regard to case; the first section of a
//   name is the one read and written, and the first key of a name within it.
// - A line's leading blanks are ignored; a line starting with ';' is a comment;
//   a line without '=' holds no key. Keys before the first header are ignored.
// - A value is the text after the first '=' without surrounding blanks; a value
//   wholly enclosed in one pair of matching quotes (' or ") loses them.
// - A value read is cut to its first kMaxValueLength (2047) characters, as the
//   Windows call with its 2048-character buffer does. Writing has no limit.
// - readInteger() reads like GetPrivateProfileInt: an optional sign, then the
//   leading digits (decimal, or hexadecimal/octal/binary after "0x"/"0o"/"0b");
//   what follows them is ignored; the default when the value is empty or starts
//   with no digit. Arithmetic wraps at 32 bits, as there.
// - A flag is an integer other than 0.
//
// Writing updates the file in place: sections, keys, comments, blank lines and
// lines this class does not understand stay where they are, byte for byte. A new
// key goes after the last non-blank line of its section, a new section at the
// end of the file. The file is Windows-1252 text; lines are read with CR LF or LF
// endings and written with CR LF. save() replaces the file only when it is
// completely written.
//
// Errors: a call that fails returns false, changes nothing and leaves a message
// naming the file in errorString().
class IniFile {
public:
    static constexpr int kMaxValueLength = 2047;

    IniFile() = default;

    // Reads the file at path and remembers the path for save(). A missing file
    // reads as an empty one and is not an error; a file that exists but cannot be
    // read is.
    bool load(const QString& path);
    // Replaces the content with these bytes, as load() would read them from a file.
    void setContent(const QByteArray& bytes);
    // The bytes save() writes.
    QByteArray content() const;

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    // Writes the content to path() (creating the file; the folder must exist).
    bool save();
    const QString& errorString() const { return m_error; }

    bool hasSection(QStringView section) const;
    bool hasKey(QStringView section, QStringView key) const;
    // Section names in file order (each name once, spelt as first found).
    QStringList sections() const;
    // Key names of the section in file order; empty when there is no such section.
    QStringList keys(QStringView section) const;

    QString readString(QStringView section, QStringView key, const QString& defaultValue = {}) const;
    int readInteger(QStringView section, QStringView key, int defaultValue) const;
    bool readFlag(QStringView section, QStringView key, bool defaultValue) const;

    // Sets a key, creating the section and key as needed. The value is written as
    // given (blanks and quotes included). Refuses a value with a line break, a
    // character Windows-1252 cannot hold, and names that could not be read back.
    bool writeString(QStringView section, QStringView key, QStringView value);
    bool writeInteger(QStringView section, QStringView key, int value);
    // Writes "1" or "0".
    bool writeFlag(QStringView section, QStringView key, bool value);
    // Removes every section of this name with all its lines.
    void eraseSection(QStringView section);

private:
    struct Line {
        QByteArray raw; // without line end, as read or as last written
        QString key;    // empty when the line holds no key
        QString value;  // after '=', without surrounding blanks, quotes kept
    };
    struct Section {
        bool header = false; // false only for the lines before the first header
        QString name;
        QByteArray headerRaw;
        std::vector<Line> lines;
    };

    const Section* findSection(QStringView name) const;
    Section* findSection(QStringView name);
    const Line* findKey(QStringView section, QStringView key) const;
    bool fail(const QString& message) const;
    QString displayPath() const;

    QString m_path;
    std::vector<Section> m_sections{Section{}};
    mutable QString m_error;
};

} // namespace zt
