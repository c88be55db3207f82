#include "cli/GenerateCommand.h"

#include "cli/Cli.h"
#include "cli/CommandLine.h"
#include "cli/ListCommands.h"
#include "core/base/UserMessages.h"
#include "core/generator/GenerationRun.h"
#include "core/generator/render/LocaleValues.h"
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

// The run's messages: the finished message on stdout, every other one as a line on stderr. The pictures not copied
// are printed from the run's result, a line each and all of them, in place of the run's shortened message.
class GenerateMessages : public UserMessages {
public:
    void error(const QString& text) override { print(stderr, text); }
    void information(const QString& text) override { message(text); }
    void message(const QString& text) override
    {
        if (text.startsWith(GenerationRun::PicturesText))
            return;
        print(text.startsWith(GenerationRun::FinishedText) ? stdout : stderr, text);
    }
    bool question(const QString&) override { return true; }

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
    const QString infoOption = QStringLiteral("info");
    const QString localeOption = QStringLiteral("locale");
    const QString methodOption = QStringLiteral("option-method");
    CommandLine line(QString::fromLatin1(kUsage), {QCommandLineOption(infoOption, QString(), QStringLiteral("FILE")),
                                                   QCommandLineOption(localeOption, QString(), QStringLiteral("NAME")),
                                                   QCommandLineOption(methodOption, QString(), QStringLiteral("1|2"))});
    // An empty word before the list is passed over; a second list or a wrong method is told at the word that
    // brings it, before any later fault.
    const auto lists = [](const CommandLine& read) {
        QStringList words = read.arguments();
        while (!words.isEmpty() && words.first().isEmpty())
            words.removeFirst();
        return words;
    };
    bool wrongMethod = false;
    if (!line.parse(args, [&](const CommandLine& read) {
            for (const QString& value : read.values(methodOption))
                wrongMethod = wrongMethod || (value.toInt() != 1 && value.toInt() != 2);
            return wrongMethod || lists(read).size() > 1;
        }))
        return line.failError();
    if (wrongMethod)
        return fail(QStringLiteral("--option-method must be 1 or 2"));
    if (line.stopped() || lists(line).isEmpty())
        return line.failUsage();
    const QString list = lists(line).first();
    QString infoFile = line.value(infoOption);
    const QString localeName = line.value(localeOption);
    const int method = line.isSet(methodOption) ? line.value(methodOption).toInt() : 0;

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
    data.setLockPurpose(QStringLiteral("generate"));
    QString error;
    if (!data.openRegistry(&error))
        return fail(error);
    return withOpenList(data, ops, list, method, ListOperations::Hold::Read, [&] {
        ShopSettings settings;
        const QString path = infoFile.isEmpty() ? data.listPath(RelPath::DefaultInfoFile) : infoFile;
        QString loadError;
        bool heldSettings = false;
        if (!settings.load(path, &loadError, &heldSettings))
            return fail(loadError);
        // A file without settings would make a shop of defaults over the pages there: it is refused.
        if (!heldSettings)
            return fail(ShopSettings::noSettingsText(path));
        // What the run settles is not stored: the information file stays as it is.
        GenerationRun run(data, settings, locale, messages);
        const GenerationResult result = run.run();
        if (!result.complete)
            return 1;
        if (!result.pictureWarnings.isEmpty()) {
            GenerateMessages::print(stderr, GenerationRun::PicturesText);
            for (const QString& warning : result.pictureWarnings)
                GenerateMessages::print(stderr, warning);
        }
        // After the finished line, what became of the files: a second run of an unchanged list writes none.
        std::printf("%s\n", GenerationRun::countsText(result).toUtf8().constData());
        std::fflush(stdout);
        return 0;
    });
}

} // namespace zt::cli
