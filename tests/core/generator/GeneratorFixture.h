#pragma once

// A fresh program folder with one price list, opened as the manager opens it, for the generator's tests.
#include "core/base/CodePage.h"
#include "core/base/UserMessages.h"
#include "core/generator/GenerationContext.h"
#include "core/generator/GenerationRun.h"
#include "core/generator/LocaleValues.h"
#include "core/pricelist/ListOperations.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"
#include "support/RecordedMessages.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zt::test {

class GeneratorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(Paths::layOut(dir.path(), QStringLiteral(ZT_BUILD_DIR), &error)) << error.toStdString();
        data = std::make_unique<PriceListStore>(Paths(dir.path()));
        ASSERT_TRUE(data->openRegistry(&error)) << error.toStdString();
        ops = std::make_unique<ListOperations>(*data, messages);
        locale = LocaleValues::fromLocale(QLocale(QStringLiteral("en_AU")));
    }

    // New: a list named Shop, empty or with the sample shop's tables.
    void newList(bool empty = true)
    {
        QString error;
        const auto result = ops->newList(
            [&](PriceListStore& d, bool* startEmpty) {
                *startEmpty = empty;
                return d.registry()->setValue(u"PLNAME", QStringLiteral("Shop")) &&
                       d.registry()->setValue(u"CALCMETH", 1);
            },
            &error);
        ASSERT_EQ(result, ListOperations::Result::Done) << error.toStdString();
    }

    // Runs body while the current list is open.
    void withOpenList(const std::function<void()>& body)
    {
        QString error;
        const auto result = ops->openPriceList([] { return 0; }, nullptr, body, &error);
        ASSERT_EQ(result, ListOperations::Result::Done) << error.toStdString();
    }

    // Appends categories to the open list's category table.
    void addCategories(const QStringList& names)
    {
        Table& cats = *data->table(ListSchema::CatPics);
        qint64 id = 100;
        for (const QString& name : names) {
            ASSERT_TRUE(cats.append() && cats.setValue(u"CATEGORY", name) && cats.setValue(u"CATID", id++) &&
                        cats.post())
                << cats.errorString().toStdString();
        }
    }

    // A whole generation run of the current list with the settings; whether it completed (its result in `result`).
    bool generate()
    {
        result = {};
        withOpenList([&] { result = GenerationRun(*data, settings, locale, messages).run(); });
        return result.complete;
    }

    // Runs one writer inside an open list with a context whose run values are fixed from the settings.
    bool writeWith(const std::function<bool(GenerationContext&)>& writer)
    {
        bool ok = false;
        withOpenList([&] {
            GenerationContext ctx(*data, settings, locale, messages);
            ctx.fixRunValues();
            ok = writer(ctx);
            result = {};
            result.resellerFolderReset = ctx.resellerFolderReset();
            result.clickText = ctx.clickText();
            if (!ok)
                messages.log.append(QStringLiteral("failed: ") + ctx.errorString());
        });
        return ok;
    }

    QString listDir() const { return Paths(dir.path()).native(data->currentListDir()); }
    // The list's folders as the program finds them (New gives them the letter case of the templates).
    QString uploadDir() const { return Paths(dir.path()).native(data->currentListDir() + RelPath::UploadDir); }
    QString insertDir() const { return Paths(dir.path()).native(data->currentListDir() + RelPath::InsertDir); }

    // The names of the plain files and of the folders in a folder.
    static QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    static QStringList foldersIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The lines of a generated page: every line must end with CR LF; the text is Windows-1252.
    static QStringList pageLines(const QString& path)
    {
        const QByteArray bytes = readFile(path);
        EXPECT_TRUE(bytes.endsWith("\r\n")) << path.toStdString();
        QStringList lines;
        const QList<QByteArray> parts = bytes.split('\n');
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            EXPECT_TRUE(parts[i].endsWith('\r')) << "line " << i + 1 << " of " << path.toStdString();
            lines.append(CodePage::windows1252().decode(parts[i].chopped(parts[i].endsWith('\r') ? 1 : 0)));
        }
        return lines;
    }

    TempFolder dir;
    std::unique_ptr<PriceListStore> data;
    std::unique_ptr<ListOperations> ops;
    RecordedMessages messages;
    ShopSettings settings;
    GenerationResult result; // what the last run (or writer) settled
    LocaleValues locale;
};

} // namespace zt::test
