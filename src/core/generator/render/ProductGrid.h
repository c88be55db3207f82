#pragma once

#include "core/base/ShopSide.h"
#include "core/generator/read/PricePagePlan.h"
#include "core/generator/read/ProductRows.h"
#include "core/generator/render/ModernPage.h"
#include "core/generator/render/PageBytes.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

namespace zt {

class GenerationContext;
struct PriceTitleStyle;
class ShopSettings;
class Table;

// The products display grid of a price page (category pages and specials pages, retail and reseller): a header row,
// then one row per product with its code or thumbnail, its description and option lists, a quantity input with the
// add-to-cart button and its prices. The button calls the frameset page's addtocart with twelve arguments; the
// names on a row (item{n}, item{n}sel{k}) are what that call reads.
//
// Writes go to the context's current output file; a write or table error returns false with the error kept in the
// context. Option sets are read once per grid from the list's option set table.
class ProductGrid {
public:
    ProductGrid(GenerationContext& ctx, ShopSide side);

    // The header row, one line.
    bool writeHeader();
    // The row of the product at product's current row, with item number n.
    bool writeRow(const Table& product, int n);
    // The same for a product row read earlier in the run.
    bool writeRow(const ProductRow& row, int n);
    // The current product's row from rows, read into them first when they do not hold it yet; nullptr when it
    // cannot be read (*bad holds a text without a Windows-1252 code, or is empty after a table error). Touches no
    // output: the rows may be read on one thread while another writes pages.
    const ProductRow* readInto(const Table& product, ProductRows& rows, QString* bad);
    // Ends a row with a text that cannot be written, as a row does on meeting one: false, error kept.
    bool failOn(const QString& unencodable);
    // Makes ready everything the grid reads from the list before its first row (the option sets and the pieces of
    // a row), so that the rows can then be written on another thread than the one that reads the tables. A failure
    // to read the option sets shows when the first row asks for one.
    void prepare();
    // Makes ready what reading rows from product needs (and no more), so that another thread can then read them.
    void prepareFor(const Table& product);

    // Tells the run of the picture a written row shows, the first time the grid writes it.
    void usePicture(const ProductRow& row);

    // The option set's title as stored; empty for -1 or a set the list does not hold.
    QString optionSetTitle(qint64 optionSetId);
    // The content of a row's Code cell: the code, or the thumbnail (with the code under it when USEBOTH is set),
    // made a link when the product has a link address.
    QString codeCell(const Table& product) const;

    // The lines of a price page of the grid's side that come from the settings alone: the page's first line,
    // the about text's opening and the form's, and the title cell's style.
    struct PageFrame;
    const PageFrame& pageFrame();

    // The five column names in the order the grid shows them.
    QStringList columnSequence() const;
    bool alternativeLayout() const { return m_alternative; }

private:
    struct OptionSet {
        QString title; // DISPTITLE as stored
        QStringList options;
        // The selection list as page bytes, before and after its "item{n}sel{k}" name, and the title as the add
        // button passes it; `encodable` is false when a text has no Windows-1252 code.
        QByteArray selectHead;
        QByteArray selectBody;
        QByteArray scriptTitle;
        QString unencodable; // a text with no Windows-1252 code, written plainly to report it
    };
    // The product fields a row reads, by index, resolved once per table.
    struct Fields {
        const Table* table = nullptr;
        int code, product, pdesc, thumbnail, useBoth, url, dispType, weight, qtyWeight;
        int buyPrice, taxRate, retailMarkUp, resellerMarkUp;
        int ship[2];
        int optId[4];
        int newLine[4];
        int method = 0; // the list's calculation method
    };
    // The parts of a row that are the same for every product of the grid, as page bytes.
    struct Pieces {
        QByteArray codeOpen, codeClose, descOpen, descClose, qtyOpen, addOpen, addClose, exOpen, incOpen, priceClose;
        QByteArray listPrefix;
        QByteArray qtyLabelOpen; // accessible pages: the quantity box's ARIA-LABEL up to the product's name
        QByteArray keypad;       // pages for phones: the quantity box asks for a number keypad
        QByteArray eol;
        QString unencodable; // a settings text with no Windows-1252 code, written plainly to report it
    };
    enum class Column { Code, Qty, Description, ExTax, TaxInc, None };

    QString headerRow() const;
    const OptionSet* optionSet(qint64 id);
    bool loadOptionSets();
    QString colour(QStringView key) const;
    QString escapedText(QStringView key) const;
    const Fields& fieldsOf(const Table& product) const;
    bool preparePieces();
    // Reads the current product into row, all but its bytes, which are left in m_scratch; false with *bad holding
    // a text that has no Windows-1252 code.
    bool readRow(const Table& product, ProductRow* row, QString* bad) const;
    // The current product's row: kept from earlier in the run, or read now.
    const ProductRow* rowOf(const Table& product, QString* bad);
    void appendCodeCell(pagebytes::Bytes& out, const ProductRow& row) const;
    bool appendSelect(pagebytes::Bytes& out, const OptionSet& set, bool lineBreakFirst, int n, int k) const;
    enum class RowResult { Done, Unencodable, Failed };
    RowResult assembleRow(pagebytes::Bytes& out, const ProductRow& row, int n, QString* unencodable);
    static RowResult unencodableIn(QString* into, const QString& text)
    {
        *into = text;
        return RowResult::Unencodable;
    }

    GenerationContext& m_ctx;
    const ShopSettings& m_settings;
    ShopSide m_side;
    // HTML colours by key, looked up once per grid: every product row uses the same few.
    mutable QHash<QString, QString> m_colours;
    bool m_alternative;
    bool m_showEx;
    bool m_access; // labels tied to the quantity boxes and option lists
    bool m_phone;
    QString m_form;
    QByteArray m_thumbPrefix; // before a thumbnail's file name: "../" when reseller pages share the retail pictures
    QSet<QByteArray> m_thumbnails; // the thumbnails the run was told of, as page bytes
    bool m_optionSetsLoaded = false;
    bool m_optionSetsFailed = false;
    QString m_optionSetsError;
    QHash<qint64, OptionSet> m_optionSets;
    mutable Fields m_fields;
    bool m_piecesReady = false;
    Pieces m_pieces;
    std::vector<Column> m_columns;
    QString m_headerRow; // the header row, made at its first page
    std::unique_ptr<PageFrame> m_frame;
    pagebytes::Bytes m_row;             // assembles a row onto the output file's bytes
    mutable pagebytes::Bytes m_scratch; // a product's pieces as they are read
    ProductRow m_product;               // the product being written when rows are not kept
};

// ---- text and page pieces shared by the price pages

// Text a shopper sees or picks, made safe for HTML: "&", "<", ">" and the double quote as entities, and the
// apostrophe as "&#39;", so that the browser shows (and a selection list hands on) exactly the stored text.
QString shopperText(QStringView text);
// Text for a single-quoted script string inside a double-quoted attribute: backslash and apostrophe escaped for the
// script, "&", "<", ">" and the double quote as entities for the attribute. The script sees the stored text.
QString scriptText(QStringView text);
// The lines of a memo or multi-line text: CR LF, LF and a lone CR end a line; a final line end adds no empty line.
QStringList textLines(const QString& text);
// A number rounded to the nearest whole number (halves to the even neighbour) in plain digits: 2.5 gives "2".
QString wholeNumber(double value);

// Opens nothing: writes the page from its first line up to and including the grid's header row.
bool writePricePageTop(GenerationContext& ctx, ShopSide side, const PricePageParts& parts, ProductGrid& grid);
// Writes the page from the end of the grid to its last line.
bool writePricePageBottom(GenerationContext& ctx, const PricePageParts& parts);
// The title cell of a price page (one line without its line end) by COther/ShowBothCatPics.
QString priceTitleCell(const ShopSettings& settings, ShopSide side, const QString& title, const QString& picture);
// The settings behind a side's title cells, read once: cell() gives what priceTitleCell() gives.
struct PriceTitleStyle {
    QString head, font, picturePrefix;
    int position = 0;
    bool access = false; // pictures get an ALT text
    static PriceTitleStyle of(const ShopSettings& settings, ShopSide side);
    QString cell(const QString& title, const QString& picture) const;
};

struct ProductGrid::PageFrame {
    QString top;
    // With a switch of today's browsers on, the page starts with modern.open() and its title, then afterOpen.
    ModernPage modern;
    QString afterOpen;
    QString aboutOpen;
    QString formOpen;
    PriceTitleStyle title;
};

} // namespace zt
