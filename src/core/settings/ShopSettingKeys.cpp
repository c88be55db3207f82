/*
 * Builds one catalogue of every information-file setting from constant row tables, and answers
 * lookups by name against it. The Catalogue constructor walks a fixed order of runs; each run's
 * rows go through add(), once, or for sided runs once for the retail side and then once for the
 * reseller side. add() turns each row into a SettingDef and records it in two lower-case hashes:
 * one by full name and one by bare key. The public functions all reach the same instance through
 * catalogue(), which builds it on first call and only reads it afterwards.
 */
#include "core/settings/ShopSettingKeys.h"

#include <QHash>

#include <span>

namespace zt {

namespace {

// One row of the tables below. "{S}" in a key or section stands for the side letter in the rows written once per
// side. A row without section belongs to the section of its table.
struct Row {
    const char* key;
    SettingKind kind = SettingKind::Text;
    const char* text = "";       // Text default
    qint64 number = -1;          // Index and Flag default; Colour: -1 for the family default
    const char* items = nullptr; // Index items separated by '|'
    const char* section = nullptr;
    // Only the SHRate row in kOther sets this; every helper leaves it 0.
    int maxLength = 0;
    SettingDef::Role role = SettingDef::Role::Plain;
    bool clampToLastItem = false;
};

// Text row; number stays -1, which add() ignores for Text.
constexpr Row T(const char* key, const char* text = "", SettingDef::Role role = SettingDef::Role::Plain)
{
    return {key, SettingKind::Text, text, -1, nullptr, nullptr, 0, role};
}
// Colour row with number -1, so add() falls back to the default of the key's family
// (familyColourDefault).
constexpr Row C(const char* key, const char* section = nullptr)
{
    return {key, SettingKind::Colour, "", -1, nullptr, section};
}
// The value is a 0-based position in items: LogoPos 1 over "Top|Left|Right|Bottom" is "Left".
constexpr Row I(const char* key, qint64 value, const char* items, bool clampToLastItem = false)
{
    return {key, SettingKind::Index, "", value, items, nullptr, 0, SettingDef::Role::Plain, clampToLastItem};
}
// Stores the bool as 1 or 0 in number, which add() copies as the default.
constexpr Row F(const char* key, bool value)
{
    return {key, SettingKind::Flag, "", value ? 1 : 0};
}
// The lines of a Lines section; its colour key follows as a C() row of that section.
constexpr Row L(const char* section)
{
    // The key is empty, so name() yields the section name alone and add() keeps the row out of the
    // bare-key index.
    return {"", SettingKind::Lines, "", 0, nullptr, section};
}

constexpr Row kFileInfo[] = {T("V", "v2.0", SettingDef::Role::Version)};

// Rows without a section land in "Shop", but L() rows and their C() rows go to their own sections,
// so Shop's keys are split. PostalTxt is listed both here and under "Shop Postal", so the bare key
// "postaltxt" is recorded as ambiguous.
constexpr Row kShop[] = {
    T("PTitle"),
    T("Html1"),
    T("Company"),
    C("CompanyTxt"),
    T("Logo"),
    I("LogoPos", 1, "Top|Left|Right|Bottom"),
    T("Html2"),
    L("Shop About"),
    C("AboutTxt", "Shop About"),
    T("Html3"),
    T("Retail"),
    C("RetailBG"),
    T("Reseller"),
    C("ResellerBG"),
    T("Html4"),
    T("Left"),
    C("LeftTxt"),
    T("EMail"),
    T("Click"),
    T("Right"),
    C("RightTxt"),
    T("Html5"),
    T("Postal"),
    C("PostalTxt"),
    L("Shop Postal"),
    C("PostalTxt", "Shop Postal"),
    T("Html6"),
    T("BGImage"),
    C("BGCol"),
    C("TxtCol"),
    C("LnkCol"),
    C("VLnkCol"),
    C("ALnkCol"),
    T("ServerURL"),
    I("File", 2, "index|default|shop"),
    T("RDir", "tradeacc"),
    T("TxtPW"),
    F("ReqPW", true),
    T("MetaDesc"),
    L("Shop Meta"),
};

// Expanded once per side. The MaxCart default 2 picks the third item, "15".
constexpr Row kFrameSide[] = {
    T("{S}PTitle"),       I("{S}MaxCart", 2, "5|10|15|20|25|30|35|40|45|50|55|60|65|70|75|80|85|90|95|100"),
    T("{S}BGImage"),      C("{S}BGCol"),
    C("{S}TxtCol"),       C("{S}LnkCol"),
    C("{S}VLnkCol"),      C("{S}AVLnkCol"),
    T("{S}Height", "20"), T("{S}Instruct"),
    C("{S}InstructTxt"),  C("{S}InstructBG"),
    T("{S}Goto"),         T("{S}CheckOut"),
    C("{S}CheckOutBG"),   T("{S}Empty"),
    T("{S}Leave"),        T("{S}Full"),
    T("{S}Qty"),          T("{S}Added1"),
    T("{S}Added2"),       T("{S}Added3"),
    T("{S}IsEmpty"),      T("{S}View", "View Cart"),
};

// Written once into "Spec", ahead of both sides' kSpecSide rows, because its run comes first in
// the constructor's order.
constexpr Row kSpecShared[] = {T("Pic")};

// The section "Spec {S}About" of the L() row is expanded too, so each side gets its own Lines
// section.
constexpr Row kSpecSide[] = {
    T("{S}Title"),     T("{S}HCode"),     T("{S}HQty"),       T("{S}HProd"),
    T("{S}HEx"),       T("{S}HInc"),      C("{S}TitleTxt"),   C("{S}HCodeTxt"),
    C("{S}HQtyTxt"),   C("{S}HProdTxt"),  C("{S}HExTxt"),     C("{S}HIncTxt"),
    C("{S}TitleBG"),   C("{S}HCodeBG"),   C("{S}HQtyBG"),     C("{S}HProdBG"),
    C("{S}HExBG"),     C("{S}HIncBG"),    C("{S}DCodeTxt"),   C("{S}DProdTxt"),
    C("{S}DExTxt"),    C("{S}DIncTxt"),   C("{S}DCodeBG"),    C("{S}DProdBG"),
    C("{S}DExBG"),     C("{S}DIncBG"),    T("{S}DAdd"),       C("{S}DAddBG"),
    T("{S}Html1"),     T("{S}Html2"),     L("Spec {S}About"), C("{S}AboutTxt", "Spec {S}About"),
    T("{S}BGImage"),   C("{S}BGColBG"),   C("{S}TxtColBG"),   C("{S}LnkColBG"),
    C("{S}VLnkColBG"), C("{S}ALnkColBG"),
};

// The four Html rows carry CheckoutInsert, which SettingDef::Role describes.
constexpr Row kCheckoutSide[] = {
    T("{S}PDTitle"),
    C("{S}PDTitleTxt"),
    T("{S}PDEMail"),
    C("{S}PDCol"),
    T("{S}PMTitle"),
    T("{S}DMTitle"),
    T("{S}OIHead"),
    C("{S}OIHeadTxt"),
    L("COut {S}About"),
    C("{S}OInfoTxt", "COut {S}About"),
    T("{S}ToOrder"),
    C("{S}ToOrderTxt"),
    C("{S}ToOrderBG"),
    T("{S}Complete"),
    C("{S}CompleteBG"),
    T("{S}Clear"),
    C("{S}ClearBG"),
    T("{S}Cancel"),
    C("{S}CancelBG"),
    T("{S}TaxTitle"),
    T("{S}TaxYes"),
    T("{S}TaxNo"),
    T("{S}NoneSelected"),
    T("{S}BGImage"),
    C("{S}BGCol"),
    C("{S}TxtCol"),
    C("{S}LnkCol"),
    C("{S}VLnkCol"),
    C("{S}ALnkCol"),
    T("{S}Html1", "", SettingDef::Role::CheckoutInsert),
    T("{S}Html2", "", SettingDef::Role::CheckoutInsert),
    T("{S}Html3", "", SettingDef::Role::CheckoutInsert),
    T("{S}Html4", "", SettingDef::Role::CheckoutInsert),
};

// The order summary (COrd) and the confirmation page (CRtn) share their first keys.
constexpr Row kOrderPageSide[] = {
    T("{S}BGImage"),    C("{S}BGCol"),     C("{S}TxtCol"),      C("{S}LnkCol"),     C("{S}VLnkCol"),
    C("{S}ALnkCol"),    T("{S}Title"),     C("{S}TitleTxt"),    C("{S}TitleBG"),    T("{S}HCode"),
    C("{S}HCodeTxt"),   C("{S}HCodeBG"),   T("{S}HQty"),        C("{S}HQtyTxt"),    C("{S}HQtyBG"),
    T("{S}HProd"),      C("{S}HProdTxt"),  C("{S}HProdBG"),     T("{S}HEx"),        C("{S}HExTxt"),
    C("{S}HExBG"),      T("{S}HTax"),      C("{S}HTaxTxt"),     C("{S}HTaxBG"),     T("{S}HTotal"),
    C("{S}HTotalTxt"),  C("{S}HTotalBG"),  C("{S}DCodeTxt"),    C("{S}DCodeBG"),    C("{S}DQtyTxt"),
    C("{S}DQtyBG"),     C("{S}DProdTxt"),  C("{S}DProdBG"),     C("{S}DExTxt"),     C("{S}DExBG"),
    C("{S}DTaxTxt"),    C("{S}DTaxBG"),    C("{S}DTotalTxt"),   C("{S}DTotalBG"),   T("{S}CapSub"),
    C("{S}CapSubTxt"),  C("{S}CapSubBG"),  T("{S}CapTax"),      C("{S}CapTaxTxt"),  C("{S}CapTaxBG"),
    T("{S}CapSH"),      C("{S}CapSHTxt"),  C("{S}CapSHBG"),     T("{S}CapTotal"),   C("{S}CapTotalTxt"),
    C("{S}CapTotalBG"), C("{S}DetSubTxt"), C("{S}DetSubBG"),    C("{S}DetTaxTxt"),  C("{S}DetTaxBG"),
    C("{S}DetSHTxt"),   C("{S}DetSHBG"),   C("{S}DetTotalTxt"), C("{S}DetTotalBG"), T("{S}PDHead"),
    C("{S}PDHeadTxt"),
};

// Appended after kOrderPageSide within each side of the COrd run, so these keys follow the shared
// order-page keys.
constexpr Row kOrderSummarySide[] = {
    C("{S}PDCapsTxt"),
    C("{S}PDValuesTxt"),
    T("{S}Remove", "Remove"),
    L("COrd {S}Send"),
    C("{S}SendMsgTxt", "COrd {S}Send"),
    T("{S}SBMsg"),
    C("{S}SBMsgTxt"),
    C("{S}SBMsgBG"),
    T("{S}SBTitle"),
    C("{S}SBTitleBG"),
    T("{S}CBMsg"),
    C("{S}CBMsgTxt"),
    C("{S}CBMsgBG"),
    T("{S}CBTitle"),
    C("{S}CBTitleBG"),
};

// EMail also occurs in kShop, so the bare key "email" is ambiguous and must be given as
// "CGI/EMail".
constexpr Row kCgi[] = {
    T("ScriptPath"),
    T("Perl"),
    T("SendMail"),
    I("ScriptName", 0, "User Defined (CGI-FREE)|ztvmail.pl|ztvmail.cgi|Formemail.pl (Telstra BigPond)|ztvfile.pl"),
    T("EMail"),
    T("OrderFilePath"),
    T("BPUserName"),
    T("BPResponseURL"),
    I("OpenMailLine", 0, "-t Option Set|-t Option NOT Set"),
};

constexpr Row kConfirmationSide[] = {
    C("{S}PDCaps"),    C("{S}PDValues"), L("CRtn {S}Comp"), C("{S}CompMsgTxt", "CRtn {S}Comp"),
    T("{S}LBMsg"),     C("{S}LBMsgTxt"), C("{S}LBMsgBG"),   T("{S}LBTitle"),
    C("{S}LBTitleBG"), T("{S}RtnPage"),
};

// DispOrder1..5 get display columns 1 to 5 in the order they appear here. SHRate is written out in
// full only to set maxLength 7.
constexpr Row kOther[] = {
    F("ShowEx", true),
    F("RCreate", true),
    F("TaxSep", true),
    F("TaxSH", false),
    {"SHRate", SettingKind::Text, "0.00", -1, nullptr, nullptr, 7, SettingDef::Role::Plain},
    T("FileExt", "html"),
    F("UseSameThumb", true),
    F("UseSameCatPics", true),
    I("ShowBothCatPics", 0, "Left of the Title|Right of the Title|Above the Title|Below the Title|Image Only"),
    T("DispOrder1", "Code", SettingDef::Role::DisplayOrder),
    T("DispOrder2", "Qty", SettingDef::Role::DisplayOrder),
    T("DispOrder3", "Description", SettingDef::Role::DisplayOrder),
    T("DispOrder4", "Ex-Tax", SettingDef::Role::DisplayOrder),
    T("DispOrder5", "Tax-Inc", SettingDef::Role::DisplayOrder),
};

// Where a publish puts the shop: the host and its two folders. The password is never a setting; the desktop
// program keeps it in the desktop's secret store.
constexpr Row kPublish[] = {
    I("Protocol", 0, "SFTP|FTPS|FTP (not encrypted)"),
    T("Host"),
    T("Port"),
    T("User"),
    T("ShopFolder"),
    T("ScriptFolder"),
    I("Auth", 0, "SSH Key File|Password"),
    T("KeyFile"),
    T("CaFile"),
};

// With the clamp set, a stored NavFrameStyle beyond the six items reads as "6".
constexpr Row kAlternative[] = {
    I("CatDispType", 0, "Standard|Alternative 1"),
    I("NavFrameStyle", 0, "1|2|3|4|5|6", true),
};

// The shop as today's browsers use it, per side. Off when a file lacks them, so an older information file still gives
// the classic pages; the installed Default.If turns them on.
constexpr Row kModernSide[] = {
    F("{S}KeepBag", false), // the bag kept in the browser across reloads and visits
    F("{S}Phone", false),   // pages that fit a phone: viewport, style sheet, add confirmed in the page
    F("{S}Access", false),  // accessible pages: language, titles, labelled fields
    F("{S}Comfort", false), // the bag's sub-total and quantities, checked checkout details, a question before emptying
    T("{S}Dropped", "Your bag from an earlier visit has been emptied: the shop has changed since then."),
    T("{S}AskEmpty", "Empty the bag?"),
    T("{S}Missing", "Please fill in:"),
    T("{S}BadEMail", "Please give an e-mail address such as name@example.com."),
    T("{S}WrongPW", "That password is not right."),
};

// A stretch of the written order: the rows of its tables once, or once per side with the retail side first.
struct Run {
    const char* section;
    // Concatenated within each side, so COrd and CRtn both start with kOrderPageSide and then
    // continue with their own rows.
    std::vector<std::span<const Row>> tables;
    // False gives a single pass tagged ShopSide::Retail, with "{S}" left unexpanded.
    bool sided;
};

// add() replaces this case-sensitively in table text; withSide() replaces it case-insensitively in
// caller names.
const QLatin1String kSidePlaceholder("{S}");

// Colours of the "Txt" family (and the bare caption and value colours of the confirmation page) are black.
quint32 familyColourDefault(const QString& key)
{
    // Tested on the expanded key: "{S}TitleTxt" and "{S}PDCaps" take kTextColourDefault, while
    // "{S}TitleBG" takes kColourDefault.
    if (key.endsWith(QLatin1String("Txt")) || key.endsWith(QLatin1String("PDCaps")) ||
        key.endsWith(QLatin1String("PDValues")))
        return ShopSettingKeys::kTextColourDefault;
    return ShopSettingKeys::kColourDefault;
}

struct Catalogue {
    std::vector<SettingDef> entries;
    QHash<QString, int> byName;    // lower-case "section/key", and lower-case section names of Lines
    QHash<QString, int> byBareKey; // lower-case key; -2 when the key is in several sections
    // Each section name once, in the order it is first added, which is the order it is first
    // written.
    QStringList sections;
    // Indices into entries of the DisplayOrder rows, in the order they are met.
    std::vector<int> displayOrder;

    // Builds the definition first, then indexes it under the position it is about to occupy, and
    // only then appends it. The hashes therefore point at entries by index.
    void add(const char* tableSection, const Row& row, bool sided, ShopSide side)
    {
        const QString letter(sideLetter(side));
        auto expand = [&](const char* s) {
            QString t = QString::fromLatin1(s);
            if (sided)
                t.replace(kSidePlaceholder, letter);
            return t;
        };
        SettingDef def;
        // A row's own section overrides its table's section; both are side-expanded.
        def.section = expand(row.section ? row.section : tableSection);
        def.key = expand(row.key);
        def.kind = row.kind;
        def.sided = sided;
        def.side = side;
        def.maxLength = row.maxLength;
        switch (row.kind) {
        case SettingKind::Text: def.defaultText = QString::fromLatin1(row.text); break;
        case SettingKind::Colour:
            // Every C() row passes -1, so all current colours take their family default.
            def.defaultNumber = row.number >= 0 ? row.number : qint64(familyColourDefault(def.key));
            break;
        case SettingKind::Index:
            def.defaultNumber = row.number;
            // Splitting on '|' gives one list entry per item.
            def.indexItems = QString::fromLatin1(row.items).split(QLatin1Char('|'));
            break;
        case SettingKind::Flag: def.defaultNumber = row.number; break;
        // Lines rows have no default; the caller reads them through their L0, L1, ... keys.
        case SettingKind::Lines: break;
        }
        def.role = row.role;
        def.clampToLastItem = row.clampToLastItem;
        if (def.role == SettingDef::Role::DisplayOrder) {
            // Column numbers are 1-based: the size before push_back plus one.
            def.displayColumn = int(displayOrder.size()) + 1;
            displayOrder.push_back(int(entries.size()));
        }

        const int index = int(entries.size());
        // A linear check, but it keeps first-written order when a section such as "Spec" comes
        // from two runs.
        if (!sections.contains(def.section))
            sections.append(def.section);
        const QString name = def.name().toLower();
        // The assert only fires in debug builds; in a release build QHash::insert would replace
        // the earlier index.
        Q_ASSERT(!byName.contains(name));
        byName.insert(name, index);
        if (def.kind != SettingKind::Lines) {
            const QString bare = def.key.toLower();
            // The first section to use a key stores its index; every later one stores -2, and the
            // -2 stays. Example: "{S}BGImage" in Frame, Spec, COut, COrd and CRtn gives -2 for
            // each side's key.
            byBareKey.insert(bare, byBareKey.contains(bare) ? -2 : index);
        }
        // Moved only after name() and key have been read for the indexes.
        entries.push_back(std::move(def));
    }

    Catalogue()
    {
        const Run order[] = {
            {"File Info", {kFileInfo}, false},
            {"Shop", {kShop}, false},
            {"Frame", {kFrameSide}, true},
            {"Spec", {kSpecShared}, false},
            {"Spec", {kSpecSide}, true},
            {"COut", {kCheckoutSide}, true},
            {"COrd", {kOrderPageSide, kOrderSummarySide}, true},
            {"CGI", {kCgi}, false},
            {"CRtn", {kOrderPageSide, kConfirmationSide}, true},
            {"COther", {kOther}, false},
            {"CAlternative", {kAlternative}, false},
            {"Publish", {kPublish}, false},
            {"Modern", {kModernSide}, true},
        };
        for (const Run& run : order) {
            // Retail first, so in entries every retail row of a run comes before its reseller
            // twin.
            for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
                for (std::span<const Row> table : run.tables) {
                    for (const Row& row : table)
                        add(run.section, row, run.sided, side);
                }
                // Unsided runs stop after the Retail pass.
                if (!run.sided)
                    break;
            }
        }
    }
};

const Catalogue& catalogue()
{
    // A function-local static is initialised once, on first call, with thread-safe initialisation.
    static const Catalogue c;
    return c;
}

QString withSide(QStringView name, ShopSide side)
{
    QString s = name.toString();
    // Names without the placeholder pass through unchanged and ignore side. The whole result is
    // then lower-cased to match the hash keys.
    s.replace(kSidePlaceholder, QString(sideLetter(side)), Qt::CaseInsensitive);
    return s.toLower();
}

} // namespace

QString SettingDef::name() const
{
    // "Shop/PTitle" for a key; "Shop About" for a Lines row.
    return kind == SettingKind::Lines ? section : section + QLatin1Char('/') + key;
}

const std::vector<SettingDef>& ShopSettingKeys::entries()
{
    return catalogue().entries;
}

// The full name is tried first, so "Section/Key" and Lines section names always win over bare
// keys. The bare-key hit is accepted only when it is not -2.
int ShopSettingKeys::find(QStringView name, ShopSide side)
{
    const Catalogue& c = catalogue();
    const QString n = withSide(name, side);
    if (const auto it = c.byName.constFind(n); it != c.byName.constEnd())
        return it.value();
    // Example: "{S}BGImage" is stored as -2, so find() returns -1, while "Frame/{S}BGImage"
    // resolves through byName.
    if (const auto it = c.byBareKey.constFind(n); it != c.byBareKey.constEnd() && it.value() >= 0)
        return it.value();
    return -1;
}

const SettingDef* ShopSettingKeys::lookup(QStringView name, ShopSide side)
{
    const int i = find(name, side);
    // The index came from the same catalogue, so it is within entries.
    return i < 0 ? nullptr : &catalogue().entries[size_t(i)];
}

bool ShopSettingKeys::isAmbiguous(QStringView bareKey, ShopSide side)
{
    // An unknown key falls back to -1, so only a key stored as -2 returns true.
    return catalogue().byBareKey.value(withSide(bareKey, side), -1) == -2;
}

QStringList ShopSettingKeys::indexItems(QStringView name, ShopSide side)
{
    const SettingDef* def = lookup(name, side);
    // Non-Index definitions keep an empty indexItems, so they also return an empty list.
    return def ? def->indexItems : QStringList();
}

QStringList ShopSettingKeys::sections()
{
    return catalogue().sections;
}

// Scans all entries with a case-insensitive comparison instead of using the hashes. An unknown
// section yields an empty vector.
std::vector<int> ShopSettingKeys::sectionEntries(QStringView section)
{
    std::vector<int> result;
    const auto& entries = catalogue().entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].section.compare(section, Qt::CaseInsensitive) == 0)
            result.push_back(int(i));
    }
    return result;
}

std::vector<int> ShopSettingKeys::displayOrderEntries()
{
    // A copy of the indices, in column order because the DispOrder rows were added in that order.
    return catalogue().displayOrder;
}

} // namespace zt
