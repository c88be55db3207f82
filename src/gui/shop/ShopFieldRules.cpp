/*
 * Implements the shop window's field rules as stateless functions that map a choice or a typed
 * text to what the pages should show. The script list index is first clamped to an OrderScript,
 * then turned into per-box enabled and background states. The S&H rate and reseller directory
 * checks run on the text the user leaves behind. The display-order move and the orders-page note
 * build their results from the values passed in, and the caller applies every result to its
 * controls.
 */
#include "gui/shop/ShopFieldRules.h"
#include "core/generator/render/PageWriters.h"

#include <cmath>

namespace zt {

OrderScript orderScriptAt(int index)
{
    // Any index outside the enum, including the -1 of an empty selection, counts as the
    // user-defined form.
    if (index < int(OrderScript::UserDefined) || index > int(OrderScript::OrderFile))
        return OrderScript::UserDefined;
    return OrderScript(index);
}

OrderScriptFields orderScriptFields(OrderScript script)
{
    const bool mail = script == OrderScript::MailPl || script == OrderScript::MailCgi;
    const bool hostedForm = script == OrderScript::HostedFormMail;
    const bool file = script == OrderScript::OrderFile;
    const auto state = [](bool on) { return ScriptBoxState{on, on}; };
    OrderScriptFields f;
    // Each box's enabled state and background go together, except the order file path, which
    // always takes input but has the normal background only for OrderFile. For example,
    // HostedFormMail turns on email, user name and response URL but not perl or send mail.
    f.perl = state(mail || file);
    f.sendMail = state(mail);
    f.email = state(mail || hostedForm);
    f.userName = state(hostedForm);
    f.responseUrl = state(hostedForm);
    f.orderFilePath = ScriptBoxState{true, file};
    f.openMailLineShown = mail;
    return f;
}

TaxOptionFields taxOptionFields(std::optional<int> taxOption)
{
    // An empty optional never equals an int, so a missing registry value gets the product-rate
    // layout.
    const bool regional = taxOption == int(TaxOption::RegionalRates);
    return TaxOptionFields{!regional, regional, !regional};
}

std::array<bool, 2> categorySamplesShown(int style)
{
    return {style == 0, style == 1};
}

ShRateCheck checkShRate(const QString& typed, QLocale locale)
{
    const QString text = typed.trimmed();
    // A blank box silently becomes 0.00 and lets the focus go.
    if (text.isEmpty())
        return {QStringLiteral("0.00"), QString(), false};
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return {QStringLiteral("0.00"), QStringLiteral("Error - Invalid S&H Tax Rate"), false};
    // Rounds to cents, e.g. "7.456" gives 745.6, then 746, then 7.46. The added 0.0 turns a -0.0
    // from input such as "-0.001" into 0.0.
    const double rounded = std::round(value * 100.0) / 100.0 + 0.0; // no "-0.00"
    // A negative rate returns an empty text and the message, and holds the focus in the box.
    if (rounded < 0)
        return {QString(), QStringLiteral("Error - S&H Tax Rate Can Not be Negative"), true};
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return {locale.toString(rounded, 'f', 2), QString(), false};
}

QString checkResellerDirectory(const QString& typed)
{
    return typed.trimmed().isEmpty() ? QStringLiteral("tradeacc") : typed;
}

std::optional<QStringList> movedDisplayEntry(const QStringList& order, int row, int by)
{
    const int target = row + by;
    // Both the row and its target must lie inside the list; e.g. with three entries, row 0 by -1
    // gives nothing.
    if (row < 0 || row >= order.size() || target < 0 || target >= order.size())
        return std::nullopt;
    QStringList moved = order;
    moved.swapItemsAt(row, target);
    return moved;
}

OrdersPageNote ordersPageNote(const QString& orderFilePath)
{
    const QString folder = orderFilePath.trimmed();
    const QString page = ordersPagePath(folder);
    static const QStringList webFolders = {QStringLiteral("public_html"), QStringLiteral("www"),
                                           QStringLiteral("htdocs"), QStringLiteral("httpdocs"),
                                           QStringLiteral("cgi-bin")};
    // An empty or relative path counts as served. An absolute one counts only when some folder in
    // it, compared in lower case, is one of the web folders: "/home/u/public_html/orders" is
    // served, "/home/u/orders" is not.
    bool served = !folder.startsWith(QLatin1Char('/'));
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        served = served || webFolders.contains(part.toLower());
    if (!served)
        return {QStringLiteral("Orders are kept in %1 on the server, outside the web folder.").arg(page), false};
    return {QStringLiteral("Orders are kept in %1 on the server. That folder may be served to browsers: the "
                           ".htaccess the generator writes beside it keeps them out on Apache-style hosts; a folder "
                           "outside the web folder is safer.")
                .arg(page),
            true};
}

} // namespace zt
