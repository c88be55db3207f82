#include "core/generator/GenerationRun.h"

#include "core/base/RecordedMessages.h"

#include "core/base/CodePage.h"
#include "core/base/ReplacingFile.h"
#include "core/base/UserMessages.h"
#include "core/generator/PriceReading.h"
#include "core/generator/publish/FileWriteQueue.h"
#include "core/generator/publish/GenerationManifest.h"
#include "core/generator/read/PricePagePlan.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/PageWriters.h"
#include "core/generator/render/ProductGrid.h"
#include "core/pricelist/ListLock.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>

namespace zt {

namespace {

bool writePricePages(PriceListStore& data, GenerationContext& ctx, bool reseller, PriceReading& reading,
                     UserMessages& messages, const std::function<void(const QString&)>& fileStarted);

// Every step after the reseller folder is ready; false when one ended the run (the error is in ctx).
bool writeFiles(PriceListStore& data, GenerationContext& ctx, UserMessages& messages,
                const std::function<void(const QString&)>& fileStarted)
{
    // Every writer closes its files; one left open is closed here, so that an error in closing is not lost.
    const auto step = [&ctx](bool written) {
        if (written && ctx.out().isOpen())
            written = ctx.closeFile();
        if (!written && !ctx.failed())
            ctx.fail(QStringLiteral("The generation did not complete"));
        return written;
    };
    const bool reseller = ctx.settings().flag(setting::CreateResellerShop);
    // The price pages' reading begins now, beside the first pages.
    PriceReading reading(data, ctx);
    return step(writeFrontPage(ctx)) && step(writeNavigationPage(ctx, ShopSide::Retail)) &&
           (!reseller || step(writeNavigationPage(ctx, ShopSide::Reseller))) &&
           step(writeCheckoutPage(ctx, ShopSide::Retail)) &&
           (!reseller || step(writeCheckoutPage(ctx, ShopSide::Reseller))) &&
           step(writeFramesetPage(ctx, ShopSide::Retail)) &&
           (!reseller || step(writeFramesetPage(ctx, ShopSide::Reseller))) &&
           step(writePricePages(data, ctx, reseller, reading, messages, fileStarted)) && step(writeOrderScript(ctx)) &&
           step(writeServerRules(ctx));
}

bool writePricePages(PriceListStore& data, GenerationContext& ctx, bool reseller, PriceReading& reading,
                     UserMessages& messages, const std::function<void(const QString&)>& fileStarted)
{
    ProductRows* rows = ctx.productRows();
    if (!rows || !ctx.specials())
        return ctx.fail(QStringLiteral("The product rows of the run are not kept"));
    // The tables are read into the plan and the rows by this thread and the helpers of `reading`; the retail pages
    // and the reseller pages are written on a thread each as the pages come in, from the plan and the rows, touching
    // no table. The grids read what they need of the list before any of them starts. The reseller side writes
    // through a context of its own (same run values, same writing thread) and keeps its messages until the retail
    // side is done, so that they come in the order of the run.
    RecordedMessages recorded;
    GenerationContext resellerCtx(data, ctx.settings(), ctx.locale(), recorded);
    resellerCtx.fixRunValues();
    resellerCtx.setRDir(ctx.rDir());
    resellerCtx.setFileStarted(fileStarted);
    resellerCtx.writeInBackgroundWith(ctx);
    ProductGrid reader(ctx, ShopSide::Retail);
    ProductGrid retailGrid(ctx, ShopSide::Retail);
    ProductGrid resellerGrid(resellerCtx, ShopSide::Reseller);
    reader.prepareFor(*ctx.specials()); // the table it reads the pages and the specials through
    retailGrid.prepare();
    if (reseller)
        resellerGrid.prepare();
    PricePagePlan& plan = reading.plan();
    bool retailWritten = false;
    bool resellerWritten = !reseller;
    std::thread retailPages([&] {
        retailWritten = writePlannedCategoryPages(ctx, ShopSide::Retail, plan, *rows, retailGrid) &&
                        !plan.cancelled() &&
                        writePlannedSpecialsPage(ctx, ShopSide::Retail, *rows, plan.waitSpecials(), retailGrid) &&
                        !plan.cancelled();
        if (!retailWritten)
            plan.cancel();
    });
    std::thread resellerPages;
    if (reseller) {
        resellerPages = std::thread([&] {
            resellerWritten =
                writePlannedCategoryPages(resellerCtx, ShopSide::Reseller, plan, *rows, resellerGrid) &&
                !plan.cancelled() &&
                writePlannedSpecialsPage(resellerCtx, ShopSide::Reseller, *rows, plan.waitSpecials(), resellerGrid) &&
                !plan.cancelled();
            if (!resellerWritten)
                plan.cancel();
        });
    }
    reading.readRest(reader);
    ctx.closeSpecials(); // read: it goes while the pages are still being written
    retailPages.join();
    if (resellerPages.joinable())
        resellerPages.join();
    recorded.replay(messages);
    if (retailWritten && resellerWritten)
        return true;
    // The retail side's error comes first, as it would in a run that wrote one side after the other; a side stopped
    // because the other failed has none.
    resellerCtx.out().close(); // a page being written stays as far as it got
    if (ctx.failed() || resellerCtx.failed())
        return ctx.fail(resellerCtx.errorString());
    return ctx.fail(QStringLiteral("The generation did not complete"));
}

// Renames the upload folder's reseller folder to ctx.rDir(), or resets the name to "tradeacc" (the run's result
// too) with the message when that is not possible. The folder's name before, when it was renamed.
QString prepareResellerFolder(GenerationContext& ctx)
{
    QDir upload(ctx.uploadDir());
    const QFileInfoList entries =
        upload.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    const QString wanted = ctx.rDir();
    const bool safe = GenerationRun::isSafeFolderName(wanted);
    // The reseller folder: a folder that already bears the name, else the first folder by name.
    QString found;
    for (const QFileInfo& entry : entries) {
        if (!entry.isDir() || entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (safe && entry.fileName() == wanted)
            return QString(); // nothing to change
        if (found.isEmpty())
            found = entry.fileName();
    }
    const auto nameTaken = [&](const QString& name) {
        return std::any_of(entries.begin(), entries.end(), [&](const QFileInfo& e) {
            return e.fileName() != found && e.fileName().compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    if (!found.isEmpty() && safe && !nameTaken(wanted) && upload.rename(found, wanted))
        return found;

    const QString& DefaultResellerDir = GenerationRun::DefaultResellerDir;
    ctx.resetResellerFolder(DefaultResellerDir);
    QString renamed;
    if (!found.isEmpty() && found != DefaultResellerDir && !nameTaken(DefaultResellerDir) &&
        upload.rename(found, DefaultResellerDir)) // the outcome shows when the reseller pages are written
        renamed = found;
    ctx.messages().message(GenerationRun::ResetText + DefaultResellerDir);
    return renamed;
}

// Makes a folder of the run's output (and the folders above it) when it is missing: someone may have cleared the
// output out by hand. False with the reason in ctx when it cannot be made.
bool makeOutputFolder(GenerationContext& ctx, const QString& folder)
{
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(QDir::cleanPath(folder)).toStdString(), error);
    if (!error && QFileInfo(folder).isDir())
        return true;
    return ctx.fail(QStringLiteral("Cannot create the folder %1: %2")
                        .arg(QDir::toNativeSeparators(folder),
                             error ? QString::fromLocal8Bit(error.message().c_str()) : QStringLiteral("not a folder")));
}

// The end of a run's writing: the pictures the pages named are handed over, the files are written, the files of
// earlier runs that this one no longer writes go (after a complete run only), and the manifest names what was
// written. The counts and the pictures' warnings go into the result; false when the writing failed.
bool finishFiles(GenerationContext& ctx, GenerationManifest& manifest, bool complete, GenerationResult& result)
{
    if (complete)
        result.pictureWarnings = ctx.copyPictures();
    else
        ctx.out().close(); // the file being written stays as far as it got
    complete = ctx.finishWrites() && complete;
    const FileWriteQueue::Tally tally = ctx.writeTally();
    result.filesWritten = tally.written;
    result.filesLeftAlone = tally.unchanged;
    QStringList files = tally.files;
    if (complete)
        result.filesRemoved = manifest.removeAllBut(files + ctx.usersFiles(), ctx.spareDir());
    else
        files += manifest.files(); // a run ended midway removes nothing and forgets nothing
    const QString error = manifest.store(files);
    if (!error.isEmpty())
        ctx.messages().message(error);
    return complete;
}

} // namespace

GenerationRun::GenerationRun(PriceListStore& data, const ShopSettings& settings, const LocaleValues& locale,
                             UserMessages& messages)
    : m_data(data), m_settings(settings), m_locale(locale), m_messages(messages)
{
}

GenerationResult GenerationRun::run()
{
    GenerationResult result;
    // One run at a time writes a list's shop: two would swap pages through the same spare files, and the one that
    // ends last could put back pages with the prices the other replaced.
    const std::optional<ListLock> output =
        ListLock::claimOutput(m_data.listPath(), QStringLiteral("generate"), &result.error);
    if (!output) {
        m_messages.error(result.error);
        return result;
    }
    GenerationContext ctx(m_data, m_settings, m_locale, m_messages);
    ctx.setFileStarted(m_fileStarted);
    bool ok = ctx.reopenSpecials(); // the specials pages see the product table as it stands now
    if (ok) {
        ctx.fixRunValues();
        ok = makeOutputFolder(ctx, ctx.uploadDir());
        ctx.forgetFolders(); // found again now that it is there
    }
    if (ok) {
        GenerationManifest manifest(ctx.paths().listDir());
        const QString oldUpload = ctx.uploadDir();
        const QString renamed = prepareResellerFolder(ctx);
        ctx.forgetFolders(); // the reseller folder may have been renamed
        if (!renamed.isEmpty())
            manifest.moveFolder(oldUpload + renamed + QLatin1Char('/'), ctx.resellerDir());
        ok = makeOutputFolder(ctx, ctx.resellerDir()) && makeOutputFolder(ctx, ctx.cgiDir());
        ctx.forgetFolders();
        if (ok) {
            // What a run ended midway left of its temporary files goes before the folders are written.
            for (const QString& folder : {ctx.uploadDir(), ctx.resellerDir(), ctx.cgiDir()})
                ReplacingFile::removeLeftovers(folder);
            ctx.keepProductRows();
            ctx.writeInBackground();
            ok = finishFiles(ctx, manifest, writeFiles(m_data, ctx, m_messages, m_fileStarted), result);
        }
    }
    ctx.closeSpecials();
    result.uploadDir = ctx.uploadDir();
    result.frontPage = result.uploadDir + ctx.paths().frontPage();
    result.resellerFolderReset = ctx.resellerFolderReset();
    result.clickText = ctx.clickText();
    if (!ok) {
        ctx.out().close(); // the file being written stays as far as it got
        ctx.finishWrites();
        result.error =
            ctx.errorString().isEmpty() ? QStringLiteral("The generation did not complete") : ctx.errorString();
        m_messages.error(result.error);
        return result;
    }
    if (!result.pictureWarnings.isEmpty()) {
        // One message for them all, and not one per picture: a missing picture of many products is told once.
        const int shown = std::min<int>(int(result.pictureWarnings.size()), kPictureWarningsShown);
        QString text = PicturesText + QLatin1Char('\n') + result.pictureWarnings.mid(0, shown).join(QLatin1Char('\n'));
        if (result.pictureWarnings.size() > shown)
            text += QStringLiteral("\n... and %1 more").arg(result.pictureWarnings.size() - shown);
        m_messages.message(text);
    }
    m_messages.message(FinishedText + QDir::toNativeSeparators(result.uploadDir));
    result.complete = true;
    return result;
}

QString GenerationRun::countsText(const GenerationResult& result)
{
    return QStringLiteral("Files written: %1, left alone: %2, removed: %3")
        .arg(result.filesWritten)
        .arg(result.filesLeftAlone)
        .arg(result.filesRemoved);
}

bool GenerationRun::isSafeFolderName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name != name.trimmed())
        return false;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\<>:\"|?*").contains(c))
            return false;
    }
    return CodePage::windows1252().checkText(name).isEmpty();
}

} // namespace zt
