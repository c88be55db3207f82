/*
 * Builds two tabs: the order script's settings (section CGI) with their help, and the order
 * confirmation's retail and reseller sides from orderPageSide. Changing the script or the
 * open-mail combo reruns applyOrderScript, which enables and colours the script boxes and shows or
 * hides the open-mail row as orderScriptFields says. Editing the orders path reruns
 * showOrdersPage.
 */
#include "gui/shop/ScriptPage.h"

#include "core/pricelist/PriceListStore.h"
#include "core/settings/SettingNames.h"
#include "gui/shop/ColourDisplay.h"
#include "gui/shop/OrderPageSide.h"
#include "gui/shop/SettingControls.h"
#include "gui/shop/ShopFieldRules.h"
#include "gui/shop/ShopForm.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace zt {
namespace {

constexpr int kHelpScriptTopic = 1; // "cgiscript.rtf"

// The box takes the palette's Base colour as its background when normalBackground is set, and the
// Button colour otherwise.
void paintScriptBox(QWidget* box, ScriptBoxState state)
{
    box->setEnabled(state.enabled);
    const QPalette app = QApplication::palette();
    paintTextBox(box, QColor(), state.normalBackground ? app.color(QPalette::Base) : app.color(QPalette::Button));
}

} // namespace

ScriptPage::ScriptPage(ShopPageContext& ctx)
{
    setObjectName(QStringLiteral("scriptPage"));

    auto* details = new QWidget;
    ShopForm form(ctx, QStringLiteral("CGI"), QStringLiteral("CGI"));
    m_script = form.combo(QStringLiteral("Script to Use:"), setting::OrderScript);
    form.text(QStringLiteral("Path to Script:"), setting::ScriptPath);
    m_perl = form.text(QStringLiteral("Path to Perl Interpreter:"), setting::PerlPath);
    m_sendMail = form.text(QStringLiteral("Path to Sendmail Program:"), setting::SendmailPath);
    // The open-mail row is built by hand instead of through the form, so the label and the combo
    // are kept as members and can be hidden together.
    m_openMailLine = new QComboBox(form.page);
    m_openMailLine->setObjectName(QStringLiteral("cboCGIOpenMail"));
    // bindIndex fills the combo with the setting's items, since the combo is still empty here.
    ctx.controls.bindIndex(form.entryOf(setting::SendmailOption), m_openMailLine);
    m_openMailLabel = new QLabel(QStringLiteral("Open Mail Line in Cgi-Script:"), form.page);
    m_openMailLabel->setObjectName(QStringLiteral("lblCGIOpenMail"));
    m_openMailLabel->setBuddy(m_openMailLine);
    // The label goes right-aligned in column 1 and the combo in column 2 of the same row; only
    // then does the row advance.
    form.grid->addWidget(m_openMailLabel, form.row, 1, Qt::AlignRight | Qt::AlignVCenter);
    form.grid->addWidget(m_openMailLine, form.row++, 2, Qt::AlignLeft);
    m_email = form.text(QStringLiteral("Email Address to Send Order To:"), setting::OrderEmail,
                        QStringLiteral("txtCGIEmail"));
    m_userName =
        form.text(QStringLiteral("BigPond UserName:"), setting::BigPondUserName, QStringLiteral("txtCGIUserName"));
    m_responseUrl = form.text(QStringLiteral("Http Address to Html Response File:"), setting::BigPondResponseUrl,
                              QStringLiteral("txtCGIResponseURL"));
    m_orderFilePath = form.text(QStringLiteral("Path to orders.html file:"), setting::OrderFilePath,
                                QStringLiteral("txtCGIPathToOrderFile"));
    m_ordersNote = new QLabel(form.page);
    m_ordersNote->setObjectName(QStringLiteral("lblOrdersPage"));
    m_ordersNote->setWordWrap(true);
    // The note spans both columns under the path box.
    form.grid->addWidget(m_ordersNote, form.row++, 1, 1, 2);
    form.finish();
    connect(m_orderFilePath, &QLineEdit::textChanged, this, &ScriptPage::showOrdersPage);
    // Called once so the note matches the loaded path before any edit.
    showOrdersPage();
    connect(m_script, &QComboBox::currentIndexChanged, this, &ScriptPage::applyOrderScript);
    connect(m_openMailLine, &QComboBox::currentIndexChanged, this, &ScriptPage::applyOrderScript);
    auto* detailsLayout = new QHBoxLayout(details);
    detailsLayout->addWidget(form.page, 3);
    detailsLayout->addWidget(helpPanel(ctx.data.paths(), kHelpScriptTopic, QStringLiteral("memCGIHelp")), 2);
    addTab(details, QStringLiteral("Script Details"));

    auto* confirmation = new QTabWidget;
    confirmation->setObjectName(QStringLiteral("confirmationPage"));
    for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller})
        confirmation->addTab(orderPageSide(ctx, QStringLiteral("CRtn"), side, true), sideCaption(side));
    addTab(confirmation, QStringLiteral("Order Confirmation"));
}

void ScriptPage::applyOrderScript()
{
    // orderScriptAt turns the combo index into a script, and orderScriptFields gives the state of
    // each box; all six boxes are repainted each time, so none keeps a state left from the
    // previous script.
    const OrderScriptFields fields = orderScriptFields(orderScriptAt(m_script->currentIndex()));
    paintScriptBox(m_perl, fields.perl);
    paintScriptBox(m_sendMail, fields.sendMail);
    paintScriptBox(m_email, fields.email);
    paintScriptBox(m_userName, fields.userName);
    paintScriptBox(m_responseUrl, fields.responseUrl);
    paintScriptBox(m_orderFilePath, fields.orderFilePath);
    m_openMailLine->setVisible(fields.openMailLineShown);
    m_openMailLabel->setVisible(fields.openMailLineShown);
}

void ScriptPage::showOrdersPage()
{
    // Only the text of ordersPageNote's result is shown.
    m_ordersNote->setText(ordersPageNote(m_orderFilePath->text()).text);
}

} // namespace zt
