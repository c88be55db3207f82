/*
 * Converts between doubles and the 6-byte layout described in Real48.h: the exponent byte comes
 * first, then the fraction bytes from least significant, shifted into place by hand.
 */
#include "core/base/Real48.h"

#include <cmath>
#include <cstdint>

namespace zt {
namespace {

constexpr int kBias = 129;
constexpr int kFractionBits = 39;

} // namespace

double Real48::decode(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    const int e = b[0];
    if (e == 0)
        return 0.0;
    const bool negative = (b[5] & 0x80) != 0;
    const std::uint64_t f = (std::uint64_t(b[5] & 0x7F) << 32) | (std::uint64_t(b[4]) << 24) |
                            (std::uint64_t(b[3]) << 16) | (std::uint64_t(b[2]) << 8) | std::uint64_t(b[1]);
    // Example: e = 129 with f = 0 gives 1.0; e = 129 with f = 2^38 gives 1.5.
    const double mantissa = 1.0 + std::ldexp(double(f), -kFractionBits);
    const double v = std::ldexp(mantissa, e - kBias);
    return negative ? -v : v;
}

bool Real48::encode(double value, char* bytes)
{
    if (!std::isfinite(value))
        return false;
    auto* b = reinterpret_cast<unsigned char*>(bytes);
    if (value == 0.0) {
        for (int i = 0; i < kSize; ++i)
            b[i] = 0;
        return true;
    }
    const bool negative = value < 0;
    int exp = 0;
    // value = m * 2^exp with m in [0.5, 1), that is (2m) * 2^(exp - 1) with 2m in [1, 2).
    const double m = std::frexp(std::fabs(value), &exp);
    // Example: 1.0 gives m = 0.5 and exp = 1, so e = 129 and f = 0; 3.0 gives m = 0.75 and exp =
    // 2, so e = 130 and f = 2^38.
    int e = exp - 1 + kBias;
    auto f = static_cast<std::uint64_t>(std::llround(std::ldexp(2.0 * m - 1.0, kFractionBits)));
    if (f >> kFractionBits) { // rounded up to the next power of two
        f = 0;
        ++e;
    }
    // Checked before any byte is written, so the bytes stay unchanged on failure.
    if (e > 255)
        return false;
    if (e < 1) {
        for (int i = 0; i < kSize; ++i)
            b[i] = 0;
        return true;
    }
    b[0] = static_cast<unsigned char>(e);
    b[1] = static_cast<unsigned char>(f);
    b[2] = static_cast<unsigned char>(f >> 8);
    b[3] = static_cast<unsigned char>(f >> 16);
    b[4] = static_cast<unsigned char>(f >> 24);
    b[5] = static_cast<unsigned char>(((f >> 32) & 0x7F) | (negative ? 0x80 : 0));
    return true;
}

QByteArray Real48::encode(double value)
{
    QByteArray out(kSize, '\0');
    // Failure gives an empty array rather than six zero bytes, so callers can tell it from a
    // stored 0.
    if (!encode(value, out.data()))
        return {};
    return out;
}

} // namespace zt
