#pragma once

#include "core/base/ShopSide.h"

#include <QString>

namespace zt {

class GenerationContext;
class ShopSettings;

// The additions that make a side's pages work in today's browsers, each behind a switch of the information file
// (section Modern): the bag kept in the browser, pages for phones, accessible pages, and the shopper's comfort in the
// bag and the checkout. With every switch off each function gives the classic text, so the classic pages stay as
// they are.
struct ModernPage {
    bool keepBag = false;
    bool phone = false;
    bool access = false;
    bool comfort = false;

    static ModernPage of(const ShopSettings& settings, ShopSide side);
    bool any() const { return keepBag || phone || access || comfort; }

    // The start of a page up to and including its HEAD tag: "<HTML><HEAD>" for the classic pages; with a switch on
    // the language, the page's real encoding, and with the phone switch the viewport and the style sheet; with the
    // accessibility switch a TITLE with `title` (HTML text; none when empty, for pages that write their own).
    QString open(const GenerationContext& ctx, const QString& title) const;
    // The style sheet for phones, one line (it also goes into script strings): text of 16 px at least, fields and
    // buttons of 44 px, tables that become one block per row below 600 px.
    static QString styleSheet();
    // The attributes a quantity box gets with the phone switch: a number keypad.
    static QString numberKeypad() { return QStringLiteral(" INPUTMODE=\"numeric\" PATTERN=\"[0-9]*\""); }
};

} // namespace zt
