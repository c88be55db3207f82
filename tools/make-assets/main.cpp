// zt-make-assets: makes the installed folders of a program folder (Db-d, Help Files,
// Price Lists, Backup Files) from the text sources in assets/. The build runs it on the
// build tree and on build/share/zantrove, from where the files are installed.
#include "AssetBuilder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: zt-make-assets ASSETS_DIR PROGRAM_DIR\n");
        return 2;
    }
    zt::assets::AssetBuilder builder(args.at(1), args.at(2));
    if (!builder.run()) {
        std::fprintf(stderr, "zt-make-assets: error: %s\n", qPrintable(builder.errorString()));
        return 1;
    }
    return 0;
}
