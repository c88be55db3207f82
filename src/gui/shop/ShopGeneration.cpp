/*
 * Runs a shop generation on a worker thread while the user-interface thread turns a local event
 * loop behind a progress window. The worker's GenerationRun reports each file it starts through a
 * callback that writes a name and a count under a mutex, and a 100 ms timer on the user-interface
 * thread reads them into the gauge. The run's messages pass through MessagesOnGuiThread, which
 * blocks the worker until the user-interface thread has shown or answered each one. The finished
 * message is held back until the run ends so the file counts can be added to it. After the thread
 * has ended, what the run settled is copied into the settings.
 */
#include "gui/shop/ShopGeneration.h"

#include "core/base/UserMessages.h"
#include "core/generator/GenerationRun.h"
#include "core/generator/publish/ShopPaths.h"
#include "core/generator/render/LocaleValues.h"
#include "core/pricelist/ListLock.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <mutex>

#include <functional>

namespace zt {

namespace {

// The run's messages, shown on the user-interface thread whichever thread the run calls from. The busy cursor
// gives way while a message box is up.
class MessagesOnGuiThread : public UserMessages {
public:
    // guiObject only supplies the thread the messages are shown on; it has to stay alive while the
    // run can still send messages.
    MessagesOnGuiThread(UserMessages& target, QObject* guiObject) : m_target(target), m_gui(guiObject) {}
    void error(const QString& text) override
    {
        call([&] { m_target.error(text); });
    }
    void information(const QString& text) override
    {
        call([&] { m_target.information(text); });
    }
    void message(const QString& text) override
    {
        // The finished message waits for the end of the run, which adds the counts of its files to it.
        if (text.startsWith(GenerationRun::FinishedText)) {
            m_finished = text;
            return;
        }
        call([&] { m_target.message(text); });
    }
    // Shows the finished message held back, if the run gave one, with `more` as its second line.
    void finish(const QString& more)
    {
        // Called after the worker has been waited for, so m_finished is never read and written by
        // two threads at once.
        if (!m_finished.isEmpty())
            m_target.message(m_finished + QLatin1Char('\n') + more);
        m_finished.clear();
    }
    bool question(const QString& text) override
    {
        bool answer = false;
        // answer is captured by reference; a blocking queued call returns only after the lambda
        // has run, so answer is set before it is returned.
        call([&] { answer = m_target.question(text); });
        return answer;
    }
    bool confirm(const QString& text, const QString& action) override
    {
        bool answer = false;
        call([&] { answer = m_target.confirm(text, action); });
        return answer;
    }
    void fileError(const QString& text, const QString& path) override
    {
        call([&] { m_target.fileError(text, path); });
    }

private:
    void call(const std::function<void()>& show)
    {
        // The wait cursor is taken off while the box is up so the user gets a normal pointer, and
        // put back once it closes.
        const auto shown = [&] {
            QApplication::restoreOverrideCursor();
            show();
            QApplication::setOverrideCursor(Qt::WaitCursor);
        };
        // On the user-interface thread itself a blocking queued call would deadlock, so the call
        // is made directly there.
        if (QThread::currentThread() == m_gui->thread())
            shown();
        else
            QMetaObject::invokeMethod(m_gui, shown, Qt::BlockingQueuedConnection);
    }

    UserMessages& m_target;
    QString m_finished;
    QObject* m_gui;
};

} // namespace

GenerationProgressDialog::GenerationProgressDialog(QWidget* parent)
    : RunProgressDialog(parent, QStringLiteral("generationProgress"), QStringLiteral("Generating the Shop"),
                        QStringLiteral("folderLabel"))
{
}

void GenerationProgressDialog::start(const QString& folder, int files)
{
    heading()->setText(QStringLiteral("Writing the shop into ") + folder);
    fileLabel()->setText(QStringLiteral("Preparing..."));
    // With no files the range would be 0 to 0, which a QProgressBar shows as a busy indicator;
    // qMax keeps at least 0 to 1.
    progressBar()->setRange(0, qMax(1, files));
    progressBar()->setValue(0);
}

void GenerationProgressDialog::showFile(const QString& name, int written)
{
    fileLabel()->setText(QStringLiteral("Writing ") + name);
    // A count beyond the expected files stops the gauge at full rather than passing its maximum.
    progressBar()->setValue(qMin(written, progressBar()->maximum()));
}

void GenerationProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape is swallowed so the dialog cannot be rejected while the run is going; every other key
    // goes on to QDialog.
    if (event->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(event);
}

QStringList expectedShopFiles(const ShopSettings& settings, int categories)
{
    return ShopPaths(settings).pageFiles(categories);
}

bool generateShop(PriceListStore& data, ShopSettings& settings, UserMessages& messages, QWidget* parent,
                  QString* frontPage)
{
    // The run reads the list under its lock, shared: no other program writes the list meanwhile.
    QString busy;
    // When the lock cannot be had, busy holds the reason; it is shown as an error and nothing is
    // written.
    const auto listLock = ListLock::acquire(data.listPath(), ListLock::Mode::Shared, data.lockPurpose(), &busy);
    if (!listLock) {
        messages.error(busy);
        return false;
    }
    const LocaleValues locale = LocaleValues::fromLocale(QLocale::system());
    Table* categories = data.table(ListTable::Categories);
    // A list without a categories table counts as zero categories.
    const int categoryCount = categories ? int(categories->rowCount()) : 0;
    const ShopPaths paths(settings, data);
    const QStringList files = paths.pageFiles(categoryCount);
    const QString uploadDir = paths.uploadDir();

    GenerationProgressDialog progress(parent);
    progress.start(QDir::toNativeSeparators(uploadDir), int(files.size()));
    // The run names each file as it starts it (on the worker thread); the window shows the latest.
    std::mutex startedLock;
    // The first expected file is shown before the run names any; with no files value(0) gives an
    // empty name.
    QString current = QFileInfo(files.value(0)).fileName();
    int opened = 0;
    const auto fileStarted = [&](const QString& path) {
        const std::lock_guard<std::mutex> lock(startedLock);
        current = QFileInfo(path).fileName();
        // opened counts the files started, including the one still being written.
        ++opened;
    };
    const auto poll = [&] {
        const std::lock_guard<std::mutex> lock(startedLock);
        // The file being written is not finished yet, so the gauge shows opened - 1: with the
        // third file started it shows 2; before any start, -1 is bounded to 0.
        progress.showFile(current, qBound(0, opened - 1, int(files.size())));
    };
    QTimer timer;
    timer.setInterval(100);
    // The timer fires on the user-interface thread; poll takes the same mutex the worker's
    // callback takes.
    QObject::connect(&timer, &QTimer::timeout, &progress, poll);

    MessagesOnGuiThread threadMessages(messages, &progress);
    GenerationResult result;
    // The lambda captures the locals by reference; they outlive it because the function waits for
    // the thread before returning.
    QThread* worker = QThread::create([&] {
        GenerationRun run(data, settings, locale, threadMessages);
        run.setFileStarted(fileStarted);
        result = run.run();
    });
    QEventLoop loop;
    // Ending the thread quits the local loop; until then the loop keeps the window painted and
    // serves the blocking message calls.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    progress.show();
    // One poll before the timer's first tick shows the first file name at once.
    poll();
    timer.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    worker->start();
    loop.exec(QEventLoop::ExcludeSocketNotifiers);
    // wait makes sure the thread's function has fully returned before the thread is deleted and
    // result is read.
    worker->wait();
    delete worker;
    timer.stop();
    QApplication::restoreOverrideCursor();
    progress.hide();
    // The held finished message now gets the run's file counts as its second line.
    threadMessages.finish(GenerationRun::countsText(result));
    // What the run settled goes into the window's settings (stored when they are saved).
    if (result.resellerFolderReset)
        settings.setText(setting::ResellerFolder, *result.resellerFolderReset);
    if (result.clickText)
        settings.setText(setting::InfoClickText, *result.clickText);
    // The front page is handed back only after a complete run.
    if (result.complete && frontPage)
        *frontPage = result.frontPage;
    return result.complete;
}

} // namespace zt
