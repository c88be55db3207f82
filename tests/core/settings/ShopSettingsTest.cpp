// Shop settings: the key catalogue, the typed accessors and the information file (SaveInfoFile, LoadInfoFile).
#include "core/settings/ShopSettings.h"
#include "core/base/IniFile.h"
#include "core/settings/ShopSettingKeys.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

using zt::IniFile;
using zt::SettingDef;
using zt::SettingKind;
using zt::ShopSettingKeys;
using zt::ShopSettings;
using zt::ShopSide;
using zt::test::readFile;
using zt::test::TempFolder;
using zt::test::writeFile;

namespace {

// Tests for the shop settings, in three parts: the catalogue of setting definitions (sections,
// keys, kinds, sides, lookup and index item lists), the defaults and typed accessors of
// ShopSettings, and saving and loading the information file through IniFile. allValues turns a
// whole settings object into a name-to-text map, and expectSameValues compares two such maps, so
// any two settings can be compared after a save and load. setEverythingAway moves every value off
// its default, so a round trip cannot pass just because values fell back to their defaults. The
// file tests write fixture text into a TempFolder, load or save, and then check the bytes, the key
// order and the values with readFile or IniFile.
std::string str(const QString& s)
{
    return s.toStdString();
}

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns a
// value. A failed load is still recorded, and the IniFile is returned anyway, so the caller's
// later checks fail instead of stopping the test.
IniFile iniAt(const QString& path)
{
    IniFile ini;
    EXPECT_TRUE(ini.load(path)) << str(ini.errorString());
    return ini;
}

QString installedTemplate()
{
    // The template is found from the fixtures folder; cleanPath folds the two ".." steps so error
    // messages show a plain path.
    return QDir::cleanPath(QStringLiteral(ZT_FIXTURES_DIR "/../../assets/Db-d/Default.If"));
}

// Every value of the settings as text, one entry per catalogue entry, for comparing two settings.
std::map<std::string, std::string> allValues(const ShopSettings& s)
{
    // Keyed by the catalogue name, so a difference can be reported by setting name.
    std::map<std::string, std::string> values;
    for (const SettingDef& d : ShopSettingKeys::entries()) {
        const QString name = d.name();
        QString v;
        // Each kind is turned into text so that every value compares as a string. Lines are joined
        // with '|', so {"a","","c"} gives "a||c". An empty list and a list of one empty line both
        // give "", so these two cannot be told apart here.
        switch (d.kind) {
        case SettingKind::Text: v = s.text(name); break;
        case SettingKind::Colour: v = QString::number(s.colour(name)); break;
        case SettingKind::Index: v = QString::number(s.index(name)); break;
        case SettingKind::Flag: v = s.flag(name) ? q("true") : q("false"); break;
        case SettingKind::Lines: v = s.lines(name).join(QLatin1Char('|')); break;
        }
        values[str(name)] = str(v);
    }
    return values;
}

// Names every setting whose value differs, rather than printing two maps of some seven hundred values.
void expectSameValues(const std::map<std::string, std::string>& actual,
                      const std::map<std::string, std::string>& expected)
{
    // The size is checked first, and with ASSERT, so a missing or extra setting stops the check
    // before at() looks up names that may not be in actual.
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [name, value] : expected)
        EXPECT_EQ(actual.at(name), value) << name;
}

// Sets every setting to a value other than its default.
void setEverythingAway(ShopSettings& s)
{
    // Every entry of the catalogue is visited, so no kind can be left at its default.
    for (const SettingDef& d : ShopSettingKeys::entries()) {
        const QString name = d.name();
        switch (d.kind) {
        // The new text includes the key, so File Info/V becomes "changed V", which a later test
        // expects.
        case SettingKind::Text: s.setText(name, q("changed ") + d.key); break;
        // XOR with a nonzero mask always gives a value different from the default colour.
        case SettingKind::Colour: s.setColour(name, quint32(d.defaultNumber) ^ 0x123456u); break;
        // Uses 0 when the default is 1 and 1 otherwise, so a default of 2 becomes 1.
        case SettingKind::Index: s.setIndex(name, d.defaultNumber == 1 ? 0 : 1); break;
        // Inverts the flag: a default of 0 becomes true, any other default becomes false.
        case SettingKind::Flag: s.setFlag(name, d.defaultNumber == 0); break;
        // Two lines, where every Lines default in these tests is empty.
        case SettingKind::Lines: s.setLines(name, {q("one"), q("two")}); break;
        }
    }
}

// ---- the catalogue

TEST(ShopSettingKeys, NamedKeysPerSection)
{
    // The expected number of non-Lines keys in each section, in the catalogue's section order.
    const struct {
        const char* section;
        int keys;
    } cases[] = {
        {"File Info", 1},    {"Shop", 35},       {"Shop About", 1},  {"Shop Postal", 1}, {"Shop Meta", 0},
        {"Frame", 48},       {"Spec", 73},       {"Spec NAbout", 1}, {"Spec RAbout", 1}, {"COut", 62},
        {"COut NAbout", 1},  {"COut RAbout", 1}, {"COrd", 148},      {"COrd NSend", 1},  {"COrd RSend", 1},
        {"CGI", 9},          {"CRtn", 138},      {"CRtn NComp", 1},  {"CRtn RComp", 1},  {"COther", 14},
        {"CAlternative", 2}, {"Publish", 9},     {"Modern", 18},
    };
    // Lines entries are skipped because such an entry is the whole section's text, not a key. So
    // Shop About counts only its colour key (1), and Shop Meta, which has no colour key, counts 0.
    QStringList expectedSections;
    for (const auto& c : cases) {
        expectedSections.append(q(c.section));
        int keys = 0;
        for (int e : ShopSettingKeys::sectionEntries(q(c.section))) {
            if (ShopSettingKeys::entries()[size_t(e)].kind != SettingKind::Lines)
                ++keys;
        }
        EXPECT_EQ(keys, c.keys) << c.section;
    }
    // sections() must list the sections in exactly the order of the table.
    EXPECT_EQ(ShopSettingKeys::sections(), expectedSections);
}

TEST(ShopSettingKeys, NoKeyTwiceInASection)
{
    // Names are lowercased because lookup ignores case, so two names differing only in case could
    // never be told apart. The same key in two sections is allowed, because the name includes the
    // section.
    std::map<std::string, int> seen;
    for (const SettingDef& d : ShopSettingKeys::entries())
        EXPECT_EQ(++seen[str(d.name().toLower())], 1) << str(d.name());
}

TEST(ShopSettingKeys, WrittenOrderStartsWithTheVersionAndPlacesLinesAfterTheirKey)
{
    // The entries are in written order, which is the order save puts keys into the file.
    const auto& entries = ShopSettingKeys::entries();
    ASSERT_FALSE(entries.empty());
    // The version key must come first, so a saved file opens with [File Info].
    EXPECT_EQ(str(entries.front().name()), "File Info/V");
    EXPECT_EQ(str(entries.front().defaultText), "v2.0");

    // Lines section, the key written just before it, its colour key written just after it (none for Shop Meta).
    const struct {
        const char* lines;
        const char* before;
        const char* colour;
    } cases[] = {
        {"Shop About", "Shop/Html2", "Shop About/AboutTxt"},
        {"Shop Postal", "Shop/PostalTxt", "Shop Postal/PostalTxt"},
        {"Shop Meta", "Shop/MetaDesc", nullptr},
        {"Spec NAbout", "Spec/NHtml2", "Spec NAbout/NAboutTxt"},
        {"Spec RAbout", "Spec/RHtml2", "Spec RAbout/RAboutTxt"},
        {"COut NAbout", "COut/NOIHeadTxt", "COut NAbout/NOInfoTxt"},
        {"COut RAbout", "COut/ROIHeadTxt", "COut RAbout/ROInfoTxt"},
        {"COrd NSend", "COrd/NRemove", "COrd NSend/NSendMsgTxt"},
        {"COrd RSend", "COrd/RRemove", "COrd RSend/RSendMsgTxt"},
        {"CRtn NComp", "CRtn/NPDValues", "CRtn NComp/NCompMsgTxt"},
        {"CRtn RComp", "CRtn/RPDValues", "CRtn RComp/RCompMsgTxt"},
    };
    // find gives the entry's position. It must be above 0 because the entry before it is checked
    // next.
    for (const auto& c : cases) {
        const int e = ShopSettingKeys::find(q(c.lines));
        ASSERT_GT(e, 0) << c.lines;
        EXPECT_EQ(entries[size_t(e)].kind, SettingKind::Lines);
        EXPECT_EQ(str(entries[size_t(e) - 1].name()), c.before) << c.lines;
        if (c.colour) {
            EXPECT_EQ(str(entries[size_t(e) + 1].name()), c.colour) << c.lines;
            EXPECT_EQ(entries[size_t(e) + 1].kind, SettingKind::Colour);
        } else {
            // Shop Meta has no colour key, so the entry after it must already belong to another
            // section.
            EXPECT_NE(entries[size_t(e) + 1].section, entries[size_t(e)].section) << c.lines;
        }
    }

    // Within a side's block, reseller keys follow the retail ones and mirror them.
    const auto frame = ShopSettingKeys::sectionEntries(u"Frame");
    // Frame holds 24 retail keys and then 24 reseller keys. Entry i is paired with entry i+24.
    ASSERT_EQ(frame.size(), 48u);
    for (size_t i = 0; i < 24; ++i) {
        const SettingDef& n = entries[size_t(frame[i])];
        const SettingDef& r = entries[size_t(frame[i + 24])];
        // A reseller key is the retail key with its first letter replaced by R; for example
        // NPTitle pairs with RPTitle.
        EXPECT_EQ(str(q("R") + n.key.mid(1)), str(r.key));
        EXPECT_EQ(n.side, ShopSide::Retail);
        EXPECT_EQ(r.side, ShopSide::Reseller);
    }
    EXPECT_EQ(str(entries[size_t(frame[0])].key), "NPTitle");
    EXPECT_EQ(str(entries[size_t(frame[23])].key), "NView");
}

// Comment for the lookup table: names match without regard to case, and the section part is
// optional. "{S}" is replaced by the side's letter, N for retail and R for reseller. A bare key
// found in several sections, an unknown key, an empty key after "Shop/", and an empty name all
// give null. The side only matters for "{S}": "nmaxcart" with Reseller still finds Frame/NMaxCart.
TEST(ShopSettingKeys, LookupByNameWithoutRegardToCase)
{
    const struct {
        const char* name;
        ShopSide side;
        const char* found; // nullptr: unknown or ambiguous
    } cases[] = {
        {"Spec/NTitleBG", ShopSide::Retail, "Spec/NTitleBG"},
        {"spec/ntitlebg", ShopSide::Retail, "Spec/NTitleBG"},
        {"NMaxCart", ShopSide::Retail, "Frame/NMaxCart"},
        {"nmaxcart", ShopSide::Reseller, "Frame/NMaxCart"},
        {"{S}MaxCart", ShopSide::Reseller, "Frame/RMaxCart"},
        {"Spec/{S}Title", ShopSide::Reseller, "Spec/RTitle"},
        {"Shop About", ShopSide::Retail, "Shop About"},
        {"spec {s}about", ShopSide::Reseller, "Spec RAbout"},
        {"Shop Postal/PostalTxt", ShopSide::Retail, "Shop Postal/PostalTxt"},
        {"CRtn/NPDCaps", ShopSide::Retail, "CRtn/NPDCaps"},
        {"DispOrder3", ShopSide::Retail, "COther/DispOrder3"},
        {"PTitle", ShopSide::Retail, "Shop/PTitle"},
        {"NTitle", ShopSide::Retail, nullptr},    // Spec, COrd and CRtn
        {"NBGImage", ShopSide::Retail, nullptr},  // five sections
        {"PostalTxt", ShopSide::Retail, nullptr}, // Shop and Shop Postal
        {"Shop/NoSuchKey", ShopSide::Retail, nullptr},
        {"Shop/", ShopSide::Retail, nullptr},
        {"", ShopSide::Retail, nullptr},
    };
    for (const auto& c : cases) {
        const SettingDef* d = ShopSettingKeys::lookup(q(c.name), c.side);
        if (c.found) {
            ASSERT_NE(d, nullptr) << c.name;
            EXPECT_EQ(str(d->name()), c.found) << c.name;
        } else {
            EXPECT_EQ(d, nullptr) << c.name;
        }
    }
    // isAmbiguous with no side given still expands "{S}". {S}Title is ambiguous whichever letter
    // is used, and a key found in one section, like PTitle or NMaxCart, is not.
    EXPECT_TRUE(ShopSettingKeys::isAmbiguous(u"{S}Title"));
    EXPECT_FALSE(ShopSettingKeys::isAmbiguous(u"PTitle"));
    EXPECT_TRUE(ShopSettingKeys::isAmbiguous(u"{S}BGImage", ShopSide::Reseller));
    EXPECT_FALSE(ShopSettingKeys::isAmbiguous(u"NMaxCart"));
}

TEST(ShopSettingKeys, IndexItems)
{
    // indexItems gives the choices an Index setting picks from, found by full or bare name. A
    // setting's index is a position in this list.
    EXPECT_EQ(ShopSettingKeys::indexItems(u"Shop/LogoPos"), QStringList({"Top", "Left", "Right", "Bottom"}));
    EXPECT_EQ(ShopSettingKeys::indexItems(u"File"), QStringList({"index", "default", "shop"}));
    EXPECT_EQ(ShopSettingKeys::indexItems(u"CGI/ScriptName"),
              QStringList({"User Defined (CGI-FREE)", "ztvmail.pl", "ztvmail.cgi", "Formemail.pl (Telstra BigPond)",
                           "ztvfile.pl"}));
    EXPECT_EQ(ShopSettingKeys::indexItems(u"OpenMailLine"), QStringList({"-t Option Set", "-t Option NOT Set"}));
    EXPECT_EQ(
        ShopSettingKeys::indexItems(u"ShowBothCatPics"),
        QStringList({"Left of the Title", "Right of the Title", "Above the Title", "Below the Title", "Image Only"}));
    EXPECT_EQ(ShopSettingKeys::indexItems(u"CatDispType"), QStringList({"Standard", "Alternative 1"}));
    // NavFrameStyle has six items, which matters to the clamping checked in IndexOutsideItsList.
    EXPECT_EQ(ShopSettingKeys::indexItems(u"NavFrameStyle"), QStringList({"1", "2", "3", "4", "5", "6"}));
    // 20 items, running from 5 to 100 with 15 third, which fits steps of five.
    const QStringList cart = ShopSettingKeys::indexItems(u"{S}MaxCart", ShopSide::Reseller);
    ASSERT_EQ(cart.size(), 20);
    EXPECT_EQ(str(cart.front()), "5");
    EXPECT_EQ(str(cart.at(2)), "15");
    EXPECT_EQ(str(cart.back()), "100");
    // A key that is not of the Index kind has no items.
    EXPECT_TRUE(ShopSettingKeys::indexItems(u"Shop/PTitle").isEmpty());
    // maxLength comes from the definition; SHRate allows 7 characters.
    EXPECT_EQ(ShopSettingKeys::lookup(u"SHRate")->maxLength, 7);
}

// ---- defaults and accessors

TEST(ShopSettings, Defaults)
{
    // A ShopSettings built by default holds the catalogue's default for every setting.
    const ShopSettings s;
    const struct {
        const char* key;
        const char* text;
    } texts[] = {
        {"File Info/V", "v2.0"},    {"Shop/PTitle", ""},    {"RDir", "tradeacc"},   {"Frame/NHeight", "20"},
        {"RHeight", "20"},          {"NView", "View Cart"}, {"RView", "View Cart"}, {"COrd/NRemove", "Remove"},
        {"COrd/RRemove", "Remove"}, {"CRtn/NRtnPage", ""},  {"SHRate", "0.00"},     {"FileExt", "html"},
    };
    for (const auto& c : texts)
        EXPECT_EQ(str(s.text(q(c.key))), c.text) << c.key;

    const struct {
        const char* key;
        quint32 colour;
    } colours[] = {
        {"Spec/NTitleBG", 16777215},   {"Spec/NTitleTxt", 0},      {"Shop/TxtCol", 16777215},
        {"Shop/CompanyTxt", 0},        {"COut/NPDCol", 16777215},  {"CRtn/NPDCaps", 0},
        {"CRtn/RPDValues", 0},         {"COrd/NPDCapsTxt", 0},     {"Spec/RTxtColBG", 16777215},
        {"Frame/NAVLnkCol", 16777215}, {"Shop About/AboutTxt", 0}, {"COrd RSend/RSendMsgTxt", 0},
    };
    // Colour defaults are either 0 or 16777215 (0x00FFFFFF).
    for (const auto& c : colours)
        EXPECT_EQ(s.colour(q(c.key)), c.colour) << c.key;

    const struct {
        const char* key;
        int value;
    } indexes[] = {
        {"LogoPos", 1},      {"Shop/File", 2},       {"NMaxCart", 2},    {"RMaxCart", 2},      {"ScriptName", 0},
        {"OpenMailLine", 0}, {"ShowBothCatPics", 0}, {"CatDispType", 0}, {"NavFrameStyle", 0},
    };
    // Index defaults are item positions; for example Shop/File 2 is the third of "index",
    // "default", "shop".
    for (const auto& c : indexes)
        EXPECT_EQ(s.index(q(c.key)), c.value) << c.key;

    const struct {
        const char* key;
        bool value;
    } flags[] = {
        {"ReqPW", true},        {"ShowEx", true},         {"RCreate", true}, {"TaxSep", true},
        {"UseSameThumb", true}, {"UseSameCatPics", true}, {"TaxSH", false},
    };
    for (const auto& c : flags)
        EXPECT_EQ(s.flag(q(c.key)), c.value) << c.key;

    // displayOrder reads the five DispOrder keys in order.
    EXPECT_EQ(s.displayOrder(), QStringList({"Code", "Qty", "Description", "Ex-Tax", "Tax-Inc"}));
    // Lines default to an empty list.
    EXPECT_TRUE(s.lines(u"Shop About").isEmpty());
}

TEST(ShopSettings, AccessorsBySideAndKind)
{
    ShopSettings s;
    s.setText(u"Spec/{S}Title", q("Trade Offers"), ShopSide::Reseller);
    // Text is trimmed when set. The retail side is set separately and does not touch the reseller
    // value.
    s.setText(u"Spec/{S}Title", q("  Offers \t"), ShopSide::Retail);
    EXPECT_EQ(str(s.text(u"Spec/RTitle")), "Trade Offers");
    // With no side given, "{S}" is read as the retail N.
    EXPECT_EQ(str(s.text(u"Spec/{S}Title")), "Offers"); // trimmed text

    // Lowercase names with a lowercase "{s}" still resolve.
    s.setColour(u"spec/{s}titlebg", 0x00FF8000u, ShopSide::Reseller);
    EXPECT_EQ(s.colour(u"Spec/RTitleBG"), 0x00FF8000u);
    // htmlColour writes the stored bytes from low to high. 0x00FF8000 has 00, 80 and FF as its
    // low, middle and high bytes, giving "#0080FF". Likewise 255 gives "#FF0000".
    EXPECT_EQ(str(s.htmlColour(u"Spec/{S}TitleBG", ShopSide::Reseller)), "#0080FF");
    s.setColour(u"Spec/NTitleBG", 255);
    EXPECT_EQ(str(s.htmlColour(u"Spec/NTitleBG")), "#FF0000");
    // With the high bit set, only the low three bytes 0x00000F are used, giving "#0F0000".
    s.setColour(u"Spec/NTitleBG", 0x8000000Fu); // a system colour: its low bytes as they are
    EXPECT_EQ(str(s.htmlColour(u"Spec/NTitleBG")), "#0F0000");

    // Lines keep empty entries and are not trimmed. Setting the reseller section leaves the retail
    // one empty.
    s.setLines(u"Spec {S}About", {q("a"), q(""), q("c")}, ShopSide::Reseller);
    EXPECT_EQ(s.lines(u"Spec RAbout"), QStringList({"a", "", "c"}));
    EXPECT_TRUE(s.lines(u"Spec NAbout").isEmpty());

    // Setting RMaxCart by its bare name leaves NMaxCart at its default of 2.
    s.setIndex(u"RMaxCart", 19);
    s.setFlag(u"COther/TaxSH", true);
    EXPECT_EQ(s.index(u"Frame/{S}MaxCart", ShopSide::Reseller), 19);
    EXPECT_EQ(s.index(u"NMaxCart"), 2);
    EXPECT_TRUE(s.flag(u"TaxSH"));

    // setDisplayOrder trims each entry and pads the list to five with empty texts. Entry two, "
    // Code ", is stored in DispOrder2 as "Code".
    s.setDisplayOrder({q("Qty"), q(" Code "), q("Description")});
    EXPECT_EQ(s.displayOrder(), QStringList({"Qty", "Code", "Description", "", ""}));
    EXPECT_EQ(str(s.text(u"COther/DispOrder2")), "Code");
}

#ifdef QT_NO_DEBUG
// Built only when QT_NO_DEBUG is defined. In that build, unknown and ambiguous names, and names of
// another kind, read as empty, 0 or false.
TEST(ShopSettings, UnknownKeysReadEmptyInRelease)
{
    ShopSettings s;
    EXPECT_TRUE(s.text(u"Shop/NoSuchKey").isEmpty());
    EXPECT_TRUE(s.text(u"NTitle").isEmpty()); // ambiguous
    EXPECT_EQ(s.colour(u"Shop/PTitle"), 0u);  // a key of another kind
    EXPECT_EQ(s.index(u"Nothing"), 0);
    EXPECT_FALSE(s.flag(u"Nothing"));
    // Setting an unknown key must simply return; nothing is read back.
    s.setText(u"Shop/NoSuchKey", q("x"));
    EXPECT_TRUE(s.lines(u"No Section").isEmpty());
}
#endif

// ---- the information file

TEST(ShopSettingsFile, SaveWritesEveryKeyInOrderWithTheValueKinds)
{
    TempFolder dir;
    const QString path = dir.file(q("Shop.If2"));
    ShopSettings s;
    s.setText(u"Shop/PTitle", q("  Moorland Wool \t"));
    // Setting the version has no effect on the file: it is always written as v2.0.
    s.setText(u"File Info/V", q("v9"));
    // A colour with the high bit set is written as a signed 32-bit number: 0x80000005 is
    // -2147483648 + 5, which is -2147483643.
    s.setColour(u"Shop/BGCol", 0x80000005u);
    // A colour without the high bit is written as plain decimal: 0x123456 is 1193046.
    s.setColour(u"Spec/NTitleBG", 0x00123456u);
    s.setIndex(u"CGI/ScriptName", 3);
    s.setFlag(u"ReqPW", false);
    s.setLines(u"Shop About", {q("  first line  "), q(""), q("third")});
    s.setDisplayOrder({q(" Tax-Inc"), q("Ex-Tax "), q("Description"), q("Qty"), q("Code")});
    QString error;
    ASSERT_TRUE(s.save(path, &error)) << str(error);

    const QByteArray bytes = readFile(path);
    // The file is written with CRLF line ends and starts with [File Info].
    EXPECT_TRUE(bytes.startsWith("[File Info]\r\nV=v2.0\r\n")) << bytes.left(40).constData();
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting on '\n' leaves each line's '\r' in place, so each expected line is matched with
    // '\r' added.
    auto has = [&](const char* line) { return lines.contains(QByteArray(line) + '\r'); };
    EXPECT_TRUE(has("PTitle=Moorland Wool"));
    EXPECT_TRUE(has("BGCol=-2147483643"));
    EXPECT_TRUE(has("NTitleBG=1193046"));
    EXPECT_TRUE(has("ScriptName=3"));
    // Flags are written as 0 or 1. ShowEx keeps its default of 1.
    EXPECT_TRUE(has("ReqPW=0"));
    EXPECT_TRUE(has("ShowEx=1"));
    // Lines are written untrimmed, and the empty line is written as "L1=".
    EXPECT_TRUE(has("L0=  first line  ")); // lines exactly as typed
    EXPECT_TRUE(has("L1="));
    // The display order entries are written trimmed.
    EXPECT_TRUE(has("DispOrder1=Tax-Inc"));
    EXPECT_TRUE(has("DispOrder2=Ex-Tax"));

    // Every catalogue key is in the file, in the written order.
    const IniFile ini = iniAt(path);
    QStringList sectionOrder;
    // Every non-Lines key must be present, even one left at its default. The expected section
    // order is taken from the catalogue order.
    for (const SettingDef& d : ShopSettingKeys::entries()) {
        if (d.kind != SettingKind::Lines) {
            EXPECT_TRUE(ini.hasKey(d.section, d.key)) << str(d.name());
        }
        // Shop Meta is left out of the expected sections: a Lines section with no lines and no
        // colour key is not written.
        if (!sectionOrder.contains(d.section) && d.section != QLatin1String("Shop Meta"))
            sectionOrder.append(d.section); // a Lines section without lines and colour key is not written
    }
    EXPECT_EQ(ini.sections(), sectionOrder);
    // Lines are written as L0, L1, ... before the section's colour key.
    EXPECT_EQ(ini.keys(u"Shop About"), QStringList({"L0", "L1", "L2", "AboutTxt"}));
    EXPECT_EQ(ini.keys(u"Shop Meta"), QStringList());
    QStringList frameKeys;
    for (int e : ShopSettingKeys::sectionEntries(u"Frame"))
        frameKeys.append(ShopSettingKeys::entries()[size_t(e)].key);
    // Frame's keys appear in the file in exactly the catalogue's order.
    EXPECT_EQ(ini.keys(u"Frame"), frameKeys);
}

TEST(ShopSettingsFile, RoundTripOfEverySetting)
{
    TempFolder dir;
    const QString path = dir.file(q("All.If2"));
    ShopSettings saved;
    // Every value is moved away from its default before saving, so a value the loader fails to
    // read shows up as a difference.
    setEverythingAway(saved);
    QString error;
    ASSERT_TRUE(saved.save(path, &error)) << str(error);

    ShopSettings loaded;
    ASSERT_TRUE(loaded.load(path, &error)) << str(error);
    auto expected = allValues(saved);
    // The version is always written as v2.0 and never read; the eight checkout insert names are not read.
    expected["File Info/V"] = "v2.0";
    for (const char* side : {"N", "R"}) {
        for (int i = 1; i <= 4; ++i)
            expected[std::string("COut/") + side + "Html" + std::to_string(i)] = "";
    }
    expectSameValues(allValues(loaded), expected);
}

TEST(ShopSettingsFile, FileWithOnlyTheVersionGivesDefaultsButKeepsTheCheckoutInserts)
{
    TempFolder dir;
    const QString path = dir.file(q("Bare.If2"));
    // A file holding only the version section.
    writeFile(path, "[File Info]\r\nV=v2.0\r\n");

    ShopSettings s;
    // Every value is moved off its default first. The settings that load does not read keep these
    // values, and every other setting must return to its default.
    setEverythingAway(s);
    for (const char* key : {"NHtml1", "NHtml2", "NHtml3", "NHtml4", "RHtml1", "RHtml2", "RHtml3", "RHtml4"})
        s.setText(q("COut/") + q(key), q("insert-") + q(key) + q(".htm"));
    QString error;
    ASSERT_TRUE(s.load(path, &error)) << str(error);

    auto expected = allValues(ShopSettings());
    // "changed V" is what setEverythingAway wrote for the version; load does not read the version,
    // so it stays.
    expected["File Info/V"] = "changed V"; // never read
    for (const char* key : {"NHtml1", "NHtml2", "NHtml3", "NHtml4", "RHtml1", "RHtml2", "RHtml3", "RHtml4"})
        expected[std::string("COut/") + key] = std::string("insert-") + key + ".htm";
    expectSameValues(allValues(s), expected);
    // Spot checks of defaults, so that a failure also shows here in plain terms.
    EXPECT_EQ(s.index(u"Shop/File"), 2);
    EXPECT_EQ(str(s.text(u"Frame/NHeight")), "20");
    EXPECT_EQ(str(s.text(u"COther/FileExt")), "html");
    EXPECT_TRUE(s.lines(u"CRtn RComp").isEmpty());
}

TEST(ShopSettingsFile, LoadTellsWhetherTheFileHeldAnySettings)
{
    // A file without a section of settings reads as every default: the caller refuses to generate from it.
    TempFolder dir;
    const QString path = dir.file(q("Info.If2"));
    // Comment for the table: a file counts as holding settings only if it has a catalogue section
    // other than File Info. An empty file, blank lines, the version alone, or an unknown section
    // all count as holding none. The section name "[shop]" matches without regard to case, and a
    // Lines section alone is enough.
    const struct {
        const char* text;
        bool held;
    } cases[] = {
        {"", false},
        {"\r\n\r\n", false},
        {"[File Info]\r\nV=v2.0\r\n", false},
        {"[Printer]\r\nPort=LPT1\r\n", false},
        {"[File Info]\r\nV=v2.0\r\n[shop]\r\nFile=1\r\n", true},
        {"[Spec NAbout]\r\nL0=Our specials\r\n", true},
    };
    for (const auto& c : cases) {
        writeFile(path, c.text);
        ShopSettings s;
        QString error;
        // Set to the opposite of the expected value first, so the test fails if load never writes
        // the flag.
        bool held = !c.held;
        ASSERT_TRUE(s.load(path, &error, &held)) << str(error);
        EXPECT_EQ(held, c.held) << c.text;
    }
    // The message a caller shows when it refuses to generate from such a file.
    EXPECT_EQ(ShopSettings::noSettingsText(path),
              q("The information file \"") + path + q("\" is empty or holds no shop settings: nothing was generated."));
}

TEST(ShopSettingsFile, FewerLinesOverALongerTextLeaveOnlyTheNewLines)
{
    TempFolder dir;
    const QString path = dir.file(q("Lines.If2"));
    ShopSettings s;
    // Five reseller lines are written as L0 to L4, followed by the colour key.
    s.setLines(u"COrd {S}Send", {q("1"), q("2"), q("3"), q("4"), q("5")}, ShopSide::Reseller);
    QString error;
    ASSERT_TRUE(s.save(path, &error)) << str(error);
    EXPECT_EQ(iniAt(path).keys(u"COrd RSend"), QStringList({"L0", "L1", "L2", "L3", "L4", "RSendMsgTxt"}));

    // Saving three lines over the same file must remove the old L3 and L4. Otherwise, reading them
    // back would still give five lines.
    s.setLines(u"COrd RSend", {q("one"), q("two"), q("three")});
    ASSERT_TRUE(s.save(path, &error)) << str(error);
    const IniFile ini = iniAt(path);
    EXPECT_EQ(ini.keys(u"COrd RSend"), QStringList({"L0", "L1", "L2", "RSendMsgTxt"}));
    EXPECT_EQ(str(ini.readString(u"COrd RSend", u"L2")), "three");

    ShopSettings loaded;
    ASSERT_TRUE(loaded.load(path, &error)) << str(error);
    EXPECT_EQ(loaded.lines(u"COrd RSend"), QStringList({"one", "two", "three"}));
}

TEST(ShopSettingsFile, LinesEndAtTheFirstMissingKeyOrTheMarker)
{
    TempFolder dir;
    const QString path = dir.file(q("Marker.If2"));
    // Comment for the table: reading stops at the first missing Ln or at the marker line. A
    // missing L0 means no lines. Key names match without regard to case, and values follow INI
    // rules, which trim spaces and remove the surrounding quotes.
    const struct {
        const char* section; // body of [Shop About]
        QStringList lines;
    } cases[] = {
        {"L0=a\r\nL1=\r\nL2=c\r\n", {"a", "", "c"}},                // an empty line inside the text
        {"L0=a\r\nL2=c\r\n", {"a"}},                                // L1 missing: L2 is not read
        {"L0=a\r\nL1=!@#$$#@!\r\nL2=c\r\n", {"a"}},                 // the marker ends the list
        {"L0=!@#$$#@!\r\n", {}},                                    //
        {"L1=b\r\n", {}},                                           //
        {"l0= spaced \r\nL1=\"quoted\"\r\n", {"spaced", "quoted"}}, // read by the INI rules
    };
    for (const auto& c : cases) {
        writeFile(path, QByteArray("[File Info]\r\nV=v2.0\r\n[Shop About]\r\n") + c.section + "AboutTxt=255\r\n");
        ShopSettings s;
        QString error;
        ASSERT_TRUE(s.load(path, &error)) << str(error);
        EXPECT_EQ(s.lines(u"Shop About"), c.lines) << c.section;
        // The colour key after the lines is read whatever happened to the lines.
        EXPECT_EQ(s.colour(u"AboutTxt"), 255u) << c.section;
    }

    // Saved and read back: the empty line stays, a line holding the marker cuts the text there.
    ShopSettings s;
    // The fourth line is the marker, so only the first three lines come back; the empty second
    // line survives.
    s.setLines(u"Shop About", {q("first"), q(""), q("third"), q("!@#$$#@!"), q("lost")});
    QString error;
    ASSERT_TRUE(s.save(path, &error)) << str(error);
    ShopSettings loaded;
    ASSERT_TRUE(loaded.load(path, &error)) << str(error);
    EXPECT_EQ(loaded.lines(u"Shop About"), QStringList({"first", "", "third"}));
}

TEST(ShopSettingsFile, SystemColoursAreNegativeAndComeBack)
{
    TempFolder dir;
    const QString path = dir.file(q("Colours.If2"));
    const struct {
        quint32 colour;
        const char* written;
    } cases[] = {
        {0x80000005u, "-2147483643"},
        {0x8000000Fu, "-2147483633"},
        {0xFFFFFFFFu, "-1"},
        {0x00FFFFFFu, "16777215"},
        {0u, "0"},
    };
    for (const auto& c : cases) {
        ShopSettings s;
        s.setColour(u"COut/RBGCol", c.colour);
        QString error;
        ASSERT_TRUE(s.save(path, &error)) << str(error);
        EXPECT_EQ(str(iniAt(path).readString(u"COut", u"RBGCol")), c.written);
        ShopSettings loaded;
        ASSERT_TRUE(loaded.load(path, &error)) << str(error);
        EXPECT_EQ(loaded.colour(u"COut/{S}BGCol", ShopSide::Reseller), c.colour) << c.written;
    }
}

TEST(ShopSettingsFile, NumbersThatAreNotIntegersReadAsTheDefault)
{
    TempFolder dir;
    const QString path = dir.file(q("Numbers.If2"));
    // The value of Shop/File (default 2, items 0..2), Shop/BGCol (default 16777215) and Shop/ReqPW (default 1).
    const struct {
        const char* value;
        int file;
        quint32 colour;
        bool flag;
    } cases[] = {
        {"1", 1, 1, true},
        {" 0 ", 0, 0, false},
        {"+1", 1, 1, true},
        {"\"1\"", 1, 1, true},
        {"", 2, 16777215, true},
        {"abc", 2, 16777215, true},
        {"1abc", 2, 16777215, true},
        {"1.0", 2, 16777215, true},
        {"1 2", 2, 16777215, true},
        {"2147483648", 2, 16777215, true},
        {"-2147483648", -1, 0x80000000u, true},
        {"$10", -1, 16, true},
        {"0x1", 1, 1, true},
        {"-0", 0, 0, false},
        {"-", 2, 16777215, true},
    };
    for (const auto& c : cases) {
        writeFile(path,
                  QByteArray("[Shop]\r\nFile=") + c.value + "\r\nBGCol=" + c.value + "\r\nReqPW=" + c.value + "\r\n");
        ShopSettings s;
        // These values differ from each key's default, so a fall back to the default can be seen
        // after load.
        s.setIndex(u"Shop/File", 0);
        s.setColour(u"Shop/BGCol", 5);
        s.setFlag(u"ReqPW", false);
        QString error;
        ASSERT_TRUE(s.load(path, &error)) << str(error);
        EXPECT_EQ(s.index(u"Shop/File"), c.file) << c.value;
        EXPECT_EQ(s.colour(u"Shop/BGCol"), c.colour) << c.value;
        EXPECT_EQ(s.flag(u"ReqPW"), c.flag) << c.value;
    }
}

TEST(ShopSettingsFile, IndexOutsideItsList)
{
    TempFolder dir;
    const QString path = dir.file(q("Index.If2"));
    const struct {
        const char* key;
        const char* value;
        int expected;
    } cases[] = {
        {"LogoPos", "3", 3},       {"LogoPos", "4", -1},       {"LogoPos", "-1", -1},       {"LogoPos", "-7", -1},
        {"NMaxCart", "19", 19},    {"NMaxCart", "20", -1},     {"ScriptName", "5", -1},     {"NavFrameStyle", "5", 5},
        {"NavFrameStyle", "6", 5}, {"NavFrameStyle", "99", 5}, {"NavFrameStyle", "-1", -1}, {"CatDispType", "2", -1},
    };
    for (const auto& c : cases) {
        const SettingDef* d = ShopSettingKeys::lookup(q(c.key));
        ASSERT_NE(d, nullptr) << c.key;
        // The file is built from the definition's own section and key, so a bare key name in the
        // table is enough.
        writeFile(path, ("[" + d->section + "]\r\n" + d->key + "=").toLatin1() + c.value + "\r\n");
        ShopSettings s;
        QString error;
        ASSERT_TRUE(s.load(path, &error)) << str(error);
        EXPECT_EQ(s.index(q(c.key)), c.expected) << c.key << "=" << c.value;
    }
}

TEST(ShopSettingsFile, UnknownSectionsAndKeysAreKept)
{
    TempFolder dir;
    const QString path = dir.file(q("Mixed.If2"));
    // The file has a comment line, an unknown section, a blank line, and an unknown key inside a
    // known section.
    writeFile(path, "; written by hand\r\n"
                    "[Notes]\r\n"
                    "Owner=Ann\r\n"
                    "\r\n"
                    "[Shop]\r\n"
                    "PTitle=Old title\r\n"
                    "Colour Scheme=autumn\r\n"
                    "[COther]\r\n"
                    "FileExt=htm\r\n");
    ShopSettings s;
    QString error;
    ASSERT_TRUE(s.load(path, &error)) << str(error);
    EXPECT_EQ(str(s.text(u"Shop/PTitle")), "Old title");
    EXPECT_EQ(str(s.text(u"FileExt")), "htm");
    s.setText(u"Shop/PTitle", q("New title"));
    ASSERT_TRUE(s.save(path, &error)) << str(error);

    const QByteArray bytes = readFile(path);
    // Save keeps the comment, the unknown section and the blank line in place. It updates PTitle
    // where it stands, and keeps the unknown key right after it.
    EXPECT_TRUE(bytes.startsWith("; written by hand\r\n[Notes]\r\nOwner=Ann\r\n\r\n[Shop]\r\nPTitle=New title\r\n"
                                 "Colour Scheme=autumn\r\n"))
        << bytes.left(120).constData();
    const IniFile ini = iniAt(path);
    EXPECT_EQ(str(ini.readString(u"Notes", u"Owner")), "Ann");
    EXPECT_EQ(str(ini.readString(u"COther", u"FileExt")), "htm");
    // Catalogue keys that the file lacked, such as MetaDesc, are added by the save.
    EXPECT_TRUE(ini.hasKey(u"Shop", u"MetaDesc"));
}

TEST(ShopSettingsFile, AFileThatCannotBeWrittenOrReadChangesNothing)
{
    TempFolder dir;
    ShopSettings s;
    s.setText(u"Shop/PTitle", q("Kept"));
    // Taken before the failing calls, so the values can be checked as unchanged after them.
    const auto before = allValues(s);

    const QString noFolder = dir.file(q("missing folder/Shop.If2"));
    QString error;
    // Saving into a folder that does not exist fails, with an error naming the file, and creates
    // nothing.
    EXPECT_FALSE(s.save(noFolder, &error));
    EXPECT_TRUE(error.contains(q("Shop.If2"))) << str(error);
    EXPECT_FALSE(QFile::exists(noFolder));

    // A text the file's code page cannot hold is refused, and the file stays as it was.
    const QString path = dir.file(q("Shop.If2"));
    writeFile(path, "[Shop]\r\nPTitle=Before\r\n");
    ShopSettings chinese;
    // The check at 714 shows the file's bytes are kept, which confirms the refusal.
    chinese.setText(u"Shop/PTitle", q("店"));
    error.clear();
    EXPECT_FALSE(chinese.save(path, &error));
    EXPECT_TRUE(error.contains(q("Shop.If2"))) << str(error);
    EXPECT_EQ(readFile(path), QByteArray("[Shop]\r\nPTitle=Before\r\n"));

    // A missing file and a directory both fail to load. The error names the path, and every value
    // stays as it was.
    for (const QString& unreadable : {dir.file(q("nothing here.If2")), dir.path()}) {
        error.clear();
        EXPECT_FALSE(s.load(unreadable, &error)) << str(unreadable);
        EXPECT_TRUE(error.contains(unreadable)) << str(error);
        expectSameValues(allValues(s), before);
    }
}

// ---- the installed template

TEST(ShopSettingsFile, InstalledTemplateHoldsExactlyTheCatalogueKeys)
{
    // Every section of the shipped template must be a catalogue section.
    const IniFile ini = iniAt(installedTemplate());
    for (const QString& section : ini.sections()) {
        const std::vector<int> entries = ShopSettingKeys::sectionEntries(section);
        ASSERT_FALSE(entries.empty()) << "unknown section " << str(section);
        bool hasLines = false;
        for (int e : entries)
            hasLines = hasLines || ShopSettingKeys::entries()[size_t(e)].kind == SettingKind::Lines;
        for (const QString& key : ini.keys(section)) {
            // A key counts as a line key only in a section with a Lines entry, and only as L
            // followed by a number in its plain form. "L0" and "L12" pass; "L01" fails because
            // number(1) is "1", not "01"; a bare "L" fails the size check.
            const bool lineKey = hasLines && key.size() > 1 && key.startsWith(QLatin1Char('L')) &&
                                 key.mid(1).toInt() >= 0 && QString::number(key.mid(1).toInt()) == key.mid(1);
            if (lineKey)
                continue;
            const SettingDef* d = ShopSettingKeys::lookup(section + QLatin1Char('/') + key);
            ASSERT_NE(d, nullptr) << "unknown key " << str(section) << "/" << str(key);
            // lookup ignores case, so the spelling is compared exactly here.
            EXPECT_EQ(str(d->key), str(key)) << "spelt differently";
        }
    }
    // Each non-Lines catalogue key must also be in the template.
    for (const SettingDef& d : ShopSettingKeys::entries()) {
        if (d.kind != SettingKind::Lines) {
            EXPECT_TRUE(ini.hasKey(d.section, d.key)) << "missing " << str(d.name());
        }
    }
}

TEST(ShopSettingsFile, InstalledTemplateLoadsAndSavesBackWithTheSameValues)
{
    TempFolder dir;
    const QString copy = dir.file(q("Default.If2"));
    // Works on a copy so the installed template is never rewritten.
    ASSERT_TRUE(QFile::copy(installedTemplate(), copy));

    ShopSettings s;
    QString error;
    ASSERT_TRUE(s.load(copy, &error)) << str(error);
    EXPECT_EQ(s.index(u"Shop/File"), 2);
    EXPECT_FALSE(s.lines(u"Shop About").isEmpty());
    ASSERT_TRUE(s.save(copy, &error)) << str(error);

    const IniFile before = iniAt(installedTemplate());
    const IniFile after = iniAt(copy);
    // After a load and save, every key of the template keeps its order and its value. The section
    // count must also match, so no new section was added.
    for (const QString& section : before.sections()) {
        EXPECT_EQ(after.keys(section), before.keys(section)) << str(section);
        for (const QString& key : before.keys(section))
            EXPECT_EQ(str(after.readString(section, key)), str(before.readString(section, key)))
                << str(section) << "/" << str(key);
    }
    EXPECT_EQ(after.sections().size(), before.sections().size());

    ShopSettings again;
    // Reading the saved copy again must give the same settings as the first load.
    ASSERT_TRUE(again.load(copy, &error)) << str(error);
    expectSameValues(allValues(again), allValues(s));
}

} // namespace
