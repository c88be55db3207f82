#include "core/tables/FieldDef.h"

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

} // namespace zt
