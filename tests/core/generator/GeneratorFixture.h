#pragma once

// A fresh program folder (the shared fixture) with one price list, opened as the manager opens it, for the generator's
// tests.
#include "core/base/CodePage.h"
#include "core/base/UserMessages.h"
#include "core/generator/GenerationRun.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/LocaleValues.h"
#include "core/pricelist/ListOperations.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"
#include "support/ProgramFolder.h"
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
        ASSERT_TRUE(dir.ok()) << dir.error().toStdString();
        data = &dir.data();
        locale = LocaleValues::fromLocale(QLocale(QStringLiteral("en_AU")));
    }

    // New: a list named Shop, empty or with the sample shop's tables.
    void newList(bool empty = true)
    {
        ASSERT_TRUE(dir.makeList(QStringLiteral("Shop"),
                                 empty ? ProgramFolder::Template::Empty : ProgramFolder::Template::Sample, 1,
                                 std::nullopt, &messages))
            << dir.error().toStdString();
    }

    // Runs body while the current list is open.
    void withOpenList(const std::function<void()>& body)
    {
        ASSERT_TRUE(dir.openCurrentList(body, 0, &messages)) << dir.error().toStdString();
    }

    // Appends categories to the open list's category table.
    void addCategories(const QStringList& names)
    {
        Table& cats = *data->table(ListTable::Categories);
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

    ProgramFolder dir;
    PriceListStore* data = nullptr;
    RecordedMessages messages;
    ShopSettings settings;
    GenerationResult result; // what the last run (or writer) settled
    LocaleValues locale;
};

} // namespace zt::test
