/*
 * Reads the four Modern switches of one shop side and writes the start of a page to match them.
 * With every switch off it returns the classic "<HTML><HEAD>" unchanged. Otherwise it returns the
 * LANG attribute from the context's locale and the Windows-1252 charset. The phone switch adds the
 * viewport and style sheet, and the accessibility switch adds a TITLE. The style sheet is one
 * quote-free literal, so the same string can sit in a STYLE element and inside script strings.
 */
#include "core/generator/render/ModernPage.h"

#include "core/generator/render/GenerationContext.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"

namespace zt {

ModernPage ModernPage::of(const ShopSettings& settings, ShopSide side)
{
    ModernPage m;
    m.keepBag = settings.flag(setting::KeepBag, side);
    m.phone = settings.flag(setting::PhonePages, side);
    m.access = settings.flag(setting::AccessiblePages, side);
    m.comfort = settings.flag(setting::ShopperComfort, side);
    return m;
}

QString ModernPage::open(const GenerationContext& ctx, const QString& title) const
{
    // Any one switch, even keepBag or comfort alone, already brings the LANG attribute and the
    // charset META, because only any() guards the classic text.
    if (!any())
        return QStringLiteral("<HTML><HEAD>");
    // The pages are Windows-1252 (characters it lacks are written as references).
    QString head = QStringLiteral("<HTML LANG=\"") + ctx.locale().language +
                   QStringLiteral("\"><HEAD><META CHARSET=\"windows-1252\">");
    // The viewport and style sheet go in only with the phone switch, so pages with the other
    // switches keep their classic layout.
    if (phone) {
        head += QStringLiteral("<META NAME=\"viewport\" CONTENT=\"width=device-width, initial-scale=1\">") +
                QStringLiteral("<STYLE>") + styleSheet() + QStringLiteral("</STYLE>");
    }
    if (access && !title.isEmpty())
        head += QStringLiteral("<TITLE>") + title + QStringLiteral("</TITLE>");
    return head;
}

QString ModernPage::styleSheet()
{
    // No quotes of either kind: the sheet also stands inside script strings.
    return QStringLiteral(
        "body{font-size:16px;-webkit-text-size-adjust:100%;overflow-wrap:anywhere}"
        "body,td,th,font,p,a,b,em,address,h5,label,input,select,textarea,button,pre{font-size:16px}"
        "h2{font-size:20px}h1{font-size:26px}"
        "input,select,textarea,button{min-height:44px;max-width:100%}"
        "input[type=button],input[type=submit],input[type=reset],button{min-width:44px;padding:0 12px}"
        "input[type=checkbox]{width:44px;height:44px}"
        "img{max-width:100%;height:auto}table{max-width:100%}pre{white-space:pre-wrap}"
        "@media (max-width:600px){table,thead,tbody,tfoot,tr,td,th{display:block;width:auto}"
        "tr{margin:0 0 12px}td,th{text-align:left}center{text-align:left}}");
}

} // namespace zt
