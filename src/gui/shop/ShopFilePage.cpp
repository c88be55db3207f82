/*
 * Builds the Shop File page as two scrollable tabs of ShopForm rows, with each control bound to
 * its shop setting through the page context. General Details sets two forms side by side in a 3:2
 * width ratio: titles, logo, info line and colour set on the left, about text and postal address
 * on the right. Other Details holds the HTML inserts, files, server and reseller password
 * settings. Several text boxes are registered as dependents of the shop colour set. The page
 * filters focus events of the reseller directory box so that a blank entry is replaced with the
 * default as the user leaves it.
 */
#include "gui/shop/ShopFilePage.h"

#include "core/settings/SettingNames.h"
#include "gui/shop/ShopColours.h"
#include "gui/shop/ShopFieldRules.h"
#include "gui/shop/ShopForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

namespace zt {

ShopFilePage::ShopFilePage(ShopPageContext& ctx)
{
    setObjectName(QStringLiteral("shopFilePage"));
    ShopColours& colours = ctx.colours;
    // Only the boxes passed through this lambda are tied to the shop colour set; the rest are
    // plain bound settings.
    const auto dependent = [&colours](QWidget* box) { colours.addDependent(ShopColours::ShopSet, box); };

    // General Details: what the front page shows.
    auto* general = new QWidget;
    // Both forms use "Shop" as name prefix and key section, so bare keys resolve under "Shop/" and
    // object names read like "txtShop…".
    ShopForm left(ctx, QStringLiteral("Shop"), QStringLiteral("Shop"));
    left.text(QStringLiteral("Page Title:"), setting::ShopTitle);
    dependent(left.text(QStringLiteral("Company Title:"), setting::CompanyTitle));
    left.text(QStringLiteral("Company Logo:"), setting::CompanyLogo);
    // The radio buttons come from the setting's own item list and are laid out four to a row.
    left.radio(QStringLiteral("Logo Position:"), setting::LogoPosition, QStringLiteral("radShopLogoPos"), 4);
    left.text(QStringLiteral("Retail Button:"), setting::RetailButton);
    left.text(QStringLiteral("ReSeller Button:"), setting::ResellerButton);
    left.heading(QStringLiteral("More Info Line"));
    dependent(left.text(QStringLiteral("Left Text:"), setting::InfoLeftText));
    left.text(QStringLiteral("E-Mail Address:"), setting::ShopEmail);
    dependent(left.text(QStringLiteral("Click Text:"), setting::InfoClickText));
    dependent(left.text(QStringLiteral("Right Text:"), setting::InfoRightText));
    left.heading(QStringLiteral("Page Colors"));
    // Adds one colour row per role, plus a preview and button panel spanning those rows in the
    // next column.
    left.colourSetPanel(ShopColours::ShopSet);
    // The stretch row below the last control keeps the rows packed at the top when the scroll area
    // is taller.
    left.finish();

    ShopForm right(ctx, QStringLiteral("Shop"), QStringLiteral("Shop"));
    dependent(right.memo(QStringLiteral("About Text:"), setting::ShopAbout, QStringLiteral("memShopAbout"), 6));
    dependent(right.text(QStringLiteral("Postal Heading:"), setting::PostalHeading));
    dependent(
        right.memo(QStringLiteral("Postal Address:"), setting::PostalAddress, QStringLiteral("memShopPostal"), 5));
    right.finish();
    auto* generalLayout = new QHBoxLayout(general);
    generalLayout->addWidget(left.page, 3);
    generalLayout->addWidget(right.page, 2);
    addTab(scrolled(general), QStringLiteral("General Details"));

    // Other Details: inserts, background picture, address, files and the reseller password.
    ShopForm more(ctx, QStringLiteral("Shop"), QStringLiteral("Shop"));
    // Tooltips for the six inserts, matched to the setting keys below by position i - 1.
    const char* const insertPlaces[6] = {
        "Copied in below the page title",   "Copied in below the company logo", "Copied in below the about text",
        "Copied in below the shop buttons", "Copied in below the e-mail line",  "Copied in below the postal address",
    };
    const QStringView inserts[6] = {setting::ShopInsert1, setting::ShopInsert2, setting::ShopInsert3,
                                    setting::ShopInsert4, setting::ShopInsert5, setting::ShopInsert6};
    for (int i = 1; i <= 6; ++i)
        more.text(QStringLiteral("Html Insert %1:").arg(i), inserts[i - 1])
            ->setToolTip(QString::fromLatin1(insertPlaces[i - 1]));
    more.text(QStringLiteral("BG Image:"), setting::ShopBackgroundImage);
    more.text(QStringLiteral("Server URL:"), setting::ServerUrl);
    more.combo(QStringLiteral("Front Page File:"), setting::FrontPageFile);
    // Made without a row of its own so that the note label can share its row, with the box still
    // as the label's buddy.
    m_resellerDirectory = more.makeText(setting::ResellerFolder);
    more.putRow(QStringLiteral("ReSeller Directory:"),
                {m_resellerDirectory, new QLabel(QStringLiteral("- NOTE: This will be the Password"))},
                m_resellerDirectory);
    // The page watches the box itself; see eventFilter.
    m_resellerDirectory->installEventFilter(this);
    more.text(QStringLiteral("Password Prompt:"), setting::PasswordPrompt);
    more.check(QStringLiteral("ReSeller Password Required"), setting::ResellerPasswordRequired);
    more.text(QStringLiteral("Meta Description:"), setting::MetaDescription);
    more.memo(QStringLiteral("Meta Keywords:"), setting::MetaKeywords, QStringLiteral("memShopMeta"), 4);
    more.finish();
    addTab(scrolled(more.page), QStringLiteral("Other Details"));
}

void ShopFilePage::fillResellerDirectory()
{
    // Writes back only when the check changed the text: a blank or all-space box becomes
    // "tradeacc", while any other text is left as typed, untrimmed.
    const QString checked = checkResellerDirectory(m_resellerDirectory->text());
    if (checked != m_resellerDirectory->text())
        m_resellerDirectory->setText(checked);
}

bool ShopFilePage::eventFilter(QObject* watched, QEvent* event)
{
    // leavesBox ignores focus lost to another window or a popup, so switching away does not refill
    // the box.
    if (watched == m_resellerDirectory && leavesBox(event))
        fillResellerDirectory();
    // The event is always passed on, so the box still gets its normal focus handling.
    return QTabWidget::eventFilter(watched, event);
}

} // namespace zt
