/*
 * Works out once, from the settings, the names and places of a run's files: the page extension,
 * the front page's stem, the reseller folder and the order script's files. Page names join a side
 * letter, a stem and the extension. Folders come through listFolder, which asks the open list's
 * store for a native path and keeps the answer in m_folders until forgetFolders() or
 * setResellerFolder() clears it. Made without a store, every folder is empty. pageFiles() lists
 * the pages in the order a run writes them.
 */
#include "core/generator/publish/ShopPaths.h"

#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"

namespace zt {
namespace {

// The choices of CGI/ScriptName.
enum ScriptChoice { UserDefined = 0, MailPl = 1, MailCgi = 2, HostedFormMail = 3, OrderFile = 4 };

} // namespace

ShopPaths::ShopPaths(const ShopSettings& settings)
{
    // An empty setting gives "html", and a dot is added when missing: "htm" becomes ".htm", while
    // ".php" stays as it is.
    QString ext = settings.text(setting::PageFileExtension);
    if (ext.isEmpty())
        ext = QStringLiteral("html");
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    m_ext = ext;
    // Any index other than 1 or 2, an unset one included, gives "index".
    switch (settings.index(setting::FrontPageFile)) {
    case 1: m_shopFile = QStringLiteral("default"); break;
    case 2: m_shopFile = QStringLiteral("shop"); break;
    default: m_shopFile = QStringLiteral("index"); break;
    }
    m_rDir = settings.text(setting::ResellerFolder);
    m_reseller = settings.flag(setting::CreateResellerShop);
    // A file given without a flag lies in cgi-bin, since inCgiFolder defaults to true. Only the
    // hosted form-mail template goes to the upload folder. The price data comes last, after a Perl
    // script.
    switch (settings.index(setting::OrderScript)) {
    case MailPl: m_scriptFiles = {{QStringLiteral("ztvmail.pl")}, {priceDataName()}}; break;
    case MailCgi: m_scriptFiles = {{QStringLiteral("ztvmail.cgi")}, {priceDataName()}}; break;
    case HostedFormMail: m_scriptFiles = {{QStringLiteral("template_file.txt"), false}}; break;
    case OrderFile:
        m_scriptFiles = {{QStringLiteral("ztvfile.pl")}, {QStringLiteral("orders.html")}, {priceDataName()}};
        break;
    default: break; // a script of the merchant's own: nothing to write
    }
}

// The delegating constructor reads the settings first; only once the store is kept do the folder
// lookups give paths.
ShopPaths::ShopPaths(const ShopSettings& settings, const PriceListStore& data) : ShopPaths(settings)
{
    m_data = &data;
}

void ShopPaths::setResellerFolder(const QString& name)
{
    // The cached folders are dropped because resellerDir()'s cache key holds the old folder name.
    m_rDir = name;
    forgetFolders();
}

QString ShopPaths::listFolder(const QString& relative) const
{
    if (!m_data)
        return QString();
    // The first lookup of a relative path asks the store; later lookups are hash hits. The hash is
    // mutable, so const getters can fill it.
    auto it = m_folders.constFind(relative);
    if (it == m_folders.constEnd())
        it = m_folders.insert(relative, m_data->paths().native(m_data->currentListDir() + relative));
    return *it;
}

QString ShopPaths::uploadDir() const
{
    return listFolder(RelPath::UploadDir);
}

QString ShopPaths::resellerDir() const
{
    // The reseller folder is joined with a backslash, like the other stored relative paths, and
    // native() gives the platform form.
    return listFolder(RelPath::UploadDir + m_rDir + QLatin1Char('\\'));
}

QString ShopPaths::cgiDir() const
{
    return listFolder(RelPath::CgiDir);
}

QString ShopPaths::insertDir() const
{
    return listFolder(RelPath::InsertDir);
}

QString ShopPaths::imageDir() const
{
    return listFolder(RelPath::ImageDir);
}

QString ShopPaths::listDir() const
{
    // The list folder itself is looked up by an empty relative path. A '/' is added only when it
    // is missing, and an empty result (no store) stays empty.
    QString folder = listFolder(QString());
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString ShopPaths::insertFile(const QString& name) const
{
    return listFolder(RelPath::InsertDir + name);
}

QString ShopPaths::sideLetter(ShopSide side)
{
    // Retail gives "n" and any other side gives "r", so categoryPage(Reseller, 3) is "r3.html"
    // when the extension is ".html".
    return side == ShopSide::Retail ? QStringLiteral("n") : QStringLiteral("r");
}

QString ShopPaths::navigationPage(ShopSide side) const
{
    return sideLetter(side) + QStringLiteral("nav") + m_ext;
}

QString ShopPaths::checkoutPage(ShopSide side) const
{
    return sideLetter(side) + QStringLiteral("cout") + m_ext;
}

QString ShopPaths::framesetPage(ShopSide side) const
{
    return (side == ShopSide::Retail ? QStringLiteral("retail") : QStringLiteral("reseller")) + m_ext;
}

QString ShopPaths::categoryPage(ShopSide side, int number) const
{
    return sideLetter(side) + QString::number(number) + m_ext;
}

QString ShopPaths::specialsPage(ShopSide side) const
{
    // The specials page takes number 0, just below the first category.
    return sideLetter(side) + QStringLiteral("0") + m_ext;
}

std::vector<ShopPaths::ScriptFile> ShopPaths::serverRulesFiles() const
{
    // The upload folder's rules file always comes first. A second one goes to cgi-bin only when
    // the script's first file lies there, so a user-defined script or the form-mail template gives
    // one file.
    std::vector<ScriptFile> files = {{serverRulesName(), false}};
    if (!m_scriptFiles.empty() && m_scriptFiles.front().inCgiFolder)
        files.push_back({serverRulesName(), true});
    return files;
}

QStringList ShopPaths::pageFiles(int categories) const
{
    // Reseller pages carry the reseller folder and '/', as in "tradeacc/rcout.html", while retail
    // names stay bare.
    const QString folder = m_rDir + QLatin1Char('/');
    QStringList files{frontPage(), navigationPage(ShopSide::Retail)};
    const auto both = [&](QString (ShopPaths::*page)(ShopSide) const) {
        files << (this->*page)(ShopSide::Retail);
        if (m_reseller)
            files << folder + (this->*page)(ShopSide::Reseller);
    };
    // With 2 categories and reseller pages the order is index, nnav, tradeacc/rnav, ncout,
    // tradeacc/rcout, retail, tradeacc/reseller, n1, n2, n0, then tradeacc/r1, r2, r0.
    if (m_reseller)
        files << folder + navigationPage(ShopSide::Reseller);
    both(&ShopPaths::checkoutPage);
    both(&ShopPaths::framesetPage);
    for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
        // The loop can break here because Reseller is the second side in the list.
        if (side == ShopSide::Reseller && !m_reseller)
            break;
        const QString prefix = side == ShopSide::Retail ? QString() : folder;
        // A count of 0 or less leaves only the specials page for each side.
        for (int i = 1; i <= categories; ++i)
            files << prefix + categoryPage(side, i);
        files << prefix + specialsPage(side);
    }
    return files;
}

} // namespace zt
