#pragma once

#include "core/base/ShopSide.h"

namespace zt {

// Both sides of the shop, retail first.
inline constexpr ShopSide kShopSides[] = {ShopSide::Retail, ShopSide::Reseller};

// A value for each side of the shop, in place of a retail/reseller pair of names.
template <typename T> struct PerSide {
    T retail{}, reseller{};

    T& operator[](ShopSide s) { return s == ShopSide::Retail ? retail : reseller; }
    const T& operator[](ShopSide s) const { return s == ShopSide::Retail ? retail : reseller; }
};

} // namespace zt
