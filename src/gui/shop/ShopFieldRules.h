#pragma once

// The field rules of the shop generation window as plain functions: which boxes a choice enables or shows, and
// the checks made when the user leaves a box. They take values and return values; the window's pages apply the
// results to their controls.
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace zt {

// The choices of "CGI/ScriptName", in the order of its list.
enum class OrderScript { UserDefined = 0, MailPl = 1, MailCgi = 2, HostedFormMail = 3, OrderFile = 4 };

// The list's TAXOPTION: tax rates by product or by region.
enum class TaxOption { ProductRates = 0, RegionalRates = 1 };

// The script chosen in the list box; nothing chosen counts as the user-defined form.
OrderScript orderScriptAt(int index);

// One box of the script page: whether it takes input and whether it has the normal background (otherwise the
// button face).
struct ScriptBoxState {
    bool enabled = true;
    bool normalBackground = true;
    bool operator==(const ScriptBoxState&) const = default;
};

// The boxes of the script page as the chosen script wants them.
struct OrderScriptFields {
    ScriptBoxState perl, sendMail, email, userName, responseUrl, orderFilePath;
    bool openMailLineShown = false;
    bool operator==(const OrderScriptFields&) const = default;
};
OrderScriptFields orderScriptFields(OrderScript script);

// Where the order-file script keeps the orders page on the server, as the script page says it under the orders
// path ("CGI/OrderFilePath"), and whether that folder looks like one the web server serves (a "public_html", "www",
// "htdocs" or "httpdocs" folder, or the script's own folder when the path is empty or relative).
struct OrdersPageNote {
    QString text;
    bool served = false;
    bool operator==(const OrdersPageNote&) const = default;
};
OrdersPageNote ordersPageNote(const QString& orderFilePath);

// "Show Tax Ex Prices" and the S&H tax rate under the list's tax option (none when the registry has no value):
// regional rates clear and disable the first and disable the second.
struct TaxOptionFields {
    bool showExEnabled = true;
    bool clearShowEx = false;
    bool shRateEnabled = true;
    bool operator==(const TaxOptionFields&) const = default;
};
TaxOptionFields taxOptionFields(std::optional<int> taxOption);

// Which of the two category style samples shows for the chosen style (0 standard, 1 alternative).
std::array<bool, 2> categorySamplesShown(int style);

// The S&H tax rate as the user leaves its box: the text to show, the message to give (empty: none) and whether
// the focus stays in the box.
struct ShRateCheck {
    QString text;
    QString message;
    bool keepFocus = false;
    bool operator==(const ShRateCheck&) const = default;
};
ShRateCheck checkShRate(const QString& typed, QLocale locale);

// The reseller directory as the user leaves its box: an empty one becomes the default.
QString checkResellerDirectory(const QString& typed);

// Moves the entry at row of the column display order one place up (by -1) or down (by +1); returns the changed
// order, or nothing when the entry cannot move that way.
std::optional<QStringList> movedDisplayEntry(const QStringList& order, int row, int by);

} // namespace zt
