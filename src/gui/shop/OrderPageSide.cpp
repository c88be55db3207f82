/*
 * Builds one side, retail or reseller, of an order page as three ShopForm columns placed next to
 * each other in a scroll area. The first column holds the order grid's headings and details, the
 * second the totals and personal details, and the third the buttons, the message, the background
 * image and the page colours. The confirmation flag chooses between two layouts. It decides the
 * colour set, the first copy-button number, the button fields shown, and the memo's key and object
 * name. Widgets that must follow the page colours are registered, through dependent, with that
 * same colour set.
 */
#include "gui/shop/OrderPageSide.h"

#include "gui/shop/ShopColours.h"
#include "gui/shop/ShopCopyModes.h"
#include "gui/shop/ShopForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

namespace zt {

QWidget* orderPageSide(ShopPageContext& ctx, const QString& section, ShopSide side, bool confirmation)
{
    const QString prefix = section;
    // For example, a retail side uses RtnRetail when confirmation is true and CompRetail
    // otherwise.
    const int set = confirmation ? (side == ShopSide::Retail ? ShopColours::RtnRetail : ShopColours::RtnReseller)
                                 : (side == ShopSide::Retail ? ShopColours::CompRetail : ShopColours::CompReseller);
    // Copy buttons are numbered from firstCopy: the grid gets firstCopy, the personal details
    // firstCopy + 3, the buttons + 4 and the message + 5. A complete-order side therefore uses 3,
    // 6, 7 and 8.
    const int firstCopy = confirmation ? 9 : 3;
    const QChar letter = sideLetter(side);
    // Registers a widget with this side's colour set, so it follows the set's colours.
    const auto dependent = [&ctx, set](QWidget* box) { ctx.colours.addDependent(set, box); };
    auto* sidePage = new QWidget;

    ShopForm grid(ctx, prefix, section, side);
    grid.heading(QStringLiteral("Order Grid"));
    grid.text(QStringLiteral("Grid Title:"), QStringLiteral("{S}Title"));
    const char* const headings[6][3] = {
        {"Code Heading:", "{S}HCode", ""}, {"Qty Heading:", "{S}HQty", ""}, {"Product Heading:", "{S}HProd", ""},
        {"Ex-Tax Heading:", "{S}HEx", ""}, {"Tax Heading:", "{S}HTax", ""}, {"Total Heading:", "{S}HTotal", ""},
    };
    // Only the label and key of each heading are used; the third column is empty.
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

    ShopForm totals(ctx, prefix, section, side);
    totals.heading(QStringLiteral("Totals"));
    totals.text(QStringLiteral("Sub-Total Caption:"), QStringLiteral("{S}CapSub"));
    totals.text(QStringLiteral("Sales Tax Caption:"), QStringLiteral("{S}CapTax"));
    // "&&" shows a literal ampersand, because a single "&" in a label marks a mnemonic.
    totals.text(QStringLiteral("S&&H Caption:"), QStringLiteral("{S}CapSH"));
    totals.text(QStringLiteral("Total Cost Caption:"), QStringLiteral("{S}CapTotal"));
    totals.display(QStringLiteral("Sub-Total Amount:"), QStringLiteral("{S}DetSub"), QStringLiteral("Sub-Total"));
    totals.display(QStringLiteral("Sales Tax Amount:"), QStringLiteral("{S}DetTax"), QStringLiteral("Sales Tax"));
    totals.display(QStringLiteral("S&&H Amount:"), QStringLiteral("{S}DetSH"), QStringLiteral("S&H"));
    totals.display(QStringLiteral("Total Cost Amount:"), QStringLiteral("{S}DetTotal"), QStringLiteral("Total Cost"));
    // The copy buttons take the next row and span grid columns 1 and 2; row++ moves later items
    // below them.
    totals.grid->addWidget(ctx.copyModes.gridCopyButtons(firstCopy, side, prefix), totals.row++, 1, 1, 2);

    // Personal details, with the button that copies them.
    auto* pdLabel = new QWidget(totals.page);
    auto* pdLayout = new QHBoxLayout(pdLabel);
    pdLayout->setContentsMargins(0, 8, 0, 0);
    pdLayout->addWidget(heading(QStringLiteral("Personal Details:"), pdLabel));
    pdLayout->addWidget(ctx.copyModes.sectionCopyButton(firstCopy + 3, side, prefix));
    pdLayout->addStretch();
    totals.grid->addWidget(pdLabel, totals.row++, 1, 1, 2);
    dependent(totals.text(QStringLiteral("Heading:"), QStringLiteral("{S}PDHead")));
    // The displays have an empty label.
    dependent(totals.display(QString(), QStringLiteral("{S}PDCaps"), QStringLiteral("Item Titles")));
    dependent(totals.display(QString(), QStringLiteral("{S}PDValues"), QStringLiteral("Item Values")));
    totals.finish();

    ShopForm more(ctx, prefix, section, side);
    auto* buttonsHead = new QWidget(more.page);
    auto* bhLayout = new QHBoxLayout(buttonsHead);
    bhLayout->setContentsMargins(0, 0, 0, 0);
    bhLayout->addWidget(
        heading(confirmation ? QStringLiteral("Leave Shop Button:") : QStringLiteral("Order Buttons:"), buttonsHead));
    bhLayout->addWidget(ctx.copyModes.sectionCopyButton(firstCopy + 4, side, prefix));
    bhLayout->addStretch();
    more.grid->addWidget(buttonsHead, more.row++, 1, 1, 2);
    // A confirmation side asks for the leave button and a return page address; a complete-order
    // side asks for the send and cancel buttons and the remove link.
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
    mhLayout->addWidget(heading(
        confirmation ? QStringLiteral("Completed Order Message:") : QStringLiteral("Send Order Message:"), msgHead));
    mhLayout->addWidget(ctx.copyModes.sectionCopyButton(firstCopy + 5, side, prefix));
    mhLayout->addStretch();
    more.grid->addWidget(msgHead, more.row++, 1, 1, 2);
    // The key and the object name both change with the layout. The side letter goes into the
    // object name, giving for example "memCOrd" + letter + "SendMsg".
    dependent(more.memo(QString(), confirmation ? QStringLiteral("CRtn {S}Comp") : QStringLiteral("COrd {S}Send"),
                        confirmation ? QStringLiteral("memCRtn%1CompMsg").arg(letter)
                                     : QStringLiteral("memCOrd%1SendMsg").arg(letter),
                        4));
    more.text(QStringLiteral("BG Image:"), QStringLiteral("{S}BGImage"));
    more.heading(QStringLiteral("Page Colors"));
    // The panel edits the same colour set that the dependent widgets follow.
    more.colourSetPanel(set);
    more.finish();

    auto* layout = new QHBoxLayout(sidePage);
    // The three columns share the width equally, each with stretch 1.
    layout->addWidget(grid.page, 1);
    layout->addWidget(totals.page, 1);
    layout->addWidget(more.page, 1);
    return scrolled(sidePage);
}

} // namespace zt
