// The part of a side's cart script that the switches of today's browsers add: the bag kept in the browser, the
// frameset that takes in a page opened on its own, the header frame fitted to its content, short messages in the page
// instead of alerts, quantities changed in the bag, and the checkout details checked and kept.
#include "core/generator/render/BagScriptWriter.h"

#include "core/generator/render/CartScriptWriter.h"
#include "core/generator/render/GenerationContext.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"

#include <QRegularExpression>

namespace zt {
namespace {

// The cart arrays a kept bag holds, in this order; the first four are texts, the others numbers.
const char* const kKeptArrays[] = {"pc", "d", "dopt1", "dopt2", "i", "e", "wgt", "qwgt", "sh", "sc"};
constexpr int kKeptTexts = 4;
// How long the browser keeps a bag, in days.
constexpr int kKeepDays = 30;

QString quoted(const QString& text)
{
    return QLatin1Char('"') + scriptLiteral(text, QLatin1Char('"')) + QLatin1Char('"');
}

class BagScript {
public:
    BagScript(GenerationContext& ctx, ShopSide side, const ModernPage& modern, const CheckoutDetails& details)
        : ctx(ctx), s(ctx.settings()), side(side), m(modern), details(details)
    {
    }

    bool write()
    {
        return writeValues() && writeNote() && writeKeepBag() && writeRestoreBag() && writeLoaded() && writeComfort() &&
               ctx.line(u"restorebag();");
    }

private:
    bool lines(const QStringList& texts)
    {
        for (const QString& t : texts) {
            if (!ctx.line(t))
                return false;
        }
        return true;
    }
    QString text(QStringView key) const { return quoted(s.text(key, side)); }

    bool writeValues()
    {
        // One entry per shop folder and side; the stamp of the run that wrote this page.
        return lines({QStringLiteral("var bagkey = \"zantrove-bag:\"+location.pathname.substring(0,"
                                     "location.pathname.lastIndexOf(\"/\")+1)+\":") +
                          ShopPaths::sideLetter(side) + QStringLiteral("\";"),
                      QStringLiteral("var bagstamp = ") + quoted(ctx.runStamp()) + QLatin1Char(';'),
                      QStringLiteral("var bagnote = \"\";"), QStringLiteral("var pdsaved = null;")});
    }

    // note(m): a short message at the foot of the content frame, read out by screen readers, gone after a while.
    bool writeNote()
    {
        return lines({
            QStringLiteral("function note(m) {"),
            QStringLiteral("var w,n;"),
            QStringLiteral("try { w = window.frames['Price_Page'].document; } catch (x) { w = null; }"),
            QStringLiteral("if (!w || !w.body) { alert(m); return; }"),
            QStringLiteral("n = w.getElementById(\"ztnote\");"),
            QStringLiteral("if (!n) {"),
            QStringLiteral("  n = w.createElement(\"div\");"),
            QStringLiteral("  n.id = \"ztnote\";"),
            QStringLiteral("  n.setAttribute(\"role\",\"status\");"),
            QStringLiteral("  n.style.cssText = \"position:fixed;left:8px;right:8px;bottom:8px;padding:12px;"
                           "background:#222;color:#fff;font-size:16px;border-radius:6px;z-index:9\";"),
            QStringLiteral("  w.body.appendChild(n);"),
            QStringLiteral("}"),
            QStringLiteral("n.textContent = m;"),
            QStringLiteral("clearTimeout(note.t);"),
            QStringLiteral(
                "note.t = setTimeout(function () { if (n.parentNode) n.parentNode.removeChild(n); }, 5000);"),
            QStringLiteral("}"),
        });
    }

    // keepbag(): the one place the bag is saved; every function that changes the bag calls it last.
    bool writeKeepBag()
    {
        if (!ctx.line(u"function keepbag() {"))
            return false;
        if (m.keepBag) {
            QString item = QStringLiteral("    b.push([");
            for (const char* name : kKeptArrays)
                item += QLatin1String(name) + QStringLiteral("[cc],");
            item.chop(1);
            item += QStringLiteral("]);");
            if (!lines({QStringLiteral("var cc,b=[];"), QStringLiteral("try {"),
                        QStringLiteral("  if (cartitem == 0) { localStorage.removeItem(bagkey); return; }"),
                        QStringLiteral("  for (cc=0;cc<cartitem;cc++)"), item,
                        QStringLiteral("  localStorage.setItem(bagkey,JSON.stringify({stamp:bagstamp,"
                                       "saved:new Date().getTime(),items:b}));"),
                        QStringLiteral("} catch (x) { }")}))
                return false;
        }
        return ctx.line(u"}");
    }

    // restorebag(): the kept bag back into the cart when the frameset loads. A bag that is damaged, too old, or
    // from another run of the generator (its prices may have changed) is dropped, with a notice.
    bool writeRestoreBag()
    {
        if (!ctx.line(u"function restorebag() {"))
            return false;
        if (m.keepBag) {
            QString take;
            for (int k = 0; k < int(std::size(kKeptArrays)); ++k)
                take += QLatin1String(kKeptArrays[k]) + QStringLiteral("[cc]=it[") + QString::number(k) +
                        QStringLiteral("]; ");
            take.chop(1);
            if (!lines({
                    QStringLiteral("var s,b,cc,k,it,ok;"),
                    QStringLiteral("try { s = localStorage.getItem(bagkey); } catch (x) { return; }"),
                    QStringLiteral("if (s == null) return;"),
                    QStringLiteral("try { b = JSON.parse(s); } catch (x) { b = null; }"),
                    QStringLiteral("ok = b != null && typeof b == \"object\" && b.stamp === bagstamp && "
                                   "typeof b.saved == \"number\" && new Date().getTime()-b.saved <= ") +
                        QString::number(kKeepDays) +
                        QStringLiteral("*86400000 && b.items instanceof Array && b.items.length <= maxitems;"),
                    QStringLiteral("for (cc=0;ok && cc<b.items.length;cc++) {"),
                    QStringLiteral("  it = b.items[cc];"),
                    QStringLiteral("  ok = it instanceof Array && it.length == ") +
                        QString::number(std::size(kKeptArrays)) + QLatin1Char(';'),
                    QStringLiteral("  for (k=0;ok && k<") + QString::number(std::size(kKeptArrays)) +
                        QStringLiteral(";k++)"),
                    QStringLiteral("    ok = k < ") + QString::number(kKeptTexts) +
                        QStringLiteral(
                            " ? typeof it[k] == \"string\" : typeof it[k] == \"number\" && isFinite(it[k]);"),
                    QStringLiteral("}"),
                    QStringLiteral("if (!ok) {"),
                    QStringLiteral("  try { localStorage.removeItem(bagkey); } catch (x) { }"),
                    QStringLiteral("  bagnote = ") + text(setting::BagDroppedNotice) + QLatin1Char(';'),
                    QStringLiteral("  return;"),
                    QStringLiteral("}"),
                    QStringLiteral("for (cc=0;cc<b.items.length;cc++) {"),
                    QStringLiteral("  it = b.items[cc];"),
                    QStringLiteral("  ") + take,
                    QStringLiteral("}"),
                    QStringLiteral("cartitem = b.items.length;"),
                }))
                return false;
        }
        return ctx.line(u"}");
    }

    // ztloaded(), the frameset's onload: a page of the shop named after "#" (a page opened on its own sends the
    // shopper here) goes into the content frame; the header is fitted; a notice waiting is shown.
    bool writeLoaded()
    {
        const QString page = QStringLiteral("/^") + ShopPaths::sideLetter(side) + QStringLiteral("([0-9]+|cout)") +
                             QRegularExpression::escape(ctx.ext()) + QStringLiteral("$/i");
        if (!lines({QStringLiteral("function ztloaded() {"), QStringLiteral("var h,f,moved=false;"),
                    QStringLiteral("h = location.hash.substring(1);"),
                    QStringLiteral("f = document.getElementsByName(\"Price_Page\")[0];")}))
            return false;
        if (m.keepBag &&
            !lines({QStringLiteral("if (f && ") + page + QStringLiteral(".test(h)) {"),
                    QStringLiteral("  if (bagnote != \"\") f.addEventListener(\"load\", function () { note(bagnote); "
                                   "bagnote = \"\"; }, {once: true});"),
                    QStringLiteral("  window.frames['Price_Page'].location.replace(h);"),
                    QStringLiteral("  moved = true;"), QStringLiteral("}")}))
            return false;
        if (m.phone &&
            !lines({QStringLiteral("fitheader();"), QStringLiteral("window.addEventListener(\"resize\", fitheader);")}))
            return false;
        if (!lines({QStringLiteral("if (bagnote != \"\" && !moved) { note(bagnote); bagnote = \"\"; }"),
                    QStringLiteral("}")}))
            return false;
        // fitheader(): the header frame as tall as its content, and no taller.
        return lines({QStringLiteral("function fitheader() {"), QStringLiteral("var d,h;"),
                      QStringLiteral("try { d = window.frames['Header'].document; } catch (x) { return; }"),
                      QStringLiteral("if (!d || !d.body) return;"),
                      QStringLiteral("h = Math.ceil((d.forms.length ? d.forms[0] : d.body).getBoundingClientRect()"
                                     ".bottom + 8);"),
                      QStringLiteral("if (h > 8) document.getElementsByTagName(\"frameset\")[0].rows = h+\",*\";"),
                      QStringLiteral("}")});
    }

    // setqty, the checkout details kept and checked.
    bool writeComfort()
    {
        if (!lines({
                QStringLiteral("function setqty(x,v) {"),
                QStringLiteral("var q = Math.round(v);"),
                QStringLiteral("if (x >= 0 && x < cartitem) {"),
                QStringLiteral("  if (q >= 1) { sc[x] = q; keepbag(); } else { alert(") +
                    text(setting::CartQuantityMessage) + QStringLiteral("); }"),
                QStringLiteral("}"),
                QStringLiteral("viewcart();"),
                QStringLiteral("}"),
                // The checkout form's fields as the shopper left them: texts and the choices of the lists.
                QStringLiteral("function savedetails(dr) {"),
                QStringLiteral("var k,f;"),
                QStringLiteral("pdsaved = [];"),
                QStringLiteral("for (k=0;k<dr.elements.length;k++) {"),
                QStringLiteral("  f = dr.elements[k];"),
                QStringLiteral("  if (f.name) pdsaved.push([f.name, f.tagName == \"SELECT\" ? f.selectedIndex : "
                               "f.value]);"),
                QStringLiteral("}"),
                QStringLiteral("}"),
                QStringLiteral("function restoredetails(dr) {"),
                QStringLiteral("var k,f;"),
                QStringLiteral("if (!pdsaved || !dr) return;"),
                QStringLiteral("for (k=0;k<pdsaved.length;k++) {"),
                QStringLiteral("  f = dr.elements[pdsaved[k][0]];"),
                QStringLiteral("  if (!f || f.type == \"button\" || f.type == \"reset\" || f.type == \"submit\") "
                               "continue;"),
                QStringLiteral("  if (f.tagName == \"SELECT\") { if (pdsaved[k][1] < f.options.length) "
                               "f.selectedIndex = pdsaved[k][1]; } else f.value = pdsaved[k][1];"),
                QStringLiteral("}"),
                QStringLiteral("}"),
            }))
            return false;
        // checkdetails(): every personal detail in use filled in, and the e-mail address of the shape
        // name@host.domain; the first that is not is named and gets the focus.
        QString required = QStringLiteral("var pdreq = new Array([\"pdet0\",") +
                           quoted(withoutColon(s.text(setting::DetailsEmailTitle, side))) + QLatin1Char(']');
        for (qsizetype j = 0; j < details.names.size(); ++j)
            required += QStringLiteral(",[\"pdet") + QString::number(details.positions[j]) + QStringLiteral("\",") +
                        quoted(withoutColon(details.names[j])) + QLatin1Char(']');
        required += QStringLiteral(");");
        return lines({
            required,
            QStringLiteral("function checkdetails() {"),
            QStringLiteral("var dr = window.frames['Price_Page'].document.") + checkoutFormName(side) +
                QStringLiteral(";"),
            QStringLiteral("var cc,f,v;"),
            QStringLiteral("for (cc=0;cc<pdreq.length;cc++) {"),
            QStringLiteral("  f = dr.elements[pdreq[cc][0]];"),
            QStringLiteral("  if (f && f.value.replace(/^\\s+|\\s+$/g,\"\") == \"\") { alert(") +
                text(setting::MissingDetailMessage) +
                QStringLiteral("+\" \"+pdreq[cc][1]); f.focus(); return false; }"),
            QStringLiteral("}"),
            QStringLiteral("f = dr.pdet0;"),
            QStringLiteral("v = f ? f.value.replace(/^\\s+|\\s+$/g,\"\") : \"\";"),
            QStringLiteral("if (f && !/^[^\\s@]+@[^\\s@.]+(\\.[^\\s@.]+)+$/.test(v)) { alert(") +
                text(setting::BadEmailMessage) + QStringLiteral("); f.focus(); return false; }"),
            QStringLiteral("return true;"),
            QStringLiteral("}"),
        });
    }

    static QString withoutColon(QString name)
    {
        name = name.trimmed();
        while (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        return name.trimmed();
    }

    GenerationContext& ctx;
    const ShopSettings& s;
    ShopSide side;
    const ModernPage& m;
    const CheckoutDetails& details;
};

} // namespace

bool writeBagScript(GenerationContext& ctx, ShopSide side, const ModernPage& modern, const CheckoutDetails& details)
{
    return BagScript(ctx, side, modern, details).write();
}

} // namespace zt
