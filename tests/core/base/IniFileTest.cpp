// Windows INI files: the reading rules of the Windows profile calls and in-place updates.
#include "core/base/IniFile.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using zt::IniFile;
using zt::test::readFile;
using zt::test::TempFolder;
using zt::test::writeFile;

namespace {

// Builds an IniFile from bytes in memory through setContent, without a path, so reads need no file
// on disk.
IniFile parsed(const QByteArray& bytes)
{
    IniFile ini;
    ini.setContent(bytes);
    return ini;
}

// Turns a QString into std::string so EXPECT_EQ and failure messages can print the text.
std::string str(const QString& s)
{
    return s.toStdString();
}

// One line "K=<value>" in section [S], read back with readString.
struct StringCase {
    const char* line;
    const char* expected;
};

// Each case reads K with the default "default", which never comes back since every line defines K.
// Blanks around the name and value go first. Then one quote pair is removed only if the same quote
// character opens and closes what is left. So a mixed pair or a lone quote stays as written, and
// "a" and "b" in quotes loses only its outer pair.
TEST(IniFile, ValueLosesBlanksAndOnePairOfMatchingQuotes)
{
    const StringCase cases[] = {
        {"K=plain", "plain"},
        {"K=  padded \t ", "padded"},
        {"  K  =  x", "x"},
        {"\tK\t=\ty", "y"},
        {"K=", ""},
        {"K=   ", ""},
        {"K=a = b", "a = b"},
        {"K==x", "=x"},
        {"K=\"quoted\"", "quoted"},
        {"K='single'", "single"},
        {"K=\"  inner blanks kept  \"", "  inner blanks kept  "},
        {"K=  \"blanks outside the quotes\"  ", "blanks outside the quotes"},
        {"K=\"\"", ""},
        {"K=''", ""},
        {"K=\"mixed'", "\"mixed'"},
        {"K=\"only left", "\"only left"},
        {"K=only right\"", "only right\""},
        {"K=\"", "\""},
        {"K=\"\"twice\"\"", "\"twice\""},
        {"K=\"a\" and \"b\"", "a\" and \"b"},
        {"K=; not a comment", "; not a comment"},
        {"K=caf\xe9 \x80", "caf\u00e9 \u20ac"},
    };
    for (const StringCase& c : cases) {
        // Each line is parsed as its own file with CR LF ends. A ';' after '=' is part of the
        // value, not a comment, and the bytes E9 and 80 read as Windows-1252 é and €.
        const IniFile ini = parsed(QByteArray("[S]\r\n") + c.line + "\r\n");
        EXPECT_EQ(str(ini.readString(u"S", u"K", QStringLiteral("default"))), c.expected) << c.line;
    }
}

TEST(IniFile, NamesMatchWithoutRegardToCaseAndFirstOneWins)
{
    // [SETTINGS] repeats [Settings] in another case, so its key Other is never read, and
    // calcmeth=3 repeats CalcMeth, so the first value 2 wins. sections() and keys() list each name
    // once with the spelling first seen, and "[ Spaced ]" loses its blanks.
    const IniFile ini = parsed("[Settings]\nCalcMeth=2\ncalcmeth=3\n[SETTINGS]\nOther=1\n[ Spaced ]\nk=v\n");
    EXPECT_EQ(ini.readString(u"settings", u"CALCMETH"), "2");
    EXPECT_EQ(ini.readString(u"SeTtInGs", u"calcMeth"), "2");
    // Only the first section of a name is read, as the Windows call does.
    EXPECT_EQ(ini.readString(u"Settings", u"Other", QStringLiteral("none")), "none");
    EXPECT_EQ(ini.readString(u"spaced", u"K"), "v");
    EXPECT_EQ(ini.sections(), (QStringList{"Settings", "Spaced"}));
    EXPECT_EQ(ini.keys(u"SETTINGS"), (QStringList{"CalcMeth"}));
    EXPECT_TRUE(ini.hasKey(u"settings", u"calcmeth"));
    EXPECT_FALSE(ini.hasKey(u"settings", u"Other"));
}

TEST(IniFile, WhatIsNotAKeyReadsAsMissing)
{
    // A key line before any header belongs to no section, not to a section named "". A commented
    // line, a line without '=' and a line with nothing before '=' define no key.
    const IniFile ini = parsed("Before=header\r\n"
                               "[S]\r\n"
                               "; K=commented\r\n"
                               "NoEquals\r\n"
                               "=no name\r\n"
                               "[Broken\r\n"
                               "Real=1\r\n");
    EXPECT_FALSE(ini.hasSection(u""));
    EXPECT_EQ(ini.readString(u"S", u"Before", QStringLiteral("d")), "d");
    EXPECT_EQ(ini.readString(u"S", u"; K", QStringLiteral("d")), "d");
    EXPECT_EQ(ini.readString(u"S", u"K", QStringLiteral("d")), "d");
    EXPECT_EQ(ini.readString(u"S", u"NoEquals", QStringLiteral("d")), "d");
    EXPECT_EQ(ini.readString(u"S", u"", QStringLiteral("d")), "d");
    // A "[" line without "]" is no header: the key after it still belongs to [S].
    EXPECT_EQ(ini.readString(u"S", u"Real"), "1");
    EXPECT_EQ(ini.keys(u"S"), (QStringList{"Real"}));
    EXPECT_FALSE(ini.hasSection(u"Broken"));
}

TEST(IniFile, MissingSectionKeyOrFileGivesTheDefault)
{
    TempFolder dir;
    IniFile ini;
    // Loading a path that does not exist succeeds with no sections and does not create the file,
    // so every read gives its default.
    ASSERT_TRUE(ini.load(dir.file("absent.ini"))) << str(ini.errorString());
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(ini.readString(u"S", u"K", QStringLiteral("d")), "d");
    EXPECT_EQ(ini.readInteger(u"S", u"K", 42), 42);
    EXPECT_TRUE(ini.readFlag(u"S", u"K", true));
    EXPECT_FALSE(ini.readFlag(u"S", u"K", false));
    EXPECT_TRUE(ini.keys(u"S").isEmpty());
    EXPECT_FALSE(QFile::exists(dir.file("absent.ini")));

    const IniFile other = parsed("[S]\nK=1\n");
    EXPECT_EQ(other.readString(u"T", u"K", QStringLiteral("d")), "d");
    EXPECT_EQ(other.readString(u"S", u"L", QStringLiteral("d")), "d");
    // An empty value is a value, not a missing key: the old list names end at the first empty one too.
    EXPECT_EQ(parsed("[S]\nK=\n").readString(u"S", u"K", QStringLiteral("d")), "");
}

TEST(IniFile, AFolderOrUnreadableFileIsAnError)
{
    TempFolder dir;
    IniFile ini;
    // Loading a folder fails, and the message holds the folder path with the platform's
    // separators.
    EXPECT_FALSE(ini.load(dir.path()));
    EXPECT_NE(ini.errorString().indexOf(QDir::toNativeSeparators(dir.path())), -1) << str(ini.errorString());
}

TEST(IniFile, IntegersReadLikeTheWindowsCall)
{
    struct Case {
        // nullptr leaves K out of the section; every other value is written as "K=<value>".
        const char* value; // nullptr: no key
        int expected;
    };
    const int def = -77;
    // Reading takes an optional sign and then digits up to the first other character, so "12abc"
    // is 12, "3.9" is 3 and "1 000" is 1. A blank after the sign or no digit at all gives the
    // default. Quotes are removed first, and 0x, 0b and 0o switch to base 16, 2 and 8, so "0b101"
    // is 5. A prefix with no digit after it reads as 0, and "007" is decimal 7. Values wrap at 32
    // bits: 4294967295 is 2^32 − 1 and reads as −1.
    const Case cases[] = {
        {nullptr, def},
        {"", def},
        {"   ", def},
        {"12", 12},
        {"  12  ", 12},
        {"-5", -5},
        {"+5", 5},
        {"12abc", 12},
        {"3.9", 3},
        {"1 000", 1},
        {"abc", def},
        {"-", def},
        {"+x", def},
        {"- 5", def},
        {"\"7\"", 7},
        {"'-8'", -8},
        {"0x1F", 31},
        {"0X1f", 31},
        {"0b101", 5},
        {"0o17", 15},
        {"0x", 0},
        {"0xg", 0},
        {"007", 7},
        {"-2147483643", -2147483643},
        {"2147483647", 2147483647},
        {"4294967295", -1}, // 32-bit wrap-around
        {"16777215", 16777215},
    };
    for (const Case& c : cases) {
        QByteArray text = "[S]\n";
        if (c.value)
            text += QByteArray("K=") + c.value + "\n";
        EXPECT_EQ(parsed(text).readInteger(u"S", u"K", def), c.expected) << (c.value ? c.value : "(missing)");
    }
}

TEST(IniFile, FlagIsAnIntegerOtherThanZero)
{
    // Flags follow the integer rules: any non-zero integer, -1 included, is true. "yes", "true"
    // and an empty value have no digits and give the default, while "0abc" reads as 0 and so as
    // false.
    const IniFile ini = parsed("[S]\nOne=1\nZero=0\nTwo=2\nMinus=-1\nText=yes\nTrue=true\nEmpty=\nZeroJunk=0abc\n");
    EXPECT_TRUE(ini.readFlag(u"S", u"One", false));
    EXPECT_FALSE(ini.readFlag(u"S", u"Zero", true));
    EXPECT_TRUE(ini.readFlag(u"S", u"Two", false));
    EXPECT_TRUE(ini.readFlag(u"S", u"Minus", false));
    // No digits: the default, whichever it is.
    EXPECT_FALSE(ini.readFlag(u"S", u"Text", false));
    EXPECT_TRUE(ini.readFlag(u"S", u"Text", true));
    EXPECT_FALSE(ini.readFlag(u"S", u"True", false));
    EXPECT_TRUE(ini.readFlag(u"S", u"Empty", true));
    EXPECT_FALSE(ini.readFlag(u"S", u"ZeroJunk", true));
}

TEST(IniFile, ValuesAreCutAt2047CharactersWhenRead)
{
    // Exact is 2047 'a' and comes back whole; Longer is 2047 'b' plus "TAIL" and loses the tail
    // when read.
    const QByteArray exact(2047, 'a');
    const QByteArray longer = QByteArray(2047, 'b') + "TAIL";
    const IniFile ini = parsed("[S]\nExact=" + exact + "\nLonger=" + longer + "\nQuoted=\"" + exact +
                               "\"\nQuotedLonger=\"" + longer + "\"\nNumber=" + QByteArray(2046, '0') + "12\n");
    EXPECT_EQ(ini.readString(u"S", u"Exact"), QString::fromLatin1(exact));
    EXPECT_EQ(ini.readString(u"S", u"Longer"), QString(2047, QLatin1Char('b')));
    // The quotes go before the cut: the whole 2047 characters between them are kept.
    EXPECT_EQ(ini.readString(u"S", u"Quoted"), QString::fromLatin1(exact));
    EXPECT_EQ(ini.readString(u"S", u"QuotedLonger"), QString(2047, QLatin1Char('b')));
    // An integer is read from the cut text: 2046 zeros and "1".
    EXPECT_EQ(ini.readInteger(u"S", u"Number", -1), 1);

    // Writing keeps the whole value.
    TempFolder dir;
    IniFile w;
    // setPath names the target file without loading it; save() writes the new section and key as
    // CR LF lines holding all 2051 characters of the value.
    w.setPath(dir.file("long.ini"));
    ASSERT_TRUE(w.writeString(u"S", u"K", QString::fromLatin1(longer)));
    ASSERT_TRUE(w.save()) << str(w.errorString());
    EXPECT_EQ(readFile(dir.file("long.ini")), "[S]\r\nK=" + longer + "\r\n");
}

TEST(IniFile, LineEndsCrLfLfAndNoFinalLineEnd)
{
    // The four texts hold the same two sections: all CR LF, all LF, mixed with no final line end,
    // and a stray CR before the last CR LF. Each must read K=1 under [A] and K=2 under [B].
    for (const QByteArray& text : {QByteArray("[A]\r\nK=1\r\n[B]\r\nK=2\r\n"), QByteArray("[A]\nK=1\n[B]\nK=2\n"),
                                   QByteArray("[A]\r\nK=1\n[B]\nK=2"), QByteArray("[A]\r\nK=1\r\n[B]\r\nK=2\r\r\n")}) {
        const IniFile ini = parsed(text);
        EXPECT_EQ(ini.readString(u"A", u"K"), "1") << text.toStdString();
        EXPECT_EQ(ini.readString(u"B", u"K"), "2") << text.toStdString();
    }
}

TEST(IniFile, SaveKeepsEverythingItDoesNotChange)
{
    TempFolder dir;
    const QString path = dir.file("Default.If2");
    writeFile(path, "; written by hand\n"
                    "\n"
                    "[File Info]\n"
                    "V=v1.9\n"
                    "\n"
                    "[Shop]\n"
                    "  PTitle = Old title  \n"
                    "; keep this comment\n"
                    "Unknown=stays\n"
                    "odd line without equals\n"
                    "Quoted=\"q\"\n"
                    "\n"
                    "\n"
                    "[Vendor Extra]\n"
                    "X=caf\xe9\n"
                    "[Empty]\n");
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    // Names given in another case find the existing section and key; the replaced line takes the
    // file's spelling "PTitle" and drops its padding.
    ASSERT_TRUE(ini.writeString(u"shop", u"ptitle", QStringLiteral("New title")));
    // Keys new to [Shop] go after its last line with content, ahead of the two blank lines that
    // end it; in [Empty], the last section, Off follows its header directly.
    ASSERT_TRUE(ini.writeString(u"Shop", u"Html1", QStringLiteral("top.htm")));
    ASSERT_TRUE(ini.writeInteger(u"SHOP", u"LogoPos", -2147483643));
    ASSERT_TRUE(ini.writeFlag(u"Shop", u"ReqPW", true));
    ASSERT_TRUE(ini.writeFlag(u"Empty", u"Off", false));
    // A section not in the file is added at the end after one blank line; the value's blanks are
    // written as given but read back trimmed.
    ASSERT_TRUE(ini.writeString(u"New Section", u"L0", QStringLiteral("  line with blanks  ")));
    ASSERT_TRUE(ini.save()) << str(ini.errorString());

    // Every line not written to is kept byte for byte apart from its line end, which save() turns
    // to CR LF; the é in [Vendor Extra] stays the single byte E9.
    EXPECT_EQ(readFile(path), "; written by hand\r\n"
                              "\r\n"
                              "[File Info]\r\n"
                              "V=v1.9\r\n"
                              "\r\n"
                              "[Shop]\r\n"
                              "PTitle=New title\r\n"
                              "; keep this comment\r\n"
                              "Unknown=stays\r\n"
                              "odd line without equals\r\n"
                              "Quoted=\"q\"\r\n"
                              "Html1=top.htm\r\n"
                              "LogoPos=-2147483643\r\n"
                              "ReqPW=1\r\n"
                              "\r\n"
                              "\r\n"
                              "[Vendor Extra]\r\n"
                              "X=caf\xe9\r\n"
                              "[Empty]\r\n"
                              "Off=0\r\n"
                              "\r\n"
                              "[New Section]\r\n"
                              "L0=  line with blanks  \r\n");

    // Reloading from disk checks that the written values read back: the negative integer, the flag
    // stored as 1, and the section order as first seen.
    IniFile again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.readString(u"Shop", u"PTitle"), "New title");
    EXPECT_EQ(again.readInteger(u"Shop", u"LogoPos", 0), -2147483643);
    EXPECT_TRUE(again.readFlag(u"Shop", u"ReqPW", false));
    EXPECT_EQ(again.readString(u"New Section", u"L0"), "line with blanks");
    EXPECT_EQ(again.readString(u"Vendor Extra", u"X"), QString::fromUtf8("caf\u00e9"));
    EXPECT_EQ(again.sections(), (QStringList{"File Info", "Shop", "Vendor Extra", "Empty", "New Section"}));
}

TEST(IniFile, UnchangedFileIsWrittenBackWithCrLfOnly)
{
    // Bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) survive untouched lines.
    const QByteArray original = "[S]\nA=\x81\x8d\x8f\x90\x9d\xff\n;c\n\n[T]\nB=2";
    // content() gives the text save() would write: LF becomes CR LF and the last line gets a line
    // end, while empty content stays empty with none added.
    EXPECT_EQ(parsed(original).content(), "[S]\r\nA=\x81\x8d\x8f\x90\x9d\xff\r\n;c\r\n\r\n[T]\r\nB=2\r\n");
    EXPECT_EQ(parsed("").content(), "");
}

TEST(IniFile, EraseSectionRemovesItsLinesAndEveryCopy)
{
    // [shop about] is a second copy of [Shop About] in another case; the blank line between them
    // lies inside the first copy and goes with it.
    IniFile ini = parsed("[Keep]\nA=1\n[Shop About]\nL0=one\nL1=two\nL2=three\nAboutTxt=5\n\n[shop about]\nL3=x\n"
                         "[Tail]\nB=2\n");
    // Erasing removes every section of that name in any case, with all its lines up to the next
    // header, so L1 and L3 are gone. The later write makes a new section at the end after a blank
    // line, and erasing an absent section changes nothing.
    ini.eraseSection(u"SHOP ABOUT");
    EXPECT_FALSE(ini.hasSection(u"Shop About"));
    ASSERT_TRUE(ini.writeString(u"Shop About", u"L0", QStringLiteral("only")));
    EXPECT_EQ(ini.readString(u"Shop About", u"L1", QStringLiteral("gone")), "gone");
    EXPECT_EQ(ini.readString(u"Shop About", u"L3", QStringLiteral("gone")), "gone");
    EXPECT_EQ(ini.content(), "[Keep]\r\nA=1\r\n[Tail]\r\nB=2\r\n\r\n[Shop About]\r\nL0=only\r\n");
    ini.eraseSection(u"Not There");
    EXPECT_EQ(ini.sections(), (QStringList{"Keep", "Tail", "Shop About"}));
}

TEST(IniFile, NewFileFromScratch)
{
    TempFolder dir;
    IniFile ini;
    // Loading a path with no file starts empty. Later keys for [File Info] join that section even
    // after [Shop] was added, an empty QString writes "Extra=", and € is stored as the
    // Windows-1252 byte 0x80.
    ASSERT_TRUE(ini.load(dir.file("new.If2")));
    ASSERT_TRUE(ini.writeString(u"File Info", u"V", QStringLiteral("v2.0")));
    ASSERT_TRUE(ini.writeString(u"Shop", u"PTitle", QStringLiteral("\u20ac Shop")));
    ASSERT_TRUE(ini.writeString(u"File Info", u"Extra", QString()));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readFile(dir.file("new.If2")), "[File Info]\r\nV=v2.0\r\nExtra=\r\n\r\n[Shop]\r\nPTitle=\x80 Shop\r\n");
}

TEST(IniFile, RefusesWhatCannotBeStoredAndChangesNothing)
{
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
        const char* expectedInMessage;
    };
    // Every case must fail. The values hold characters outside Windows-1252 or a line break. The
    // key names are empty, contain '=', or start with a blank, ';' or '['. The section names are
    // empty, contain ']' or hold a line break.
    const Case cases[] = {
        {u"S", u"K", u"Greek \u03a9", "U+03A9"},
        {u"S", u"K", u"emoji \U0001F600", "cannot be stored"},
        {u"S\u0100", u"K", u"v", "U+0100"},
        {u"S", u"K\u0101", u"v", "U+0101"},
        {u"S", u"K", u"two\r\nlines", "line break"},
        {u"S", u"K", u"lf\nonly", "line break"},
        {u"S", u"K=", u"v", "key name"},
        {u"S", u"", u"v", "key name"},
        {u"S", u" K", u"v", "key name"},
        {u"S", u";K", u"v", "key name"},
        {u"S", u"[K", u"v", "key name"},
        {u"S]", u"K", u"v", "section name"},
        {u"", u"K", u"v", "section name"},
        {u"S\n", u"K", u"v", "section name"},
    };
    TempFolder dir;
    const QString path = dir.file("x.If2");
    const QByteArray before = "[S]\r\nK=old\r\n";
    writeFile(path, before);
    for (const Case& c : cases) {
        // A fresh IniFile loads the same file for each case. After the refused write, the error
        // must name the character or rule and the file, and the content and old value must be
        // exactly as loaded.
        IniFile ini;
        ASSERT_TRUE(ini.load(path));
        EXPECT_FALSE(ini.writeString(QStringView(c.section), QStringView(c.key), QStringView(c.value)));
        EXPECT_NE(ini.errorString().indexOf(QLatin1String(c.expectedInMessage)), -1) << str(ini.errorString());
        EXPECT_NE(ini.errorString().indexOf(QStringLiteral("x.If2")), -1) << str(ini.errorString());
        EXPECT_EQ(ini.content(), before) << str(ini.errorString());
        EXPECT_EQ(ini.readString(u"S", u"K"), "old");
    }
}

TEST(IniFile, SaveFailsWithTheFileNamed)
{
    TempFolder dir;
    IniFile ini;
    // Loading succeeds although the folder is missing; save then fails, names the file and does
    // not create the folder.
    ASSERT_TRUE(ini.load(dir.file("no such folder/a.If2")));
    ASSERT_TRUE(ini.writeString(u"S", u"K", QStringLiteral("v")));
    EXPECT_FALSE(ini.save());
    EXPECT_NE(ini.errorString().indexOf(QStringLiteral("a.If2")), -1) << str(ini.errorString());
    EXPECT_FALSE(QFile::exists(dir.file("no such folder")));

    // A folder where the file should be stays a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.If2"));
    // With setPath pointing at a name taken by a folder, save fails, the folder stays, and no file
    // appears in the test folder.
    ini.setPath(dir.file("taken.If2"));
    EXPECT_FALSE(ini.save());
    EXPECT_NE(ini.errorString().indexOf(QStringLiteral("taken.If2")), -1) << str(ini.errorString());
    EXPECT_TRUE(QFileInfo(dir.file("taken.If2")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());

    // Without a path, save() has nowhere to write and fails.
    IniFile unnamed;
    EXPECT_FALSE(unnamed.save());
}

} // namespace
