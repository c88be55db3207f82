#pragma once

#include <QString>

namespace zt {
enum class ListTable;
}

namespace zt::assets {

// Makes the installed folders of a program folder from the text sources in assets/:
//
//   Db-d/                     the template tables (from one CSV file each), the empty
//                             registry Sequences.Dbf and the information-file template
//                             Default.If (CR LF, Windows-1252)
//   Help Files/               the HTML help and the help-pane topics, copied as they are
//   Price Lists/              empty
//   Backup Files/Price Lists/ empty
//
// Everything is made in a staging folder inside the program folder first and moved into
// place only when complete, so a failure leaves the program folder as it was. The registry
// is the user's list of price lists: an existing one is kept.
class AssetBuilder {
public:
    AssetBuilder(const QString& assetsDir, const QString& programDir);

    bool run();
    const QString& errorString() const { return m_error; }

private:
    bool fail(const QString& message);
    bool makeTables(const QString& dbDir);
    bool makeTable(const QString& dbDir, int set, ListTable column);
    bool makeInfoFile(const QString& dbDir);
    bool copyHelpFiles(const QString& helpDir);
    bool checkNoStrayFiles();
    bool install(const QString& staging);

    QString m_assets;
    QString m_program;
    QString m_error;
};

} // namespace zt::assets
