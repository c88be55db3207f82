// zantrove-cli on a full disk: each command that writes fails with status 1 and the system's reason, and leaves
// every file of the program folder as it was; a list that could not be made is not registered.
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using zt::test::FullDisk;
using zt::test::ProcessResult;

namespace {

TEST(CommandsOnAFullDisk, FailWithTheReasonAndLeaveEveryFile)
{
    FullDisk disk(64 * 1024);
    const QString shop = disk.file(QStringLiteral("Shop"));
    const auto args = [&](QStringList list) { return QStringList{QStringLiteral("--program-dir"), shop} + list; };
    const auto cli = [&](const QStringList& list) { return zt::test::run(QStringLiteral(ZT_CLI_PATH), args(list)); };
    const QString exported = disk.file(QStringLiteral("products.csv"));

    // With room: a list, its shop and an export, which the commands below would write again.
    for (const QStringList& step : {QStringList{"new", "Main"}, QStringList{"generate", "Main"},
                                    QStringList{"export-products", "Main", exported}}) {
        const ProcessResult r = cli(step);
        ASSERT_EQ(r.exitCode, 0) << step.join(u' ').toStdString() << ": " << r.err.toStdString();
    }
    // A new shop title changes every page, so that the run must write them.
    const QString info = shop + QStringLiteral("/Price Lists/Default/Default.If2");
    zt::ShopSettings settings;
    QString error;
    ASSERT_TRUE(settings.load(info, &error)) << error.toStdString();
    settings.setText(zt::setting::ShopTitle, QStringLiteral("A title that every page now shows"));
    ASSERT_TRUE(settings.save(info, &error)) << error.toStdString();
    // Products of another list to import.
    zt::test::writeFile(
        disk.file(QStringLiteral("import.csv")),
        "Category,Code,Short Description,Buy Price\r\nHats,H1,Wool hat,4.50\r\nHats,H2,Felt hat,7.25\r\n");
    const QString lists = QString::fromUtf8(cli({QStringLiteral("lists")}).out);

    const struct {
        const char* name;
        QStringList command;
    } cases[] = {
        {"export over an existing file", {"export-products", "Main", exported}},
        {"generate", {"generate", "Main"}},
        {"import", {"import-products", "Main", disk.file(QStringLiteral("import.csv"))}},
        {"new", {"new", "Second"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, QByteArray> before = FullDisk::files(disk.path());
        const ProcessResult r = disk.runWhileFull(QStringLiteral(ZT_CLI_PATH), args(c.command));
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        const QString err = QString::fromUtf8(r.err);
        EXPECT_TRUE(err.contains(disk.reason())) << err.toStdString();
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
        EXPECT_FALSE(r.out.contains("Exported") || r.out.contains("Completed") || r.out.contains("Saved"))
            << r.out.toStdString();
        const QMap<QString, QByteArray> after = FullDisk::files(disk.path());
        EXPECT_EQ(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(QString::fromUtf8(cli({QStringLiteral("lists")}).out), lists);
    EXPECT_FALSE(QFileInfo::exists(shop + QStringLiteral("/Price Lists/List 1")));
}

} // namespace
