// zantrove [--program-dir DIR] [--open LIST catalogue|shop]: the desktop program. The program
// folder is DIR, else $ZANTROVE_HOME, else ~/Zantrove. Shows the about box as a splash screen
// while the registry of price lists opens, then the price-list manager; with --open, the list straight in its catalogue
// or shop generation window, and the program ends when that window closes (after the list is closed and packed).
#include "core/pricelist/InstalledFiles.h"
#include "core/pricelist/ListOperations.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "gui/catalogue/CatalogueWindow.h"
#include "gui/manager/OptionSetUpgradeDialog.h"
#include "gui/manager/PriceListManagerWindow.h"
#include "gui/manager/ProgramStart.h"
#include "gui/shop/ShopGenerationWindow.h"
#include "gui/widgets/AboutDialog.h"
#include "gui/widgets/AppIcon.h"
#include "gui/widgets/ProgressDialog.h"
#include "gui/widgets/QtUserMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

int startupFailure(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Zantrove 2001"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 1;
}

// --open: the list straight into one of its windows, as the manager opens it.
int openListWindow(zt::PriceListStore& data, zt::QtUserMessages& messages, const QString& list, const QString& window)
{
    QString error;
    if (!data.selectList(list, &error))
        return startupFailure(error);
    zt::ListOperations ops(data, messages);
    ProgressDialog progress;
    const auto result = ops.openPriceList([&] { return zt::askOptionUpgradeMethod(messages, nullptr); }, &progress,
                                          [&] {
                                              progress.finish();
                                              if (window == QLatin1String("shop"))
                                                  zt::runShopWindow(data, messages, nullptr);
                                              else
                                                  zt::runCatalogueWindow(data, messages, nullptr);
                                          },
                                          &error, zt::ListOperations::Hold::Edit);
    progress.finish();
    if (result == zt::ListOperations::Result::Failed || result == zt::ListOperations::Result::Unsupported)
        return startupFailure(error);
    return result == zt::ListOperations::Result::Done ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zantrove 2001"));
    QApplication::setDesktopFileName(QStringLiteral("zantrove"));
    QApplication::setWindowIcon(zt::appIcon());

    // The program folder is ~/Zantrove unless $ZANTROVE_HOME or --program-dir names another; it
    // is laid out, or brought up to date, from the installed files.
    QString given;
    const QStringList args = QApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--program-dir"));
    if (at >= 0) {
        if (at + 1 >= args.size())
            return startupFailure(QStringLiteral("--program-dir needs a folder"));
        given = args.at(at + 1);
    }
    const QString programDir = zt::Paths::chooseProgramDir(given);
    {
        QString error;
        const QString executableDir = QApplication::applicationDirPath();
        if (!zt::Paths::prepareProgramFolder(programDir, zt::InstalledFiles::find(executableDir), &error,
                                             zt::InstalledFiles::searchedFolders(executableDir)))
            return startupFailure(error);
    }
    const zt::Paths paths(programDir);

    QString openList;
    QString openWindow;
    const qsizetype openAt = args.indexOf(QStringLiteral("--open"));
    if (openAt >= 0) {
        if (openAt + 2 >= args.size() ||
            (args.at(openAt + 2) != QLatin1String("catalogue") && args.at(openAt + 2) != QLatin1String("shop")))
            return startupFailure(QStringLiteral("--open needs a price list and a window: catalogue or shop"));
        openList = args.at(openAt + 1);
        openWindow = args.at(openAt + 2);
    }

    // The about box is the splash screen while the registry opens (and an empty registry
    // takes the lists of the older version).
    auto splash = std::make_unique<AboutDialog>();
    splash->setSplash(true);
    splash->show();
    splash->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    QString error;
    std::unique_ptr<zt::PriceListStore> data = zt::openProgramFolder(paths, &error);
    splash.reset();
    if (!data)
        return startupFailure(error);

    zt::QtUserMessages messages;
    if (!openList.isEmpty())
        return openListWindow(*data, messages, openList, openWindow);

    PriceListManagerWindow window(*data, messages);
    messages.setParent(&window);
    window.show();
    return app.exec();
}
