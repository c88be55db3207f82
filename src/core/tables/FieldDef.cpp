#include "core/tables/FieldDef.h"

#include "core/tables/DbfValues.h"
#include "core/tables/ParadoxValues.h"

#include <QByteArray>

#include <cmath>

namespace zt {

FieldDef FieldDef::dbase(const QString& name, char type, int width, int decimals)
{
    FieldKind kind = FieldKind::Binary;
    switch (type) {
    case 'C': kind = FieldKind::Text; break;
    case 'N':
    case 'F': kind = FieldKind::Number; break;
    case 'L': kind = FieldKind::Logical; break;
    case 'D': kind = FieldKind::Date; break;
    case 'M': kind = FieldKind::Memo; break;
    default: break;
    }
    return FieldDef{name, type, width, decimals, kind};
}

FieldDef FieldDef::paradox(const QString& name, char type, int width, int decimals)
{
    FieldKind kind = FieldKind::Binary; // B O G Y
    switch (type) {
    case 'A': kind = FieldKind::Text; break;
    case 'N': kind = FieldKind::Number; break;
    case '$': kind = FieldKind::Money; break;
    case 'S':
    case 'I':
    case '+': kind = FieldKind::Integer; break;
    case 'L': kind = FieldKind::Logical; break;
    case 'D': kind = FieldKind::Date; break;
    case 'T': kind = FieldKind::Time; break;
    case '@': kind = FieldKind::Timestamp; break;
    case '#': kind = FieldKind::Bcd; break;
    case 'M':
    case 'F': kind = FieldKind::Memo; break;
    default: break;
    }
    return FieldDef{name, type, width, decimals, kind};
}

namespace {

bool isDbaseNumber(const FieldDef& f)
{
    return (f.type == 'N' || f.type == 'F') && f.kind == FieldKind::Number && f.width > 0;
}

// The largest whole number of a Paradox integer field; the smallest of the type stands for null.
qint64 paradoxIntegerLimit(char type)
{
    return type == 'S' ? 32767 : 2147483647;
}

} // namespace

bool FieldDef::holdsNumber(double value) const
{
    if (!std::isfinite(value))
        return false;
    if (isDbaseNumber(*this)) {
        QByteArray text;
        return DbfValues::formatNumber(value, decimals, &text) && text.size() <= width;
    }
    switch (kind) {
    case FieldKind::Number:
    case FieldKind::Money: return true;
    case FieldKind::Integer: return value == std::trunc(value) && std::fabs(value) <= double(paradoxIntegerLimit(type));
    case FieldKind::Bcd: return std::fabs(value) < std::pow(10.0, ParadoxValues::kBcdDigits - decimals);
    default: return false;
    }
}

QString FieldDef::numberLimit(bool negative) const
{
    if (isDbaseNumber(*this)) {
        // The width holds the sign, the whole digits, the point and the decimals.
        const int whole = width - (decimals > 0 ? decimals + 1 : 0) - (negative ? 1 : 0);
        if (whole <= 0)
            return QStringLiteral("0");
        QString text = (negative ? QStringLiteral("-") : QString()) + QString(whole, QLatin1Char('9'));
        if (decimals > 0)
            text += QLatin1Char('.') + QString(decimals, QLatin1Char('9'));
        return text;
    }
    if (kind == FieldKind::Integer)
        return QString::number(negative ? -paradoxIntegerLimit(type) : paradoxIntegerLimit(type));
    if (kind == FieldKind::Bcd) {
        QString text = (negative ? QStringLiteral("-") : QString()) +
                       QString(qMax(1, ParadoxValues::kBcdDigits - decimals), QLatin1Char('9'));
        if (decimals > 0)
            text += QLatin1Char('.') + QString(decimals, QLatin1Char('9'));
        return text;
    }
    return QString();
}

} // namespace zt
