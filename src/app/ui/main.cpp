#include "app/Paths.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zantrove 2001"));

    // The program folder is the executable's unless --program-dir names another; a new or
    // empty folder is laid out from the installed files beside the executable.
    QString programDir = QApplication::applicationDirPath();
    const QStringList args = QApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--program-dir"));
    if (at >= 0) {
        if (at + 1 >= args.size()) {
            QMessageBox::critical(nullptr, QStringLiteral("Zantrove 2001"), QStringLiteral("--program-dir needs a folder"));
            return 1;
        }
        programDir = QDir(args.at(at + 1)).absolutePath();
        QString error;
        if (zt::Paths::needsLayout(programDir) &&
            !zt::Paths::layOut(programDir, QApplication::applicationDirPath(), &error)) {
            QMessageBox::critical(nullptr, QStringLiteral("Zantrove 2001"), error);
            return 1;
        }
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Brannoway - Zantrove 2001 v2.0"));
    window.resize(512, 288);
    window.show();
    return app.exec();
}
