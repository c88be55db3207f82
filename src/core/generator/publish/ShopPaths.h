#pragma once

#include "core/base/ShopSide.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace zt {

class PriceListStore;
class ShopSettings;

// Where a generation run puts its files: the upload folder, the reseller folder, the file name of every page and
// the place of the order script. The run, each page writer and the shop window's progress ask it, so that a name is
// worked out in one place.
//
// The names come from the settings as they stand when it is made: COther/FileExt (".html" when empty), Shop/File
// (index, default or shop) and Shop/RDir (the reseller folder, which the run may reset). The folders are those of
// the open list (made with one), as native paths ending with '/', found without regard to letter case; made from
// the settings alone it gives names only.
class ShopPaths {
public:
    explicit ShopPaths(const ShopSettings& settings);
    ShopPaths(const ShopSettings& settings, const PriceListStore& data);

    // The page file extension with its dot: ".html".
    const QString& ext() const { return m_ext; }
    // The front page's file stem: "index", "default" or "shop".
    const QString& shopFile() const { return m_shopFile; }
    // The reseller folder's name, which is also the reseller password.
    const QString& rDir() const { return m_rDir; }
    void setResellerFolder(const QString& name);
    // Forgets the folders looked up so far: after folders of the run were renamed.
    void forgetFolders() { m_folders.clear(); }

    // ---- folders of the open list
    QString uploadDir() const;   // the list's "Upload Files"
    QString resellerDir() const; // uploadDir() + rDir()
    QString cgiDir() const;      // the list's "cgi-bin"
    QString insertDir() const;   // the list's "html inserts"
    QString imageDir() const;    // the list's "image files", where the pictures the pages name are taken from
    QString listDir() const;     // the list folder itself
    // An insert file of the "html inserts" folder, by a name that stays inside it.
    QString insertFile(const QString& name) const;
    // The folder of a side's pages: uploadDir() for retail, resellerDir() for reseller.
    QString sideDir(ShopSide side) const { return side == ShopSide::Retail ? uploadDir() : resellerDir(); }

    // ---- file names, with the extension
    // stem + ext(): "nnav" gives "nnav.html".
    QString pageName(QStringView stem) const { return stem.toString() + m_ext; }
    QString frontPage() const { return m_shopFile + m_ext; } // in the upload folder
    QString navigationPage(ShopSide side) const;             // "nnav" / "rnav"
    QString checkoutPage(ShopSide side) const;               // "ncout" / "rcout"
    QString framesetPage(ShopSide side) const;               // "retail" / "reseller"
    QString categoryPage(ShopSide side, int number) const;   // "n1".. / "r1"..; number counts from 1
    QString specialsPage(ShopSide side) const;               // "n0" / "r0"
    // The letter of a side's pages: 'n' or 'r'.
    static QString sideLetter(ShopSide side);

    // The files of the order script that CGI/ScriptName chooses, in the order they are written: in the cgi-bin
    // folder with LF line ends, or (the hosted form-mail template) in the upload folder with CR LF.
    struct ScriptFile {
        QString name;
        bool inCgiFolder = true;
    };
    // The price data beside a Perl order script, last of its files: the prices the script checks an order against.
    const std::vector<ScriptFile>& orderScriptFiles() const { return m_scriptFiles; }
    static QString priceDataName() { return QStringLiteral("ztvprices.txt"); }
    // The rules file of Apache-style hosts the run writes last: in the upload folder, and in the cgi-bin folder
    // when an order script is written there.
    static QString serverRulesName() { return QStringLiteral(".htaccess"); }
    std::vector<ScriptFile> serverRulesFiles() const;

    // The pages a run writes, in order, as paths relative to the upload folder with '/' ("shop.html",
    // "tradeacc/rnav.html"), without the order script: the reseller pages only when COther/RCreate is set.
    QStringList pageFiles(int categories) const;

private:
    QString listFolder(const QString& relative) const;

    const PriceListStore* m_data = nullptr;
    QString m_ext = QStringLiteral(".html");
    QString m_shopFile = QStringLiteral("index");
    QString m_rDir = QStringLiteral("tradeacc");
    bool m_reseller = true;
    std::vector<ScriptFile> m_scriptFiles;
    // Native folders by stored relative path, so that a run of thousands of pages does not search its folders once
    // per page.
    mutable QHash<QString, QString> m_folders;
};

} // namespace zt
