// zantrove [--program-dir DIR]: the desktop program. Shows the about box as a splash
// screen while the registry of price lists opens, then the price-list manager.
#include "app/Paths.h"
#include "app/ui/AppIcon.h"
#include "app/ui/ProgramStart.h"
#include "app/ui/QtUserMessages.h"
#include "app/ui/TfrmAbout.h"
#include "app/ui/TfrmDbPathSel.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

namespace {

int startupFailure(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Zantrove 2001"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zantrove 2001"));
    QApplication::setDesktopFileName(QStringLiteral("zantrove"));
    QApplication::setWindowIcon(zt::appIcon());

    // The program folder is the executable's unless --program-dir names another; a new or
    // empty folder is laid out from the installed files beside the executable.
    QString programDir = QApplication::applicationDirPath();
    const QStringList args = QApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--program-dir"));
    if (at >= 0) {
        if (at + 1 >= args.size())
            return startupFailure(QStringLiteral("--program-dir needs a folder"));
        programDir = QDir(args.at(at + 1)).absolutePath();
        QString error;
        if (zt::isNewProgramFolder(programDir) &&
            !zt::Paths::layOut(programDir, QApplication::applicationDirPath(), &error))
            return startupFailure(error);
    }
    const zt::Paths paths(programDir);

    // The about box is the splash screen while the registry opens (and an empty registry
    // takes the lists of the older version).
    auto splash = std::make_unique<TfrmAbout>();
    splash->setSplash(true);
    splash->show();
    splash->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    QString error;
    std::unique_ptr<zt::DataModule> data = zt::openProgramFolder(paths, &error);
    splash.reset();
    if (!data)
        return startupFailure(error);

    zt::QtUserMessages messages;
    TfrmDbPathSel window(*data, messages);
    messages.setParent(&window);
    window.show();
    return app.exec();
}
