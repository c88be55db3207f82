#include "gui/shop/ShopGenerationWindow.h"

#include "core/pricelist/Paths.h"
#include "core/base/UserMessages.h"
#include "gui/widgets/HelpPane.h"
#include "gui/widgets/ShellOpen.h"
#include "core/settings/ShopSettingKeys.h"
#include "core/settings/ShopSettings.h"
#include "gui/shop/CheckoutTableGrid.h"
#include "gui/shop/ShopGeneration.h"
#include "gui/shop/StyleSamples.h"
#include "gui/shop/ColourSetDialog.h"
#include "gui/shop/ThreeWayQuestion.h"
#include "core/pricelist/PriceListStore.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using zt::ColourBox;
using zt::SettingControls;
using zt::SettingKind;
using zt::ShopSettingKeys;
using zt::ShopSide;

namespace {

constexpr int kHelpScriptTopic = 1; // "cgiscript.rtf"
constexpr int kHelpOtherTopic = 2;  // "otherinfo.rtf"
const QString kHelpHeading = QStringLiteral(" Help on:  Other Details");
const QString kResetDir = QStringLiteral("tradeacc");
const QString kImageFilter = QStringLiteral("Gif's & Jpegs (*.gif *.jpg *.jpeg)");
const QStringList kInsertFilters = {QStringLiteral("Html Files (*.htm *.html)"), QStringLiteral("Text Files (*.txt)"),
                                    QStringLiteral("All Files (*)")};
const QString kInfoFilter = QStringLiteral("Price List Info File (*.If2)");

ShopSide other(ShopSide side)
{
    return side == ShopSide::Retail ? ShopSide::Reseller : ShopSide::Retail;
}

int sideIndex(ShopSide side)
{
    return side == ShopSide::Retail ? 0 : 1;
}

QString sided(const QString& text, ShopSide side)
{
    QString t = text;
    t.replace(QLatin1String("{S}"), QString(zt::sideLetter(side)));
    return t;
}

// The keys of the eleven colour sets: background, text, link, visited link, active link.
struct SetKeys {
    const char* section;
    const char* keys[5];
    bool sided;
};
const SetKeys kSetKeys[] = {
    {"Shop", {"BGCol", "TxtCol", "LnkCol", "VLnkCol", "ALnkCol"}, false},
    {"Frame", {"{S}BGCol", "{S}TxtCol", "{S}LnkCol", "{S}VLnkCol", "{S}AVLnkCol"}, true},
    {"Spec", {"{S}BGColBG", "{S}TxtColBG", "{S}LnkColBG", "{S}VLnkColBG", "{S}ALnkColBG"}, true},
    {"COut", {"{S}BGCol", "{S}TxtCol", "{S}LnkCol", "{S}VLnkCol", "{S}ALnkCol"}, true},
    {"COrd", {"{S}BGCol", "{S}TxtCol", "{S}LnkCol", "{S}VLnkCol", "{S}ALnkCol"}, true},
    {"CRtn", {"{S}BGCol", "{S}TxtCol", "{S}LnkCol", "{S}VLnkCol", "{S}ALnkCol"}, true},
};
// The first slot of each colour set; slots 36 and 37 are the checkout "Title Colors:" boxes.
const int kFirstSlot[ShopGenerationWindow::kColourSetCount] = {1, 6, 11, 16, 21, 26, 31, 38, 43, 48, 53};
const char* const kSetLabels[5] = {"BG Color:", "Text Color:", "Link Color:", "VLink Color:", "ALink Color:"};
const char* const kPreviewNames[ShopGenerationWindow::kColourSetCount] = {
    "richShop",   "richNavN",  "richNavR",  "richCatN", "richCatR", "richCheckN",
    "richCheckR", "richCompN", "richCompR", "richRtnN", "richRtnR",
};

QString setKeyName(int set, int role)
{
    const SetKeys& k = kSetKeys[set == 0 ? 0 : (set - 1) / 2 + 1];
    const ShopSide side = set > 0 && (set - 1) % 2 == 1 ? ShopSide::Reseller : ShopSide::Retail;
    return sided(QString::fromLatin1(k.section) + QLatin1Char('/') + QString::fromLatin1(k.keys[role]), side);
}

QScrollArea* scrolled(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

// ---- building pages ----------------------------------------------------------------------------------------------

// A column of labelled settings on a page: column 0 holds the copy check boxes (when the page has a copy mode),
// column 1 the labels, column 2 the controls.
struct ShopGenerationWindow::Form {
    ShopGenerationWindow* w;
    QWidget* page;
    QGridLayout* grid;
    QString prefix;  // of control names: "Shop", "Nav", "Spec", "COut", "COrd", "CGI", "CRtn", "Other", "Alt"
    QString section; // of the keys: "Shop", "Frame", ...
    ShopSide side = ShopSide::Retail;
    int row = 0;

    Form(ShopGenerationWindow* window, const QString& namePrefix, const QString& keySection, ShopSide s = ShopSide::Retail)
        : w(window), page(new QWidget), grid(new QGridLayout(page)), prefix(namePrefix), section(keySection), side(s)
    {
        grid->setColumnStretch(2, 1);
        grid->setVerticalSpacing(4);
    }

    int entryOf(const QString& key) const
    {
        const QString name = key.contains(QLatin1Char('/')) ? key : section + QLatin1Char('/') + key;
        const int e = ShopSettingKeys::find(sided(name, side), side);
        Q_ASSERT_X(e >= 0, "ShopGenerationWindow", qPrintable(QStringLiteral("unknown setting ") + name));
        return e;
    }
    QString nameOf(const char* kind, const QString& key) const
    {
        return QString::fromLatin1(kind) + prefix + sided(key.section(QLatin1Char('/'), -1), side);
    }
    QLabel* label(const QString& text, QWidget* buddy)
    {
        auto* l = new QLabel(text, page);
        l->setBuddy(buddy);
        return l;
    }
    void put(const QString& text, QWidget* control, QWidget* buddy = nullptr)
    {
        if (!text.isEmpty())
            grid->addWidget(label(text, buddy ? buddy : control), row, 1, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(control, row, 2);
        ++row;
    }
    void putRow(const QString& text, const QList<QWidget*>& widgets, QWidget* buddy = nullptr)
    {
        auto* cell = new QWidget(page);
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        for (QWidget* widget : widgets) {
            widget->setParent(cell);
            layout->addWidget(widget, qobject_cast<QLineEdit*>(widget) && !qobject_cast<ColourBox*>(widget) ? 1 : 0);
        }
        layout->addStretch(0);
        put(text, cell, buddy ? buddy : widgets.value(0));
    }

    QLineEdit* makeText(const QString& key, const QString& name = {})
    {
        auto* box = new QLineEdit(page);
        box->setObjectName(name.isEmpty() ? nameOf("txt", key) : name);
        w->m_controls.bindText(entryOf(key), box);
        return box;
    }
    // A text setting; files names of pictures and insert files get a picker button.
    QLineEdit* text(const QString& text, const QString& key, const QString& name = {})
    {
        QLineEdit* box = makeText(key, name);
        const QString bare = key.section(QLatin1Char('/'), -1);
        const bool image = bare.endsWith(QLatin1String("BGImage")) || bare == QLatin1String("Pic");
        const bool insert = bare.contains(QLatin1String("Html"));
        if (image || insert) {
            auto* pick = new QPushButton(QStringLiteral("..."), page);
            pick->setObjectName(QStringLiteral("spdPick") + box->objectName().mid(3));
            pick->setToolTip(QStringLiteral("Select File"));
            pick->setAutoDefault(false);
            pick->setFixedWidth(pick->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
            QObject::connect(pick, &QPushButton::clicked, w,
                             [window = w, box, image] { window->pickFile(box, image); });
            putRow(text, {box, pick}, box);
        } else {
            put(text, box);
        }
        return box;
    }
    QPlainTextEdit* memo(const QString& text, const QString& linesSection, const QString& name, int lines = 4)
    {
        auto* box = new QPlainTextEdit(page);
        box->setObjectName(name);
        box->setTabChangesFocus(true);
        box->setFixedHeight(box->fontMetrics().lineSpacing() * lines + 12);
        const int e = ShopSettingKeys::find(sided(linesSection, side), side);
        Q_ASSERT(e >= 0);
        w->m_controls.bindLines(e, box);
        grid->addWidget(label(text, box), row, 1, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(box, row, 2);
        ++row;
        return box;
    }
    QCheckBox* check(const QString& text, const QString& key)
    {
        auto* box = new QCheckBox(text, page);
        box->setObjectName(nameOf("chk", key));
        w->m_controls.bindFlag(entryOf(key), box);
        grid->addWidget(box, row++, 2);
        return box;
    }
    QComboBox* combo(const QString& text, const QString& key, const QString& name = {})
    {
        auto* box = new QComboBox(page);
        box->setObjectName(name.isEmpty() ? nameOf("cbo", key) : name);
        w->m_controls.bindIndex(entryOf(key), box);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        putRow(text, {box});
        return box;
    }
    QButtonGroup* radio(const QString& text, const QString& key, const QString& name, int columns)
    {
        const int e = entryOf(key);
        auto* group = new QButtonGroup(page);
        group->setObjectName(name);
        auto* box = new QWidget(page);
        box->setObjectName(name);
        auto* layout = new QGridLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        const QStringList items = ShopSettingKeys::entries()[size_t(e)].indexItems;
        for (int i = 0; i < items.size(); ++i) {
            auto* button = new QRadioButton(items.at(i), box);
            button->setObjectName(name + QString::number(i));
            group->addButton(button, i);
            layout->addWidget(button, i / columns, i % columns);
        }
        w->m_controls.bindIndex(e, group);
        put(text, box, group->button(0));
        return group;
    }
    // A colour box of a slot with its "Select Color" button.
    ColourBox* colour(const QString& text, const QString& key, int slot)
    {
        const int e = entryOf(key);
        QString name = nameOf("txt", key);
        if (name.endsWith(QLatin1String("BG")))
            name.chop(2); // Spec/NBGColBG is the box txtSpecNBGCol
        auto* box = new ColourBox(page);
        box->setObjectName(name);
        w->m_controls.bindColourBox(e, box);
        auto* button = new QPushButton(QStringLiteral("Select Color"), page);
        button->setObjectName(QStringLiteral("spdColor%1").arg(slot));
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, w, [window = w, slot] { window->selectColourClick(slot); });
        w->m_slots[size_t(slot)] = box;
        w->m_slotButtons[size_t(slot)] = button;
        w->m_slotEntries[size_t(slot)] = e;
        putRow(text, {box, button}, button);
        return box;
    }
    // A caption box without a text setting of its own (details cells, "Item Titles"): it shows a fixed text and
    // carries the colours of key (its "Txt" and "BG" keys).
    QLineEdit* display(const QString& text, const QString& key, const QString& shown)
    {
        auto* box = new QLineEdit(shown, page);
        box->setReadOnly(true);
        box->setObjectName(nameOf("txt", key));
        const QString name = sided(section + QLatin1Char('/') + key, side);
        w->m_displayBoxes.insert(name.toLower(), box);
        put(text, box);
        return box;
    }
    void heading(const QString& text) { grid->addWidget(::heading(text, page), row++, 1, 1, 2); }
    void finish() { grid->setRowStretch(row, 1); }
};

namespace {

// One item of a copy mode: its label and the settings copied with it ({S} for the side letter; a bare key is of the
// page's section).
struct CopyItemDef {
    const char* label;
    QStringList keys;
};

QStringList keys(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* k : list)
        out << QString::fromLatin1(k);
    return out;
}

QStringList withSuffix(const QStringList& list, const char* suffix)
{
    QStringList out;
    for (const QString& k : list)
        out << k + QLatin1String(suffix);
    return out;
}

const std::vector<CopyItemDef>& navItems()
{
    static const std::vector<CopyItemDef> items = {
        {"Page Title:", keys({"{S}PTitle"})},
        {"Max Cart Items:", keys({"{S}MaxCart"})},
        {"BG Image:", keys({"{S}BGImage"})},
        {"BG Color:", keys({"{S}BGCol"})},
        {"Text Color:", keys({"{S}TxtCol"})},
        {"Link Color:", keys({"{S}LnkCol"})},
        {"VLink Color:", keys({"{S}VLnkCol"})},
        {"ALink Color:", keys({"{S}AVLnkCol"})},
        {"Frame Height %:", keys({"{S}Height"})},
        {"Instructions:", keys({"{S}Instruct", "{S}InstructTxt", "{S}InstructBG"})},
        {"Goto Prices Title:", keys({"{S}Goto"})},
        {"Checkout Title:", keys({"{S}CheckOut", "{S}CheckOutBG"})},
        {"Empty Bag Title:", keys({"{S}Empty"})},
        {"Leave Shop Title:", keys({"{S}Leave"})},
        {"\"Cart is Full\"", keys({"{S}Full"})},
        {"Qty Must be >= 1:", keys({"{S}Qty"})},
        {"\"x\"  \"-\"  \"Add\"", keys({"{S}Added1", "{S}Added2", "{S}Added3"})},
        {"\"Cart is Empty\":", keys({"{S}IsEmpty"})},
        {"View Cart Title:", keys({"{S}View"})},
    };
    return items;
}

const std::vector<CopyItemDef>& checkoutItems()
{
    static const std::vector<CopyItemDef> items = {
        {"Order Info Heading:", keys({"{S}OIHead", "{S}OIHeadTxt"})},
        {"Order Information:", keys({"COut {S}About", "COut {S}About/{S}OInfoTxt"})},
        {"To Order Text:", keys({"{S}ToOrder", "{S}ToOrderTxt", "{S}ToOrderBG"})},
        {"Html Insert 1:", keys({"{S}Html1"})},
        {"Html Insert 2:", keys({"{S}Html2"})},
        {"Html Insert 3:", keys({"{S}Html3"})},
        {"Html Insert 4:", keys({"{S}Html4"})},
        {"Complete Title:", keys({"{S}Complete", "{S}CompleteBG"})},
        {"Clear Title:", keys({"{S}Clear", "{S}ClearBG"})},
        {"Cancel Title:", keys({"{S}Cancel", "{S}CancelBG"})},
        {"Sales Tax Title:", keys({"{S}TaxTitle"})},
        {"Yes/No", keys({"{S}TaxYes", "{S}TaxNo"})},
        {"None Selected", keys({"{S}NoneSelected"})},
        {"BG Image:", keys({"{S}BGImage"})},
        {"BG Color:", keys({"{S}BGCol"})},
        {"Text Color:", keys({"{S}TxtCol"})},
        {"Link Color:", keys({"{S}LnkCol"})},
        {"VLink Color:", keys({"{S}VLnkCol"})},
        {"ALink Color:", keys({"{S}ALnkCol"})},
    };
    return items;
}

// The section copy buttons: the page's section, the button's caption, the question asked on the retail side (the
// reseller side asks it with "Retail" for "ReSeller") and the settings copied.
struct SectionCopyDef {
    const char* section;
    const char* caption;
    const char* name; // of the button, after "spd" + prefix + side letter
    const char* question;
    QStringList keys;
};

// 0..2 category, 3..8 complete order, 9..14 order confirmation.
const std::vector<SectionCopyDef>& sectionCopies()
{
    static const std::vector<SectionCopyDef> copies = [] {
        const QStringList catTexts =
            keys({"{S}Title", "{S}HCode", "{S}HQty", "{S}HProd", "{S}HEx", "{S}HInc", "{S}DAdd"});
        const QStringList catBoxes = keys({"{S}Title", "{S}HCode", "{S}HQty", "{S}HProd", "{S}HEx", "{S}HInc",
                                           "{S}DCode", "{S}DProd", "{S}DEx", "{S}DInc"});
        const QStringList gridTexts = keys({"{S}Title", "{S}HCode", "{S}HQty", "{S}HProd", "{S}HEx", "{S}HTax",
                                            "{S}HTotal", "{S}CapSub", "{S}CapTax", "{S}CapSH", "{S}CapTotal"});
        const QStringList gridBoxes =
            gridTexts + keys({"{S}DCode", "{S}DQty", "{S}DProd", "{S}DEx", "{S}DTax", "{S}DTotal", "{S}DetSub",
                              "{S}DetTax", "{S}DetSH", "{S}DetTotal"});
        std::vector<SectionCopyDef> c;
        c.push_back({"Spec", "Text", "Text", "Apply the Text Values to the ReSeller Page?", catTexts});
        c.push_back(
            {"Spec", "Colors", "Colors", "Apply the Text Colors to the ReSeller Page?", withSuffix(catBoxes, "Txt")});
        c.push_back({"Spec", "Bg Colors", "BgColors", "Apply the Background Colors to the ReSeller Page?",
                     withSuffix(catBoxes, "BG") << QStringLiteral("{S}DAddBG")});
        for (const char* section : {"COrd", "CRtn"}) {
            const bool confirmation = QLatin1String(section) == QLatin1String("CRtn");
            c.push_back({section, "Text", "Text", "Apply Grid Text Values to ReSeller Page?", gridTexts});
            c.push_back({section, "Colors", "Colors", "Apply Grid Text Colors to ReSeller Page?",
                         withSuffix(gridBoxes, "Txt")});
            c.push_back({section, "Bg Colors", "BgColors", "Apply Grid Background Colors to ReSeller Page?",
                         withSuffix(gridBoxes, "BG")});
            c.push_back({section, "Apply", "PD", "Apply Section to ReSeller Page?",
                         confirmation ? keys({"{S}PDHead", "{S}PDHeadTxt", "{S}PDCaps", "{S}PDValues"})
                                      : keys({"{S}PDHead", "{S}PDHeadTxt", "{S}PDCapsTxt", "{S}PDValuesTxt"})});
            c.push_back(
                {section, "Apply", "Buttons", "Apply Button Settings to ReSeller Page?",
                 confirmation
                     ? keys({"{S}LBMsg", "{S}LBMsgTxt", "{S}LBMsgBG", "{S}LBTitle", "{S}LBTitleBG", "{S}RtnPage"})
                     : keys({"{S}SBMsg", "{S}SBMsgTxt", "{S}SBMsgBG", "{S}CBMsg", "{S}CBMsgTxt", "{S}CBMsgBG",
                             "{S}SBTitle", "{S}SBTitleBG", "{S}CBTitle", "{S}CBTitleBG"})});
            c.push_back({section, "Apply", confirmation ? "CompMsg" : "SendMsg",
                         confirmation ? "Apply Complete Order Message to ReSeller Page?"
                                      : "Apply Send Order Message to ReSeller Page?",
                         confirmation ? keys({"CRtn {S}Comp", "CRtn {S}Comp/{S}CompMsgTxt"})
                                      : keys({"COrd {S}Send", "COrd {S}Send/{S}SendMsgTxt"})});
        }
        return c;
    }();
    return copies;
}

// A key of a copy list as a catalogue name: bare keys belong to the section given.
QString fullName(const QString& section, const QString& key)
{
    if (key.contains(QLatin1Char('/')) || key.contains(QLatin1Char(' ')))
        return key;
    return section + QLatin1Char('/') + key;
}

} // namespace

// ---- creation ------------------------------------------------------------------------------------------------------

ShopGenerationWindow::ShopGenerationWindow(zt::PriceListStore& data, zt::UserMessages& messages, zt::ThreeWayQuestion& questions,
                         QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      m_data(data), m_messages(messages), m_questions(questions)
{
    setObjectName(QStringLiteral("frmHTMLGen"));
    m_slotEntries.fill(-1);
    m_controls.coloursChanged = [this] { refreshColours(); };

    m_dlgPic = new QFileDialog(this, QStringLiteral("Image File to Use"));
    m_dlgPic->setObjectName(QStringLiteral("dlgOpenPic"));
    m_dlgPic->setNameFilter(kImageFilter);
    m_dlgPic->setFileMode(QFileDialog::ExistingFile);
    m_dlgPic->setOption(QFileDialog::DontUseNativeDialog);
    m_dlgHtml = new QFileDialog(this, QStringLiteral("Html Insert File to Use"));
    m_dlgHtml->setObjectName(QStringLiteral("dlgOpenHtml"));
    m_dlgHtml->setNameFilters(kInsertFilters);
    m_dlgHtml->setFileMode(QFileDialog::ExistingFile);
    m_dlgHtml->setOption(QFileDialog::DontUseNativeDialog);
    m_colourDialog = new QColorDialog(this);
    m_colourDialog->setObjectName(QStringLiteral("dlgColor"));
    m_colourDialog->setOption(QColorDialog::DontUseNativeDialog);

    m_pageControl = new QTabWidget(this);
    m_pageControl->setObjectName(QStringLiteral("PageControl1"));
    buildShopPage();
    buildNavPage();
    buildCategoryPage();
    buildCheckoutPage();
    buildCompleteOrderPage();
    buildCgiPage();
    buildOtherPage();
    buildAlternativePage();
    bindCaptionColours();
    addCaptionMenus();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pageControl, 1);
    layout->addWidget(buildButtonRow());

    // Fits a 1366 x 768 screen with its task bar; smaller screens get what they have.
    QSize size(1240, 700);
    if (const QScreen* screen = QApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(20, 40));
    resize(size);

    // FormCreate: the list's default settings, the caption, the rules, the help panes.
    // Every control starts at its setting's default; the list's file then sets what it holds.
    showSettings(zt::ShopSettings());
    const QString defaults = m_data.listPath(zt::RelPath::DefaultInfoFile);
    if (QFileInfo(defaults).isFile())
        loadInfoFile(defaults);
    setWindowTitle(QStringLiteral("Zantrove 2001") + QLatin1Char(' ') + zt::RelPath::DataVersion +
                   QStringLiteral(" - HTML PriceList Generation"));
    applyTaxOptionRule();
    cboCGIScriptNameChange();
    cboAltCatDisplayTypeChange();
}

ShopGenerationWindow::~ShopGenerationWindow() = default;

int ShopGenerationWindow::entry(const QString& name, ShopSide side) const
{
    return ShopSettingKeys::find(sided(name, side), side);
}

QWidget* ShopGenerationWindow::colourSetPanel(Form& form, int set, bool withCopyChecks)
{
    // The five colour boxes of the set in the form, the preview and the "Select Page Colors" button beside them.
    const int firstRow = form.row;
    for (int role = 0; role < zt::ColourSet::kCount; ++role) {
        const QString key = setKeyName(set, role).section(QLatin1Char('/'), 1);
        form.colour(QString::fromLatin1(kSetLabels[role]), key, kFirstSlot[set] + role);
    }
    Q_UNUSED(withCopyChecks);
    auto* panel = new QWidget(form.page);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 0, 0, 0);
    auto* preview = new QTextEdit(panel);
    preview->setObjectName(QString::fromLatin1(kPreviewNames[set]));
    zt::ColourPreview::setUp(preview, zt::ColourSet{});
    m_previews[size_t(set)] = preview;
    auto* button = new QPushButton(QStringLiteral("Select Page Colors"), panel);
    button->setObjectName(QStringLiteral("spdPageColors%1").arg(set));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, set] { selectPageColorsClick(set); });
    m_pageColorButtons[size_t(set)] = button;
    layout->addWidget(preview);
    layout->addWidget(button);
    layout->addStretch();
    form.grid->addWidget(panel, firstRow, 3, zt::ColourSet::kCount, 1, Qt::AlignTop);
    return panel;
}

void ShopGenerationWindow::buildShopPage()
{
    auto* pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("pgcShop"));

    // General Details: what the front page shows.
    auto* general = new QWidget;
    Form left(this, QStringLiteral("Shop"), QStringLiteral("Shop"));
    left.text(QStringLiteral("Page Title:"), QStringLiteral("PTitle"));
    m_dependents[ShopSet].push_back(left.text(QStringLiteral("Company Title:"), QStringLiteral("Company")));
    left.text(QStringLiteral("Company Logo:"), QStringLiteral("Logo"));
    left.radio(QStringLiteral("Logo Position:"), QStringLiteral("LogoPos"), QStringLiteral("radShopLogoPos"), 4);
    left.text(QStringLiteral("Retail Button:"), QStringLiteral("Retail"));
    left.text(QStringLiteral("ReSeller Button:"), QStringLiteral("Reseller"));
    left.heading(QStringLiteral("More Info Line"));
    m_dependents[ShopSet].push_back(left.text(QStringLiteral("Left Text:"), QStringLiteral("Left")));
    left.text(QStringLiteral("E-Mail Address:"), QStringLiteral("EMail"));
    m_dependents[ShopSet].push_back(left.text(QStringLiteral("Click Text:"), QStringLiteral("Click")));
    m_dependents[ShopSet].push_back(left.text(QStringLiteral("Right Text:"), QStringLiteral("Right")));
    left.heading(QStringLiteral("Page Colors"));
    colourSetPanel(left, ShopSet);
    left.finish();

    Form right(this, QStringLiteral("Shop"), QStringLiteral("Shop"));
    m_dependents[ShopSet].push_back(
        right.memo(QStringLiteral("About Text:"), QStringLiteral("Shop About"), QStringLiteral("memShopAbout"), 6));
    m_dependents[ShopSet].push_back(right.text(QStringLiteral("Postal Heading:"), QStringLiteral("Postal")));
    m_dependents[ShopSet].push_back(right.memo(QStringLiteral("Postal Address:"), QStringLiteral("Shop Postal"),
                                               QStringLiteral("memShopPostal"), 5));
    right.finish();
    auto* generalLayout = new QHBoxLayout(general);
    generalLayout->addWidget(left.page, 3);
    generalLayout->addWidget(right.page, 2);
    pages->addTab(scrolled(general), QStringLiteral("General Details"));

    // Other Details: inserts, background picture, address, files and the reseller password.
    Form more(this, QStringLiteral("Shop"), QStringLiteral("Shop"));
    const char* const insertPlaces[6] = {
        "Copied in below the page title",   "Copied in below the company logo", "Copied in below the about text",
        "Copied in below the shop buttons", "Copied in below the e-mail line",  "Copied in below the postal address",
    };
    for (int i = 1; i <= 6; ++i)
        more.text(QStringLiteral("Html Insert %1:").arg(i), QStringLiteral("Html%1").arg(i))
            ->setToolTip(QString::fromLatin1(insertPlaces[i - 1]));
    more.text(QStringLiteral("BG Image:"), QStringLiteral("BGImage"));
    more.text(QStringLiteral("Server URL:"), QStringLiteral("ServerURL"));
    more.combo(QStringLiteral("Front Page File:"), QStringLiteral("File"));
    QLineEdit* rDir = more.makeText(QStringLiteral("RDir"));
    more.putRow(QStringLiteral("ReSeller Directory:"),
                {rDir, new QLabel(QStringLiteral("- NOTE: This will be the Password"))}, rDir);
    rDir->installEventFilter(this);
    more.text(QStringLiteral("Password Prompt:"), QStringLiteral("TxtPW"));
    more.check(QStringLiteral("ReSeller Password Required"), QStringLiteral("ReqPW"));
    more.text(QStringLiteral("Meta Description:"), QStringLiteral("MetaDesc"));
    more.memo(QStringLiteral("Meta Keywords:"), QStringLiteral("Shop Meta"), QStringLiteral("memShopMeta"), 4);
    more.finish();
    pages->addTab(scrolled(more.page), QStringLiteral("Other Details"));

    m_pageControl->addTab(pages, QStringLiteral("Shop File"));
}

void ShopGenerationWindow::buildCopyItems(Form& form, int checkout, int set)
{
    const ShopSide side = form.side;
    const auto& items = checkout ? checkoutItems() : navItems();
    const QString setBackground = setKeyName(set, zt::ColourSet::Background);
    for (int item = 1; item <= kCopyItems; ++item) {
        const CopyItemDef& def = items[size_t(item - 1)];
        const QString label = QString::fromLatin1(def.label);
        const QString first = fullName(form.section, def.keys.first());
        const bool colours = sided(first, side) == setBackground;
        for (int i = item; i <= (colours ? item + 4 : item); ++i) {
            auto* check = new QCheckBox(form.page);
            check->setObjectName(QStringLiteral("chk%1%2%3")
                                     .arg(zt::sideLetter(side))
                                     .arg(checkout ? QStringLiteral("COut") : QStringLiteral("Nav"))
                                     .arg(i));
            check->setChecked(true);
            check->setVisible(false);
            check->setToolTip(QStringLiteral("Copy this item"));
            m_copyChecks[size_t(checkout)][size_t(sideIndex(side))][size_t(i)] = check;
            form.grid->addWidget(check, form.row + i - item, 0);
        }
        if (colours) {
            colourSetPanel(form, set);
            item += 4;
            continue;
        }
        const int e = entry(first, side);
        switch (ShopSettingKeys::entries()[size_t(e)].kind) {
        case SettingKind::Index: form.combo(label, def.keys.first()); break;
        case SettingKind::Lines: {
            QPlainTextEdit* memo = form.memo(label, first, QStringLiteral("memCOut%1OInfo").arg(zt::sideLetter(side)));
            m_dependents[size_t(set)].push_back(memo);
            break;
        }
        default:
            if (def.keys.size() > 1 &&
                ShopSettingKeys::entries()[size_t(entry(fullName(form.section, def.keys.at(1)), side))].kind ==
                    SettingKind::Text) {
                QList<QWidget*> boxes;
                for (const QString& key : def.keys)
                    boxes << form.makeText(key);
                form.putRow(label, boxes);
            } else {
                QLineEdit* box = form.text(label, def.keys.first());
                if (checkout && item == 1)
                    m_dependents[size_t(set)].push_back(box);
            }
            break;
        }
    }
}

void ShopGenerationWindow::buildNavPage()
{
    auto* page = new QWidget;
    m_navSides = new QTabWidget(page);
    m_navSides->setObjectName(QStringLiteral("pgcNav"));
    for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
        Form form(this, QStringLiteral("Nav"), QStringLiteral("Frame"), side);
        const int set = side == ShopSide::Retail ? NavRetail : NavReseller;
        buildCopyItems(form, 0, set);
        form.finish();
        m_copyPanels[0][size_t(sideIndex(side))] = form.page;
        m_navSides->addTab(scrolled(form.page),
                           side == ShopSide::Retail ? QStringLiteral("Retail") : QStringLiteral("ReSeller"));
    }
    QHBoxLayout* buttons = copyModeButtons(0, QStringLiteral("Nav"), page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_navSides, 1);
    layout->addLayout(buttons);
    m_pageControl->addTab(page, QStringLiteral("Navigation Frame"));
}

QHBoxLayout* ShopGenerationWindow::copyModeButtons(int mode, const QString& prefix, QWidget* page)
{
    // The item copy mode of the navigation (0) or checkout (1) page: paste to the other side, apply, leave.
    auto* buttons = new QHBoxLayout;
    m_copyPaste[mode] = new QPushButton(QStringLiteral("Copy Items to the Other Side"), page);
    m_copyPaste[mode]->setObjectName(QStringLiteral("spd") + prefix + QStringLiteral("Paste"));
    m_copyAccept[mode] = new QPushButton(QStringLiteral("Apply Ticked Items"), page);
    m_copyAccept[mode]->setObjectName(QStringLiteral("spd") + prefix + QStringLiteral("Accept"));
    m_copyCancel[mode] = new QPushButton(QStringLiteral("Leave Copy Mode"), page);
    m_copyCancel[mode]->setObjectName(QStringLiteral("spd") + prefix + QStringLiteral("Cancel"));
    m_copyAccept[mode]->setEnabled(false);
    m_copyCancel[mode]->setEnabled(false);
    for (QPushButton* b : {m_copyPaste[mode], m_copyAccept[mode], m_copyCancel[mode]}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    const bool checkout = mode == 1;
    connect(m_copyPaste[mode], &QPushButton::clicked, this, [this, checkout] { copyPasteClick(checkout); });
    connect(m_copyAccept[mode], &QPushButton::clicked, this, [this, checkout] { copyAcceptClick(checkout); });
    connect(m_copyCancel[mode], &QPushButton::clicked, this, [this, checkout] { copyCancelClick(checkout); });
    return buttons;
}

QPushButton* ShopGenerationWindow::sectionCopyButton(int copy, ShopSide side, const QString& prefix)
{
    const SectionCopyDef& def = sectionCopies()[size_t(copy)];
    auto* button = new QPushButton(QString::fromLatin1(def.caption));
    button->setObjectName(QStringLiteral("spd") + prefix + QString(zt::sideLetter(side)) +
                          QString::fromLatin1(def.name));
    button->setAutoDefault(false);
    button->setToolTip(side == ShopSide::Retail ? QStringLiteral("Apply to Reseller")
                                                : QStringLiteral("Apply to Retail"));
    connect(button, &QPushButton::clicked, this, [this, copy, side] { runSectionCopy(copy, side); });
    return button;
}

QWidget* ShopGenerationWindow::gridCopyButtons(int first, ShopSide side, const QString& prefix)
{
    auto* box = new QGroupBox(side == ShopSide::Retail ? QStringLiteral("Apply to Reseller")
                                                       : QStringLiteral("Apply to Retail"));
    auto* layout = new QHBoxLayout(box);
    for (int copy = first; copy < first + 3; ++copy)
        layout->addWidget(sectionCopyButton(copy, side, prefix));
    return box;
}

void ShopGenerationWindow::buildCategoryPage()
{
    auto* page = new QWidget;
    m_catSides = new QTabWidget(page);
    m_catSides->setObjectName(QStringLiteral("pgcSpec"));
    for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
        const int set = side == ShopSide::Retail ? CatRetail : CatReseller;
        auto* sidePage = new QWidget;
        Form grid(this, QStringLiteral("Spec"), QStringLiteral("Spec"), side);
        grid.heading(QStringLiteral("Products Grid"));
        grid.text(QStringLiteral("Grid Title:"), QStringLiteral("{S}Title"));
        grid.text(QStringLiteral("Code Heading:"), QStringLiteral("{S}HCode"));
        grid.text(QStringLiteral("Qty Heading:"), QStringLiteral("{S}HQty"));
        grid.text(QStringLiteral("Product Heading:"), QStringLiteral("{S}HProd"));
        grid.text(QStringLiteral("Ex-Tax Heading:"), QStringLiteral("{S}HEx"));
        grid.text(QStringLiteral("Inc-Tax Heading:"), QStringLiteral("{S}HInc"));
        grid.display(QStringLiteral("Code Details:"), QStringLiteral("{S}DCode"), QStringLiteral("Codes"));
        grid.display(QStringLiteral("Product Details:"), QStringLiteral("{S}DProd"), QStringLiteral("Descriptions"));
        grid.display(QStringLiteral("Ex-Tax Details:"), QStringLiteral("{S}DEx"), QStringLiteral("Ex Prices"));
        grid.display(QStringLiteral("Inc-Tax Details:"), QStringLiteral("{S}DInc"), QStringLiteral("Inc Prices"));
        grid.text(QStringLiteral("Add Button:"), QStringLiteral("{S}DAdd"));
        grid.grid->addWidget(gridCopyButtons(0, side, QStringLiteral("Spec")), grid.row++, 1, 1, 2);
        grid.finish();

        Form more(this, QStringLiteral("Spec"), QStringLiteral("Spec"), side);
        more.text(QStringLiteral("Html Insert 1:"), QStringLiteral("{S}Html1"));
        more.text(QStringLiteral("Html Insert 2:"), QStringLiteral("{S}Html2"));
        m_dependents[size_t(set)].push_back(more.memo(QStringLiteral("About Specials:"),
                                                      QStringLiteral("Spec {S}About"),
                                                      QStringLiteral("memSpec%1About").arg(zt::sideLetter(side)), 5));
        more.text(QStringLiteral("BG Image:"), QStringLiteral("{S}BGImage"));
        more.heading(QStringLiteral("Page Colors"));
        colourSetPanel(more, set);
        more.finish();

        auto* layout = new QHBoxLayout(sidePage);
        layout->addWidget(grid.page, 1);
        layout->addWidget(more.page, 1);
        m_catSides->addTab(scrolled(sidePage),
                           side == ShopSide::Retail ? QStringLiteral("Retail") : QStringLiteral("ReSeller"));
    }
    // Below both sides: the specials picture and where category pictures go.
    Form shared(this, QStringLiteral("Spec"), QStringLiteral("Spec"));
    shared.text(QStringLiteral("Specials Picture:"), QStringLiteral("Pic"));
    shared.prefix = QStringLiteral("Other");
    shared.section = QStringLiteral("COther");
    shared.radio(QStringLiteral("Display Image:"), QStringLiteral("ShowBothCatPics"),
                 QStringLiteral("radOtherShowBothCatPics"), 5);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_catSides, 1);
    layout->addWidget(shared.page);
    m_pageControl->addTab(page, QStringLiteral("Category Frames"));
}

void ShopGenerationWindow::buildCheckoutPage()
{
    auto* page = new QWidget;
    m_checkoutSides = new QTabWidget(page);
    m_checkoutSides->setObjectName(QStringLiteral("pgcCOut"));
    using Column = zt::CheckoutTableModel::Column;
    const QList<Column> detailColumns = {{QStringLiteral("Use"), QStringLiteral("Use")},
                                         {QStringLiteral("Name"), QStringLiteral("Name")},
                                         {QStringLiteral("Max"), QStringLiteral("Max")},
                                         {QStringLiteral("Size"), QStringLiteral("Size")}};
    const QList<Column> paymentColumns = {{QStringLiteral("Use"), QStringLiteral("Use")},
                                          {QStringLiteral("Name"), QStringLiteral("Name")}};
    const QList<Column> deliveryColumns = {{QStringLiteral("Use"), QStringLiteral("Use")},
                                           {QStringLiteral("Name"), QStringLiteral("Name")},
                                           {QStringLiteral("Charge"), QStringLiteral("Charge")}};
    for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
        const QChar letter = zt::sideLetter(side);
        const int set = side == ShopSide::Retail ? CheckRetail : CheckReseller;
        auto* sub = new QTabWidget;
        sub->setObjectName(QStringLiteral("pgcCOut%1").arg(letter));
        m_checkoutPages[size_t(sideIndex(side))] = sub;

        auto gridPage = [&](const QString& table, const QList<Column>& columns, int column, Form& form) {
            auto* grid = new zt::CheckoutTableGrid(table, columns, m_messages, form.page);
            grid->setTable(m_data.table(column));
            m_grids.insert(table, grid);
            form.grid->addWidget(grid, form.row++, 1, 1, 3);
            form.grid->setRowStretch(form.row - 1, 1);
        };

        Form details(this, QStringLiteral("COut"), QStringLiteral("COut"), side);
        m_dependents[size_t(set)].push_back(details.text(QStringLiteral("Title:"), QStringLiteral("{S}PDTitle")));
        m_dependents[size_t(set)].push_back(
            details.text(QStringLiteral("E-Mail Title:"), QStringLiteral("{S}PDEMail")));
        details.colour(QStringLiteral("Title Colors:"), QStringLiteral("{S}PDCol"), side == ShopSide::Retail ? 36 : 37);
        gridPage(QString(letter) + QStringLiteral("PDet"), detailColumns,
                 side == ShopSide::Retail ? zt::ListSchema::NPDet : zt::ListSchema::RPDet, details);
        sub->addTab(details.page, QStringLiteral("Personal Details"));

        Form payment(this, QStringLiteral("COut"), QStringLiteral("COut"), side);
        m_dependents[size_t(set)].push_back(payment.text(QStringLiteral("Title:"), QStringLiteral("{S}PMTitle")));
        gridPage(QString(letter) + QStringLiteral("PMeth"), paymentColumns,
                 side == ShopSide::Retail ? zt::ListSchema::NPMeth : zt::ListSchema::RPMeth, payment);
        sub->addTab(payment.page, QStringLiteral("Payment Methods"));

        Form delivery(this, QStringLiteral("COut"), QStringLiteral("COut"), side);
        m_dependents[size_t(set)].push_back(delivery.text(QStringLiteral("Title:"), QStringLiteral("{S}DMTitle")));
        gridPage(QString(letter) + QStringLiteral("DMeth"), deliveryColumns,
                 side == ShopSide::Retail ? zt::ListSchema::NDMeth : zt::ListSchema::RDMeth, delivery);
        sub->addTab(delivery.page, QStringLiteral("Delivery Methods"));

        Form more(this, QStringLiteral("COut"), QStringLiteral("COut"), side);
        buildCopyItems(more, 1, set);
        more.finish();
        m_copyPanels[1][size_t(sideIndex(side))] = more.page;
        sub->addTab(scrolled(more.page), QStringLiteral("Other Details"));
        connect(sub, &QTabWidget::currentChanged, this, &ShopGenerationWindow::judgeCheckoutCopyButton);

        m_checkoutSides->addTab(sub, side == ShopSide::Retail ? QStringLiteral("Retail") : QStringLiteral("ReSeller"));
    }
    connect(m_checkoutSides, &QTabWidget::currentChanged, this, &ShopGenerationWindow::judgeCheckoutCopyButton);

    QHBoxLayout* buttons = copyModeButtons(1, QStringLiteral("COut"), page);
    m_copyPaste[1]->setEnabled(false); // until a page with items to copy shows
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_checkoutSides, 1);
    layout->addLayout(buttons);
    m_pageControl->addTab(page, QStringLiteral("Checkout Frame"));
}

// The grid and captions of the order summary (COrd) or of the order confirmation (CRtn) for one side.
QWidget* ShopGenerationWindow::buildOrderPageSide(const QString& section, ShopSide side, bool confirmation)
{
    const QString prefix = section;
    const int set = confirmation ? (side == ShopSide::Retail ? RtnRetail : RtnReseller)
                                 : (side == ShopSide::Retail ? CompRetail : CompReseller);
    const int firstCopy = confirmation ? 9 : 3;
    const QChar letter = zt::sideLetter(side);
    auto* sidePage = new QWidget;

    Form grid(this, prefix, section, side);
    grid.heading(QStringLiteral("Order Grid"));
    grid.text(QStringLiteral("Grid Title:"), QStringLiteral("{S}Title"));
    const char* const headings[6][3] = {
        {"Code Heading:", "{S}HCode", ""}, {"Qty Heading:", "{S}HQty", ""}, {"Product Heading:", "{S}HProd", ""},
        {"Ex-Tax Heading:", "{S}HEx", ""}, {"Tax Heading:", "{S}HTax", ""}, {"Total Heading:", "{S}HTotal", ""},
    };
    for (const auto& h : headings)
        grid.text(QString::fromLatin1(h[0]), QString::fromLatin1(h[1]));
    const char* const details[6][3] = {
        {"Code Details:", "{S}DCode", "Codes"},           {"Qty Details:", "{S}DQty", "Quantities"},
        {"Product Details:", "{S}DProd", "Descriptions"}, {"Ex-Tax Details:", "{S}DEx", "Ex Prices"},
        {"Tax Details:", "{S}DTax", "Tax Amounts"},       {"Total Details:", "{S}DTotal", "Line Totals"},
    };
    for (const auto& d : details)
        grid.display(QString::fromLatin1(d[0]), QString::fromLatin1(d[1]), QString::fromLatin1(d[2]));
    grid.finish();

    Form totals(this, prefix, section, side);
    totals.heading(QStringLiteral("Totals"));
    totals.text(QStringLiteral("Sub-Total Caption:"), QStringLiteral("{S}CapSub"));
    totals.text(QStringLiteral("Sales Tax Caption:"), QStringLiteral("{S}CapTax"));
    totals.text(QStringLiteral("S&&H Caption:"), QStringLiteral("{S}CapSH"));
    totals.text(QStringLiteral("Total Cost Caption:"), QStringLiteral("{S}CapTotal"));
    totals.display(QStringLiteral("Sub-Total Amount:"), QStringLiteral("{S}DetSub"), QStringLiteral("Sub-Total"));
    totals.display(QStringLiteral("Sales Tax Amount:"), QStringLiteral("{S}DetTax"), QStringLiteral("Sales Tax"));
    totals.display(QStringLiteral("S&&H Amount:"), QStringLiteral("{S}DetSH"), QStringLiteral("S&H"));
    totals.display(QStringLiteral("Total Cost Amount:"), QStringLiteral("{S}DetTotal"), QStringLiteral("Total Cost"));
    totals.grid->addWidget(gridCopyButtons(firstCopy, side, prefix), totals.row++, 1, 1, 2);

    // Personal details, with the button that copies them.
    auto* pdLabel = new QWidget(totals.page);
    auto* pdLayout = new QHBoxLayout(pdLabel);
    pdLayout->setContentsMargins(0, 8, 0, 0);
    pdLayout->addWidget(::heading(QStringLiteral("Personal Details:"), pdLabel));
    pdLayout->addWidget(sectionCopyButton(firstCopy + 3, side, prefix));
    pdLayout->addStretch();
    totals.grid->addWidget(pdLabel, totals.row++, 1, 1, 2);
    m_dependents[size_t(set)].push_back(totals.text(QStringLiteral("Heading:"), QStringLiteral("{S}PDHead")));
    m_dependents[size_t(set)].push_back(
        totals.display(QString(), confirmation ? QStringLiteral("{S}PDCaps") : QStringLiteral("{S}PDCaps"),
                       QStringLiteral("Item Titles")));
    m_dependents[size_t(set)].push_back(
        totals.display(QString(), QStringLiteral("{S}PDValues"), QStringLiteral("Item Values")));
    totals.finish();

    Form more(this, prefix, section, side);
    auto* buttonsHead = new QWidget(more.page);
    auto* bhLayout = new QHBoxLayout(buttonsHead);
    bhLayout->setContentsMargins(0, 0, 0, 0);
    bhLayout->addWidget(
        ::heading(confirmation ? QStringLiteral("Leave Shop Button:") : QStringLiteral("Order Buttons:"), buttonsHead));
    bhLayout->addWidget(sectionCopyButton(firstCopy + 4, side, prefix));
    bhLayout->addStretch();
    more.grid->addWidget(buttonsHead, more.row++, 1, 1, 2);
    if (confirmation) {
        more.text(QStringLiteral("Leave Message:"), QStringLiteral("{S}LBMsg"));
        more.text(QStringLiteral("Leave Button Title:"), QStringLiteral("{S}LBTitle"));
        more.text(QStringLiteral("Return Page Address:"), QStringLiteral("{S}RtnPage"));
    } else {
        more.text(QStringLiteral("Send Message:"), QStringLiteral("{S}SBMsg"));
        more.text(QStringLiteral("Send Button Title:"), QStringLiteral("{S}SBTitle"));
        more.text(QStringLiteral("Cancel Message:"), QStringLiteral("{S}CBMsg"));
        more.text(QStringLiteral("Cancel Button Title:"), QStringLiteral("{S}CBTitle"));
        more.text(QStringLiteral("Remove Link Text:"), QStringLiteral("{S}Remove"));
    }
    auto* msgHead = new QWidget(more.page);
    auto* mhLayout = new QHBoxLayout(msgHead);
    mhLayout->setContentsMargins(0, 8, 0, 0);
    mhLayout->addWidget(::heading(
        confirmation ? QStringLiteral("Completed Order Message:") : QStringLiteral("Send Order Message:"), msgHead));
    mhLayout->addWidget(sectionCopyButton(firstCopy + 5, side, prefix));
    mhLayout->addStretch();
    more.grid->addWidget(msgHead, more.row++, 1, 1, 2);
    m_dependents[size_t(set)].push_back(more.memo(
        QString(), confirmation ? QStringLiteral("CRtn {S}Comp") : QStringLiteral("COrd {S}Send"),
        confirmation ? QStringLiteral("memCRtn%1CompMsg").arg(letter) : QStringLiteral("memCOrd%1SendMsg").arg(letter),
        4));
    more.text(QStringLiteral("BG Image:"), QStringLiteral("{S}BGImage"));
    more.heading(QStringLiteral("Page Colors"));
    colourSetPanel(more, set);
    more.finish();

    auto* layout = new QHBoxLayout(sidePage);
    layout->addWidget(grid.page, 1);
    layout->addWidget(totals.page, 1);
    layout->addWidget(more.page, 1);
    return scrolled(sidePage);
}

void ShopGenerationWindow::buildCompleteOrderPage()
{
    m_compSides = new QTabWidget;
    m_compSides->setObjectName(QStringLiteral("pgcCOrd"));
    for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller})
        m_compSides->addTab(buildOrderPageSide(QStringLiteral("COrd"), side, false),
                            side == ShopSide::Retail ? QStringLiteral("Retail") : QStringLiteral("ReSeller"));
    m_pageControl->addTab(m_compSides, QStringLiteral("Complete Order Frame"));
}

namespace {

QWidget* helpPanel(const zt::Paths& paths, int topic, const QString& name)
{
    auto* panel = new QWidget;
    auto* title = new QLabel(kHelpHeading, panel);
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    title->setPalette(pal);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    auto* pane = new zt::HelpPane(panel);
    pane->setObjectName(name);
    zt::loadHelpTopic(paths, topic, pane);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(pane, 1);
    return panel;
}

} // namespace

void ShopGenerationWindow::buildCgiPage()
{
    m_cgiPages = new QTabWidget;
    m_cgiPages->setObjectName(QStringLiteral("pgcCGI"));

    auto* details = new QWidget;
    Form form(this, QStringLiteral("CGI"), QStringLiteral("CGI"));
    auto* script = form.combo(QStringLiteral("Script to Use:"), QStringLiteral("ScriptName"));
    form.text(QStringLiteral("Path to Script:"), QStringLiteral("ScriptPath"));
    form.text(QStringLiteral("Path to Perl Interpreter:"), QStringLiteral("Perl"));
    form.text(QStringLiteral("Path to Sendmail Program:"), QStringLiteral("SendMail"));
    auto* openMail = new QComboBox(form.page);
    openMail->setObjectName(QStringLiteral("cboCGIOpenMail"));
    m_controls.bindIndex(form.entryOf(QStringLiteral("OpenMailLine")), openMail);
    auto* openMailLabel = new QLabel(QStringLiteral("Open Mail Line in Cgi-Script:"), form.page);
    openMailLabel->setObjectName(QStringLiteral("lblCGIOpenMail"));
    openMailLabel->setBuddy(openMail);
    form.grid->addWidget(openMailLabel, form.row, 1, Qt::AlignRight | Qt::AlignVCenter);
    form.grid->addWidget(openMail, form.row++, 2, Qt::AlignLeft);
    form.text(QStringLiteral("Email Address to Send Order To:"), QStringLiteral("EMail"),
              QStringLiteral("txtCGIEmail"));
    form.text(QStringLiteral("BigPond UserName:"), QStringLiteral("BPUserName"), QStringLiteral("txtCGIUserName"));
    form.text(QStringLiteral("Http Address to Html Response File:"), QStringLiteral("BPResponseURL"),
              QStringLiteral("txtCGIResponseURL"));
    form.text(QStringLiteral("Path to orders.html file:"), QStringLiteral("OrderFilePath"),
              QStringLiteral("txtCGIPathToOrderFile"));
    form.finish();
    connect(script, &QComboBox::currentIndexChanged, this, &ShopGenerationWindow::cboCGIScriptNameChange);
    connect(openMail, &QComboBox::currentIndexChanged, this, &ShopGenerationWindow::cboCGIScriptNameChange);
    auto* detailsLayout = new QHBoxLayout(details);
    detailsLayout->addWidget(form.page, 3);
    detailsLayout->addWidget(helpPanel(m_data.paths(), kHelpScriptTopic, QStringLiteral("memCGIHelp")), 2);
    m_cgiPages->addTab(details, QStringLiteral("Script Details"));

    m_rtnSides = new QTabWidget;
    m_rtnSides->setObjectName(QStringLiteral("pgcCRtn"));
    for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller})
        m_rtnSides->addTab(buildOrderPageSide(QStringLiteral("CRtn"), side, true),
                           side == ShopSide::Retail ? QStringLiteral("Retail") : QStringLiteral("ReSeller"));
    m_cgiPages->addTab(m_rtnSides, QStringLiteral("Order Confirmation"));
    m_pageControl->addTab(m_cgiPages, QStringLiteral("Cgi Script Setup"));
}

void ShopGenerationWindow::buildOtherPage()
{
    auto* page = new QWidget;
    Form form(this, QStringLiteral("Other"), QStringLiteral("COther"));
    form.check(QStringLiteral("Show Tax Ex Prices"), QStringLiteral("ShowEx"));
    form.check(QStringLiteral("Create Reseller Price List"), QStringLiteral("RCreate"));
    form.check(QStringLiteral("Show Sales Tax Separately"), QStringLiteral("TaxSep"));
    form.check(QStringLiteral("Add Sales Tax to S&&H Costs"), QStringLiteral("TaxSH"));
    QLineEdit* rate = form.text(QStringLiteral("S&&H Tax Rate:"), QStringLiteral("SHRate"));
    rate->installEventFilter(this);
    rate->setMaximumWidth(rate->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 16);
    form.text(QStringLiteral("Page File Extension:"), QStringLiteral("FileExt"))
        ->setMaximumWidth(rate->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 16);
    form.check(QStringLiteral("ReSeller Pages Use the Retail Thumbnails"), QStringLiteral("UseSameThumb"));
    form.check(QStringLiteral("ReSeller Pages Use the Retail Category Pictures"), QStringLiteral("UseSameCatPics"));

    auto* order = new QGroupBox(QStringLiteral("Column Display Order"), form.page);
    auto* list = new QListWidget(order);
    list->setObjectName(QStringLiteral("lstOtherDispOrder"));
    m_controls.bindDisplayOrder(list);
    list->setFixedHeight(list->sizeHintForRow(0) * 5 + 8);
    list->setMaximumWidth(200);
    auto* up = new QPushButton(QStringLiteral("Move &Up"), order);
    up->setObjectName(QStringLiteral("spdOtherUp"));
    auto* down = new QPushButton(QStringLiteral("Move &Down"), order);
    down->setObjectName(QStringLiteral("spdOtherDown"));
    for (QPushButton* b : {up, down})
        b->setAutoDefault(false);
    connect(up, &QPushButton::clicked, this, &ShopGenerationWindow::spdOtherUpClick);
    connect(down, &QPushButton::clicked, this, &ShopGenerationWindow::spdOtherDownClick);
    auto* orderButtons = new QVBoxLayout;
    orderButtons->addWidget(up);
    orderButtons->addWidget(down);
    orderButtons->addStretch();
    auto* orderLayout = new QHBoxLayout(order);
    orderLayout->addWidget(list);
    orderLayout->addLayout(orderButtons);
    orderLayout->addStretch();
    form.grid->addWidget(order, form.row++, 1, 1, 2);
    form.finish();

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(form.page, 3);
    layout->addWidget(helpPanel(m_data.paths(), kHelpOtherTopic, QStringLiteral("memOtherHelp")), 2);
    m_pageControl->addTab(page, QStringLiteral("Other Details"));
}

void ShopGenerationWindow::buildAlternativePage()
{
    auto* pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("pgcAlt"));

    Form cat(this, QStringLiteral("Alt"), QStringLiteral("CAlternative"));
    auto* type = cat.combo(QStringLiteral("Category Frames Display Style:"), QStringLiteral("CatDispType"),
                           QStringLiteral("cboAltCatDisplayType"));
    for (int i = 0; i < 2; ++i) {
        m_catSamples[i] = new QLabel(cat.page);
        m_catSamples[i]->setObjectName(i == 0 ? QStringLiteral("imgAltCatStandard") : QStringLiteral("imgAltCatAlt1"));
        m_catSamples[i]->setPixmap(zt::categoryStyleSample(i));
        cat.grid->addWidget(m_catSamples[i], cat.row++, 2, Qt::AlignLeft);
    }
    cat.finish();
    connect(type, &QComboBox::currentIndexChanged, this, &ShopGenerationWindow::cboAltCatDisplayTypeChange);
    pages->addTab(cat.page, QStringLiteral("Category Frame Display Types"));

    auto* nav = new QWidget;
    auto* navLayout = new QVBoxLayout(nav);
    navLayout->addWidget(new QLabel(QStringLiteral("Select the Style of Navigation frame you want to use:"), nav));
    auto* group = new QButtonGroup(nav);
    group->setObjectName(QStringLiteral("radNavFrameStyle"));
    auto* samples = new QGridLayout;
    const int e = entry(QStringLiteral("CAlternative/NavFrameStyle"));
    const QStringList items = ShopSettingKeys::entries()[size_t(e)].indexItems;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), nav);
        button->setObjectName(QStringLiteral("radNavFrameStyle%1").arg(i));
        group->addButton(button, i);
        auto* picture = new QLabel(nav);
        picture->setObjectName(QStringLiteral("imgNavStyle%1").arg(i + 1));
        picture->setPixmap(zt::navigationStyleSample(i));
        samples->addWidget(button, i / 2, (i % 2) * 2, Qt::AlignRight);
        samples->addWidget(picture, i / 2, (i % 2) * 2 + 1, Qt::AlignLeft);
    }
    m_controls.bindIndex(e, group);
    navLayout->addLayout(samples);
    navLayout->addStretch();
    pages->addTab(nav, QStringLiteral("Navigation Frame Display Types"));
    m_pageControl->addTab(pages, QStringLiteral("Alternative Settings"));
}

QWidget* ShopGenerationWindow::buildButtonRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    struct Button {
        const char* name;
        const char* text;
        const char* hint;
        void (ShopGenerationWindow::*click)();
    };
    const Button buttons[] = {
        {"cmdGenerate", "&Generate", "Generate the shop's pages", &ShopGenerationWindow::cmdGenerateClick},
        {"cmdCancel", "&Finish", "Close this window (settings not saved are lost)", nullptr},
        {"cmdSave", "&Save", "Save the settings to an information file", &ShopGenerationWindow::cmdSaveClick},
        {"cmdOpen", "&Open", "Open an information file", &ShopGenerationWindow::cmdOpenClick},
        {"btnHelp", "&Help", "Help on this window", &ShopGenerationWindow::btnHelpClick},
    };
    layout->addStretch();
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), row);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(QString::fromLatin1(b.hint));
        button->setAutoDefault(false);
        if (b.click)
            connect(button, &QPushButton::clicked, this, b.click);
        else
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
        layout->addWidget(button);
        m_buttonRow.push_back(button);
    }
    return row;
}

// The text and background colour keys of caption boxes, found from the catalogue: a colour key of a Lines
// section belongs to its multi-line box; "...Txt" is the text colour and "...BG" the background of the box of the
// key without the suffix; the bare caption and value colours of the order confirmation are text colours.
void ShopGenerationWindow::bindCaptionColours()
{
    const auto& entries = ShopSettingKeys::entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const zt::SettingDef& d = entries[i];
        if (d.kind != SettingKind::Colour || m_controls.isBound(int(i)))
            continue;
        QString base = d.key;
        SettingControls::CaptionRole role = SettingControls::CaptionRole::Text;
        QWidget* box = nullptr;
        if (ShopSettingKeys::lookup(d.section) && ShopSettingKeys::lookup(d.section)->kind == SettingKind::Lines) {
            box = m_controls.control(ShopSettingKeys::find(d.section));
        } else {
            if (base.endsWith(QLatin1String("Txt"))) {
                base.chop(3);
            } else if (base.endsWith(QLatin1String("BG"))) {
                base.chop(2);
                role = SettingControls::CaptionRole::Background;
            }
            const QString name = d.section + QLatin1Char('/') + base;
            box = m_displayBoxes.value(name.toLower());
            if (!box)
                box = m_controls.control(ShopSettingKeys::find(name));
        }
        Q_ASSERT_X(box, "ShopGenerationWindow", qPrintable(QStringLiteral("no box for ") + d.name()));
        if (box)
            m_controls.bindCaptionColour(int(i), box, role);
    }
}

void ShopGenerationWindow::addCaptionMenus()
{
    for (QWidget* box : m_controls.captionBoxes()) {
        auto* menu = new QMenu(box);
        menu->setObjectName(QStringLiteral("pop") + box->objectName());
        QAction* text = menu->addAction(QStringLiteral("Text Color"));
        text->setObjectName(QStringLiteral("mnuTextColor"));
        connect(text, &QAction::triggered, this,
                [this, box] { captionColourClick(box, SettingControls::CaptionRole::Text); });
        if (m_controls.captionEntry(box, SettingControls::CaptionRole::Background) >= 0) {
            QAction* back = menu->addAction(QStringLiteral("Background Color"));
            back->setObjectName(QStringLiteral("mnuBackgroundColor"));
            connect(back, &QAction::triggered, this,
                    [this, box] { captionColourClick(box, SettingControls::CaptionRole::Background); });
        }
        m_captionMenus.insert(box, menu);
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, [box, menu](const QPoint& at) {
            QWidget* origin = box;
            if (auto* area = qobject_cast<QAbstractScrollArea*>(box))
                origin = area->viewport();
            menu->popup(origin->mapToGlobal(at));
        });
        box->setToolTip(QStringLiteral("Right-click to choose its colors"));
    }
}

// ---- settings and information files -----------------------------------------------------------------------------

zt::ShopSettings ShopGenerationWindow::settings() const
{
    zt::ShopSettings s;
    m_controls.store(s);
    return s;
}

void ShopGenerationWindow::showSettings(const zt::ShopSettings& settings)
{
    m_controls.show(settings);
}

bool ShopGenerationWindow::loadInfoFile(const QString& path)
{
    // The settings a load does not read (the checkout inserts) keep what the window holds.
    zt::ShopSettings s = settings();
    QString error;
    if (!s.load(path, &error)) {
        m_messages.error(error);
        return false;
    }
    showSettings(s);
    return true;
}

bool ShopGenerationWindow::saveInfoFile(const QString& path)
{
    QString error;
    if (!settings().save(path, &error)) {
        m_messages.error(error);
        return false;
    }
    return true;
}

void ShopGenerationWindow::cmdSaveClick()
{
    QFileDialog dialog(this, QStringLiteral("Save Information File"), m_data.listPath(), kInfoFilter);
    dialog.setObjectName(QStringLiteral("dlgSaveInfo"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("IF2"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        m_messages.message(QStringLiteral("Info Has Not Been Saved"));
        return;
    }
    saveInfoFile(dialog.selectedFiles().constFirst());
}

void ShopGenerationWindow::cmdOpenClick()
{
    QFileDialog dialog(this, QStringLiteral("Open Information File"), m_data.listPath(), kInfoFilter);
    dialog.setObjectName(QStringLiteral("dlgOpenInfo"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("IF2"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    if (loadInfoFile(dialog.selectedFiles().constFirst())) {
        applyTaxOptionRule();
        cboCGIScriptNameChange();
        cboAltCatDisplayTypeChange();
    }
}

void ShopGenerationWindow::btnHelpClick()
{
    zt::shellOpenFile(QStringLiteral("hlp0400.html"), QString(), m_data.paths().native(zt::RelPath::HelpDir),
                      zt::ShowMode::Maximised);
}

void ShopGenerationWindow::cmdGenerateClick()
{
    zt::ShopSettings s = settings();
    QString frontPage;
    const bool complete = zt::generateShop(m_data, s, m_messages, this, &frontPage);
    // The run may have reset the reseller folder's name and filled in the click text.
    for (const char* key : {"Shop/RDir", "Shop/Click"}) {
        const int e = entry(QString::fromLatin1(key));
        SettingControls::Value v;
        v.text = s.text(QString::fromLatin1(key));
        if (m_controls.value(e).text.trimmed() != v.text)
            m_controls.setValue(e, v);
    }
    if (complete && QFileInfo(frontPage).isFile() &&
        m_messages.question(
            QStringLiteral("Open the shop's front page (%1) in the web browser?").arg(QFileInfo(frontPage).fileName())))
        zt::shellOpenFile(frontPage, QString(), QString(), zt::ShowMode::Normal);
}

void ShopGenerationWindow::showEvent(QShowEvent* event)
{
    m_dlgPic->setDirectory(m_data.listPath(zt::RelPath::ImageDir));
    m_dlgHtml->setDirectory(m_data.listPath(zt::RelPath::InsertDir));
    QDialog::showEvent(event);
}

void ShopGenerationWindow::pickFile(QLineEdit* box, bool image)
{
    QFileDialog* dialog = image ? m_dlgPic : m_dlgHtml;
    dialog->selectFile(QString());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    box->setText(QFileInfo(dialog->selectedFiles().constFirst()).fileName());
}

// ---- controls by name -----------------------------------------------------------------------------------------------

QWidget* ShopGenerationWindow::control(const QString& name, ShopSide side) const
{
    return m_controls.control(entry(name, side));
}

ColourBox* ShopGenerationWindow::slotBox(int slot) const
{
    return slot >= 1 && slot <= kSlotCount ? m_slots[size_t(slot)] : nullptr;
}

QPushButton* ShopGenerationWindow::slotButton(int slot) const
{
    return slot >= 1 && slot <= kSlotCount ? m_slotButtons[size_t(slot)] : nullptr;
}

QTextEdit* ShopGenerationWindow::preview(int set) const
{
    return set >= 0 && set < kColourSetCount ? m_previews[size_t(set)] : nullptr;
}

QPushButton* ShopGenerationWindow::pageColorsButton(int set) const
{
    return set >= 0 && set < kColourSetCount ? m_pageColorButtons[size_t(set)] : nullptr;
}

zt::ColourSet ShopGenerationWindow::colourSet(int set) const
{
    zt::ColourSet s;
    for (int role = 0; role < zt::ColourSet::kCount; ++role)
        s.colours[size_t(role)] = m_controls.colour(entry(setKeyName(set, role)));
    return s;
}

QMenu* ShopGenerationWindow::captionMenu(QWidget* box) const
{
    return m_captionMenus.value(box);
}

QTabWidget* ShopGenerationWindow::checkoutPages(ShopSide side) const
{
    return m_checkoutPages[size_t(sideIndex(side))];
}

QCheckBox* ShopGenerationWindow::copyCheck(bool checkout, ShopSide side, int item) const
{
    if (item < 1 || item > kCopyItems)
        return nullptr;
    return m_copyChecks[checkout ? 1 : 0][size_t(sideIndex(side))][size_t(item)];
}

zt::CheckoutTableGrid* ShopGenerationWindow::checkoutGrid(const QString& table) const
{
    return m_grids.value(table);
}

// ---- field rules ----------------------------------------------------------------------------------------------------

void ShopGenerationWindow::applyTaxOptionRule()
{
    zt::Table* registry = m_data.registry();
    const bool regional =
        registry && registry->row() >= 0 && !registry->isNull(u"TAXOPTION") && registry->integer(u"TAXOPTION") == 1;
    auto* showEx = static_cast<QCheckBox*>(control(QStringLiteral("COther/ShowEx")));
    QWidget* rate = control(QStringLiteral("COther/SHRate"));
    if (regional)
        showEx->setChecked(false);
    showEx->setEnabled(!regional);
    rate->setEnabled(!regional);
}

void ShopGenerationWindow::paintScriptBox(QWidget* box, bool enabled, bool normalBackground)
{
    box->setEnabled(enabled);
    const QPalette app = QApplication::palette();
    zt::paintTextBox(box, QColor(), normalBackground ? app.color(QPalette::Base) : app.color(QPalette::Button));
}

void ShopGenerationWindow::cboCGIScriptNameChange()
{
    int script = static_cast<QComboBox*>(control(QStringLiteral("CGI/ScriptName")))->currentIndex();
    if (script < 0)
        script = 0; // nothing chosen: as the user-defined form
    const bool mail = script == 1 || script == 2;
    const bool bigPond = script == 3;
    const bool file = script == 4;
    paintScriptBox(control(QStringLiteral("CGI/Perl")), mail || file, mail || file);
    paintScriptBox(control(QStringLiteral("CGI/SendMail")), mail, mail);
    paintScriptBox(control(QStringLiteral("CGI/EMail")), mail || bigPond, mail || bigPond);
    paintScriptBox(control(QStringLiteral("CGI/BPUserName")), bigPond, bigPond);
    paintScriptBox(control(QStringLiteral("CGI/BPResponseURL")), bigPond, bigPond);
    paintScriptBox(control(QStringLiteral("CGI/OrderFilePath")), true, file);
    QWidget* openMail = control(QStringLiteral("CGI/OpenMailLine"));
    openMail->setVisible(mail);
    if (auto* label = findChild<QLabel*>(QStringLiteral("lblCGIOpenMail")))
        label->setVisible(mail);
}

void ShopGenerationWindow::cboAltCatDisplayTypeChange()
{
    const int type = static_cast<QComboBox*>(control(QStringLiteral("CAlternative/CatDispType")))->currentIndex();
    for (int i = 0; i < 2; ++i)
        m_catSamples[i]->setVisible(i == type);
}

void ShopGenerationWindow::txtOtherSHRateExit()
{
    auto* box = static_cast<QLineEdit*>(control(QStringLiteral("COther/SHRate")));
    const QString text = box->text().trimmed();
    if (text.isEmpty()) {
        box->setText(QStringLiteral("0.00"));
        return;
    }
    QLocale locale;
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(value)) {
        m_messages.message(QStringLiteral("Error - Invalid S&H Tax Rate"));
        box->setText(QStringLiteral("0.00"));
        return;
    }
    const double rounded = std::round(value * 100.0) / 100.0 + 0.0; // no "-0.00"
    if (rounded < 0) {
        m_messages.message(QStringLiteral("Error - S&H Tax Rate Can Not be Negative"));
        box->clear();
        box->setFocus();
        return;
    }
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    box->setText(locale.toString(rounded, 'f', 2));
}

void ShopGenerationWindow::txtShopRDirExit()
{
    auto* box = static_cast<QLineEdit*>(control(QStringLiteral("Shop/RDir")));
    if (box->text().trimmed().isEmpty())
        box->setText(kResetDir);
}

void ShopGenerationWindow::spdOtherUpClick()
{
    auto* list = findChild<QListWidget*>(QStringLiteral("lstOtherDispOrder"));
    const int row = list->currentRow();
    if (row < 1)
        return;
    const QString moving = list->item(row)->text();
    list->item(row)->setText(list->item(row - 1)->text());
    list->item(row - 1)->setText(moving);
    list->setCurrentRow(row);
}

void ShopGenerationWindow::spdOtherDownClick()
{
    auto* list = findChild<QListWidget*>(QStringLiteral("lstOtherDispOrder"));
    const int row = list->currentRow();
    if (row < 0 || row >= list->count() - 1)
        return;
    const QString moving = list->item(row)->text();
    list->item(row)->setText(list->item(row + 1)->text());
    list->item(row + 1)->setText(moving);
    list->setCurrentRow(row);
}

bool ShopGenerationWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the box, not a message box or another window taking the focus for a moment.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == control(QStringLiteral("COther/SHRate")))
                txtOtherSHRateExit();
            else if (watched == control(QStringLiteral("Shop/RDir")))
                txtShopRDirExit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- colours -------------------------------------------------------------------------------------------------------

int ShopGenerationWindow::setOfDependent(const QWidget* box) const
{
    for (int set = 0; set < kColourSetCount; ++set) {
        const auto& boxes = m_dependents[size_t(set)];
        if (std::find(boxes.begin(), boxes.end(), box) != boxes.end())
            return set;
    }
    return -1;
}

void ShopGenerationWindow::refreshColours()
{
    std::array<zt::ColourSet, kColourSetCount> sets;
    for (int set = 0; set < kColourSetCount; ++set) {
        sets[size_t(set)] = colourSet(set);
        if (m_previews[size_t(set)])
            zt::ColourPreview::paint(m_previews[size_t(set)], sets[size_t(set)]);
    }
    const QPalette app = QApplication::palette();
    const auto pageBackground = [&](const QWidget* box) {
        const int set = setOfDependent(box);
        return set >= 0 ? zt::displayColour(sets[size_t(set)].colours[zt::ColourSet::Background])
                        : app.color(QPalette::Base);
    };
    for (QWidget* box : m_controls.captionBoxes()) {
        const int text = m_controls.captionEntry(box, SettingControls::CaptionRole::Text);
        const int back = m_controls.captionEntry(box, SettingControls::CaptionRole::Background);
        const QColor fg = text >= 0 ? zt::displayColour(m_controls.colour(text))
                                    : m_unstoredTextColours.value(box, app.color(QPalette::Text));
        const QColor bg = back >= 0 ? zt::displayColour(m_controls.colour(back)) : pageBackground(box);
        zt::paintTextBox(box, fg, bg);
    }
    // The click text is a link on the shop page; the e-mail and method titles of the checkout take its title colour.
    if (QWidget* click = control(QStringLiteral("Shop/Click")))
        zt::paintTextBox(click, zt::displayColour(sets[ShopSet].colours[zt::ColourSet::Link]),
                         zt::displayColour(sets[ShopSet].colours[zt::ColourSet::Background]));
    for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
        const QColor title = zt::displayColour(m_controls.colour(entry(QStringLiteral("COut/{S}PDCol"), side)));
        for (const char* key : {"COut/{S}PDEMail", "COut/{S}PMTitle", "COut/{S}DMTitle"}) {
            QWidget* box = control(QString::fromLatin1(key), side);
            zt::paintTextBox(box, title, pageBackground(box));
        }
    }
}

void ShopGenerationWindow::selectColourClick(int slot)
{
    const int e = slot >= 1 && slot <= kSlotCount ? m_slotEntries[size_t(slot)] : -1;
    if (e < 0)
        return;
    m_colourDialog->setCurrentColor(zt::displayColour(m_controls.colour(e)));
    if (m_colourDialog->exec() != QDialog::Accepted)
        return;
    m_controls.setColour(e, zt::storedColour(m_colourDialog->selectedColor()));
}

void ShopGenerationWindow::captionColourClick(QWidget* box, SettingControls::CaptionRole role)
{
    // Not preset: the dialog shows the colour last chosen in it.
    if (m_colourDialog->exec() != QDialog::Accepted)
        return;
    const QColor chosen = m_colourDialog->selectedColor();
    const int e = m_controls.captionEntry(box, role);
    if (e >= 0) {
        m_controls.setColour(e, zt::storedColour(chosen));
        return;
    }
    if (role == SettingControls::CaptionRole::Text) {
        m_unstoredTextColours.insert(box, chosen);
        refreshColours();
    }
}

void ShopGenerationWindow::selectPageColorsClick(int set)
{
    ColourSetDialog::Sets sets;
    for (int i = 0; i < kColourSetCount; ++i)
        sets[size_t(i)] = colourSet(i);
    ColourSetDialog dialog(sets, set, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const zt::ColourSet chosen = dialog.chosenSet();
    for (int role = 0; role < zt::ColourSet::kCount; ++role)
        m_controls.setColour(entry(setKeyName(set, role)), chosen.colours[size_t(role)]);
}

// ---- retail/reseller copying ---------------------------------------------------------------------------------------

void ShopGenerationWindow::copyEntries(const QStringList& names, ShopSide from)
{
    for (const QString& name : names) {
        const int source = entry(name, from);
        const int target = entry(name, other(from));
        Q_ASSERT(source >= 0 && target >= 0);
        m_controls.setValue(target, m_controls.value(source));
    }
}

void ShopGenerationWindow::runSectionCopy(int copy, ShopSide from)
{
    const SectionCopyDef& def = sectionCopies()[size_t(copy)];
    QString question = QString::fromLatin1(def.question);
    if (from == ShopSide::Reseller)
        question.replace(QLatin1String("ReSeller"), QLatin1String("Retail"));
    if (m_questions.ask(question) != zt::ThreeWayQuestion::Answer::Yes)
        return;
    QStringList names;
    for (const QString& key : def.keys)
        names << fullName(QString::fromLatin1(def.section), key);
    copyEntries(names, from);
}

void ShopGenerationWindow::judgeCheckoutCopyButton()
{
    if (m_copyMode >= 0)
        return;
    const int side = m_checkoutSides->currentIndex();
    QTabWidget* pages = side >= 0 ? m_checkoutPages[size_t(side)] : nullptr;
    m_copyPaste[1]->setEnabled(pages && pages->currentIndex() == pages->count() - 1);
}

void ShopGenerationWindow::setCopyMode(int mode, ShopSide side)
{
    const bool on = mode >= 0;
    const int which = on ? mode : m_copyMode;
    if (which < 0)
        return;
    m_copyMode = mode;
    m_copySide = side;
    QWidget* panel = m_copyPanels[size_t(which)][size_t(sideIndex(side))];
    const auto& checks = m_copyChecks[size_t(which)][size_t(sideIndex(side))];
    for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (std::find(checks.begin(), checks.end(), child) == checks.end())
            child->setEnabled(!on);
    }
    for (int item = 1; item <= kCopyItems; ++item)
        checks[size_t(item)]->setVisible(on);
    for (QWidget* button : m_buttonRow)
        button->setEnabled(!on);
    m_copyAccept[size_t(which)]->setEnabled(on);
    m_copyCancel[size_t(which)]->setEnabled(on);

    // The main page and the side (and, on the checkout page, the sub-page) stay as they are meanwhile.
    const int ownPage =
        m_pageControl->indexOf(which == 0 ? m_navSides->parentWidget() : m_checkoutSides->parentWidget());
    std::vector<std::pair<QTabWidget*, int>> locked = {{m_pageControl, ownPage}};
    if (which == 0) {
        locked.push_back({m_navSides, sideIndex(side)});
    } else {
        QTabWidget* pages = m_checkoutPages[size_t(sideIndex(side))];
        locked.push_back({m_checkoutSides, sideIndex(side)});
        locked.push_back({pages, pages->count() - 1});
    }
    for (const auto& [tabs, keep] : locked) {
        if (on)
            tabs->setCurrentIndex(keep);
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabEnabled(i, !on || i == keep);
    }
    if (which == 0)
        m_copyPaste[0]->setEnabled(!on);
    else if (on)
        m_copyPaste[1]->setEnabled(false);
    else
        judgeCheckoutCopyButton();
}

void ShopGenerationWindow::copyPasteClick(bool checkout)
{
    if (m_copyMode >= 0)
        return;
    QTabWidget* sides = checkout ? m_checkoutSides : m_navSides;
    setCopyMode(checkout ? 1 : 0, sides->currentIndex() == 1 ? ShopSide::Reseller : ShopSide::Retail);
}

void ShopGenerationWindow::copyCancelClick(bool checkout)
{
    if (m_copyMode != (checkout ? 1 : 0))
        return;
    setCopyMode(-1, m_copySide);
}

void ShopGenerationWindow::copyAcceptClick(bool checkout)
{
    const int mode = checkout ? 1 : 0;
    if (m_copyMode != mode)
        return;
    const ShopSide from = m_copySide;
    const QString question = from == ShopSide::Retail ? QStringLiteral("Apply Retail Values to ReSeller Page")
                                                      : QStringLiteral("Apply ReSeller Values to Retail Page");
    const zt::ThreeWayQuestion::Answer answer = m_questions.ask(question);
    if (answer == zt::ThreeWayQuestion::Answer::Cancel)
        return;
    if (answer == zt::ThreeWayQuestion::Answer::Yes) {
        const auto& items = checkout ? checkoutItems() : navItems();
        const QString section = checkout ? QStringLiteral("COut") : QStringLiteral("Frame");
        for (int item = 1; item <= kCopyItems; ++item) {
            if (!m_copyChecks[size_t(mode)][size_t(sideIndex(from))][size_t(item)]->isChecked())
                continue;
            QStringList names;
            for (const QString& key : items[size_t(item - 1)].keys)
                names << fullName(section, key);
            copyEntries(names, from);
        }
    }
    setCopyMode(-1, from);
}

namespace zt {

void runShopWindow(PriceListStore& data, UserMessages& messages, QWidget* parent)
{
    QtThreeWayQuestion questions(parent);
    ShopGenerationWindow window(data, messages, questions, parent);
    window.exec();
}

} // namespace zt
