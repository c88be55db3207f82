#pragma once

#include <QString>

namespace zt {

class Table;

// Fills the registry from the configuration files of the older version:
// programDir/"Price Lists"/"ZT2001.Cfg" names the lists (section "PriceLists",
// keys "List0", "List1", ... up to the first missing or empty one), and
// programDir/"Zantrove2001.Cfg" (section "Settings") gives the values every
// imported row shares. Each path component is found without regard to letter
// case. Appends and posts one row per list to registry, an open "Sequences.Dbf":
// DBPATH "Price Lists\Default\" for the first list and "Price Lists\List <i>\"
// for the others, with backslashes as the registry stores them.
//
// DEFTAX, DEFNMUP, DEFRMUP and APBUYPRICE are texts in the configuration file,
// read with the decimal separator of QLocale(); when any one of the four is not a
// number, all four take 20, 20, 10 and 1.
//
// Missing configuration files import nothing and are not an error. A name too
// long for PLNAME, or a value the registry refuses, fails before anything of that
// row is posted (a name is checked before any row is added); an unreadable file
// fails before anything is added. Returns false with the message in *error.
// *imported (when given) receives the number of rows added.
bool importOldRegistry(const QString& programDir, Table& registry, QString* error, int* imported = nullptr);

} // namespace zt
