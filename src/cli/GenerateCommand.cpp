#include "cli/GenerateCommand.h"

#include "cli/Cli.h"
#include "cli/ListCommands.h"
#include "core/base/UserMessages.h"
#include "core/generator/GenerationRun.h"
#include "core/generator/LocaleValues.h"
#include "core/pricelist/ListOperations.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/ShopSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>

namespace zt::cli {
namespace {

// The run's messages: the finished message on stdout, every other one as a line on stderr.
class GenerateMessages : public UserMessages {
public:
    void error(const QString& text) override { print(stderr, text); }
    void information(const QString& text) override { message(text); }
    void message(const QString& text) override
    {
        print(text.startsWith(GenerationRun::FinishedText) ? stdout : stderr, text);
    }
    bool question(const QString&) override { return true; }

private:
    static void print(FILE* stream, const QString& text)
    {
        QByteArray line = text.toUtf8();
        line.replace('\n', ' ');
        std::fprintf(stream, "%s\n", line.constData());
        std::fflush(stream);
    }
};

const char* const kUsage = "usage: generate LIST [--info FILE] [--locale NAME] [--option-method 1|2]";

} // namespace

bool isGenerateCommand(const QString& command)
{
    return command == QLatin1String("generate");
}

int runGenerateCommand(const QString& programDir, const QStringList& args)
{
    QString list;
    QString infoFile;
    QString localeName;
    int method = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--info") || arg == QLatin1String("--locale") ||
            arg == QLatin1String("--option-method")) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("%1 needs a value").arg(arg));
            const QString value = args[++i];
            if (arg == QLatin1String("--info")) {
                infoFile = value;
            } else if (arg == QLatin1String("--locale")) {
                localeName = value;
            } else {
                method = value.toInt();
                if (method != 1 && method != 2)
                    return fail(QStringLiteral("--option-method must be 1 or 2"));
            }
        } else if (arg.startsWith(QLatin1String("--"))) {
            return fail(QStringLiteral("unknown option \"%1\"").arg(arg));
        } else if (list.isEmpty()) {
            list = arg;
        } else {
            return fail(QString::fromLatin1(kUsage));
        }
    }
    if (list.isEmpty())
        return fail(QString::fromLatin1(kUsage));

    LocaleValues locale = LocaleValues::fromLocale(QLocale::system());
    if (!localeName.isEmpty()) {
        const QLocale chosen(localeName);
        if (chosen.language() == QLocale::C && localeName != QLatin1String("C"))
            return fail(QStringLiteral("unknown locale \"%1\"").arg(localeName));
        locale = LocaleValues::fromLocale(chosen);
    }
    // A relative information file is taken from the current folder, before the list is opened.
    if (!infoFile.isEmpty())
        infoFile = QFileInfo(infoFile).absoluteFilePath();

    PriceListStore data{Paths(programDir)};
    GenerateMessages messages;
    ListOperations ops(data, messages);
    QString error;
    if (!data.openRegistry(&error))
        return fail(error);
    return withOpenList(data, ops, list, method, [&] {
        ShopSettings settings;
        const QString path = infoFile.isEmpty() ? data.listPath(RelPath::DefaultInfoFile) : infoFile;
        QString loadError;
        if (!settings.load(path, &loadError))
            return fail(loadError);
        // What the run settles is not stored: the information file stays as it is.
        GenerationRun run(data, settings, locale, messages);
        return run.run().complete ? 0 : 1;
    });
}

} // namespace zt::cli
