#include "core/base/NumberText.h"

#include <charconv>
#include <cmath>

namespace zt {

QString formatPlainNumber(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");  // also for -0
    char buffer[400];  // room for the longest fixed form of a double
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString::number(value, 'f', 17);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

}  // namespace zt
