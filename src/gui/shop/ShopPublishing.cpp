/*
 * Publishes the list's generated shop on a worker thread while a progress window on the
 * user-interface thread shows what is being sent, and keeps the host password in the desktop
 * keychain. publishShop checks the target, takes the list's lock shared, starts a PublishRun on a
 * QThread and spins a local event loop until that thread finishes. The run reports into
 * WindowObserver under a mutex, and a 100 ms timer copies that state into PublishProgressDialog.
 * Cancel sets an atomic flag that the observer's progress callback hands back to the run. The
 * host-key question is sent to the user-interface thread with a blocking queued call.
 */
#include "gui/shop/ShopPublishing.h"

#include "core/base/UserMessages.h"
#include "core/pricelist/ListLock.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/publish/PublishManifest.h"
#include "core/publish/PublishTarget.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace zt {

namespace {

// Service name for both reading and writing the password; with a different name, passwords stored
// earlier are no longer found.
const QString kKeychainService = QStringLiteral("Zantrove publish");

// What the run reports, kept for the progress window's timer; the host-key question is asked on the
// user-interface thread while the run waits.
class WindowObserver : public PublishObserver {
public:
    // All three must outlive the observer: `m_gui` is the user-interface object that the blocking
    // call targets, and `cancelled` is the dialog's own flag.
    WindowObserver(UserMessages& messages, QObject* gui, const std::atomic<bool>& cancelled)
        : m_messages(messages), m_gui(gui), m_cancelled(cancelled)
    {
    }

    // Called on the worker thread; it only records the caption (e.g. "file 3 of 10"), and poll
    // puts it on screen.
    void sending(const PublishFile& file, int index, int count) override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_text = QStringLiteral("Sending %1 (file %2 of %3)").arg(file.key).arg(index).arg(count);
    }
    void removing(const QString& key) override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_text = QStringLiteral("Removing %1").arg(key);
    }
    // Returning false tells the run to stop, so a Cancel takes effect at the next progress report
    // of the current transfer.
    bool progress(qint64 sent, qint64 total) override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_sent = sent;
        m_total = total;
        return !m_cancelled;
    }
    // Runs on the worker thread and must not be called from the user-interface thread, where a
    // blocking queued call to itself would deadlock. The worker waits until the lambda has
    // finished, so `answer` and `text`, captured by reference, are still alive.
    bool acceptHostKey(const QString& host, const QString& fingerprint) override
    {
        bool answer = false;
        const QString text = QStringLiteral("The host %1 is not known yet. Its key's fingerprint is\n%2\n\nIf this "
                                            "is your web host's fingerprint, trust it and publish?")
                                 .arg(host, fingerprint);
        QMetaObject::invokeMethod(
            m_gui,
            [&] {
                // The wait cursor set by publishShop is lifted for the question and pushed again
                // afterwards, so the override cursor stack stays balanced for the restore at the
                // end of the run.
                QApplication::restoreOverrideCursor();
                answer = m_messages.confirm(text, QStringLiteral("Trust and Publish"));
                QApplication::setOverrideCursor(Qt::WaitCursor);
            },
            Qt::BlockingQueuedConnection);
        return answer;
    }
    // Called on the user-interface thread by the timer; the lock keeps the caption and both byte
    // counts from one consistent moment.
    void poll(PublishProgressDialog& progress)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        progress.showProgress(m_text, m_sent, m_total);
    }

private:
    UserMessages& m_messages;
    QObject* m_gui;
    const std::atomic<bool>& m_cancelled;
    std::mutex m_lock;
    // Shown until the run reports its first sending or removing.
    QString m_text = QStringLiteral("Connecting...");
    qint64 m_sent = 0;
    qint64 m_total = 0;
};

QString keychainKey(const ShopSettings& settings)
{
    const PublishTarget target = PublishTarget::fromSettings(settings);
    // A key's passphrase belongs to the key file, whatever host it opens.
    if (!target.identityFile.isEmpty())
        return QStringLiteral("key %1").arg(target.identityFile);
    return QStringLiteral("%1@%2:%3").arg(target.user, target.host).arg(target.effectivePort());
}

// Runs a keychain job to its end.
bool runJob(QKeychain::Job& job, QString* error)
{
    // Waits in a local loop until the job signals finished. Auto-delete is turned off because the
    // job lives on the caller's stack. User input is excluded so nothing can be clicked during the
    // wait. The error text is written only when `error` is not null.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() != QKeychain::NoError) {
        if (error)
            *error = job.errorString();
        return false;
    }
    return true;
}

} // namespace

// Adds a right-aligned Cancel row under the base window's layout; the button goes to reject, which
// does not close the window.
PublishProgressDialog::PublishProgressDialog(QWidget* parent)
    : RunProgressDialog(parent, QStringLiteral("publishProgress"), QStringLiteral("Publishing the Shop"),
                        QStringLiteral("hostLabel"))
{
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancelPublish"));
    connect(m_cancel, &QPushButton::clicked, this, &PublishProgressDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    mainLayout()->addLayout(buttons);
}

// The range of 0 to 1000 lets showProgress give per-mille steps; the empty format hides the bar's
// text until a byte total is known.
void PublishProgressDialog::start(const QString& host)
{
    heading()->setText(QStringLiteral("Publishing the shop to ") + host);
    fileLabel()->setText(QStringLiteral("Connecting..."));
    progressBar()->setRange(0, 1000);
    progressBar()->setValue(0);
    progressBar()->setFormat(QString());
}

// After Cancel, updates are ignored so "Cancelling..." stays visible. The value is computed in
// qint64 before the cast, e.g. 3 MB sent of 12 MB gives 3,000,000 * 1000 / 12,000,000 = 250. A
// total of 0 shows 0 and no text.
void PublishProgressDialog::showProgress(const QString& text, qint64 sent, qint64 total)
{
    if (m_cancelled)
        return;
    fileLabel()->setText(text);
    progressBar()->setValue(total > 0 ? int(sent * 1000 / total) : 0);
    const QLocale locale;
    progressBar()->setFormat(
        total > 0 ? QStringLiteral("%1 of %2").arg(locale.formattedDataSize(sent), locale.formattedDataSize(total))
                  : QString());
}

// Closing the window counts as Cancel; the window stays until publishShop hides it after the run
// ends.
void PublishProgressDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
    reject();
}

// The base reject is not called, so neither Escape nor Cancel closes the dialog; only the flag,
// the button and the caption change.
void PublishProgressDialog::reject()
{
    // Cancel asks the run to stop; the run ends the window.
    m_cancelled = true;
    m_cancel->setEnabled(false);
    fileLabel()->setText(QStringLiteral("Cancelling..."));
}

PublishResult publishShop(PriceListStore& data, const ShopSettings& settings, const QString& password,
                          UserMessages& messages, QWidget* parent)
{
    PublishResult result;
    PublishTarget target = PublishTarget::fromSettings(settings);
    // An incomplete target is reported and returned before any lock is taken or connection made.
    if (const QString missing = target.incompleteText(); !missing.isEmpty()) {
        result.error = missing + QStringLiteral(" Set it on the Publish page.");
        messages.error(result.error);
        return result;
    }
    // The password goes only into this local copy of the target.
    target.password = password;
    // The run reads the shop under the list's lock, shared: no generation rewrites it meanwhile.
    QString busy;
    // On failure, `busy` holds the reason shown to the user. The lock stays in scope until the
    // function returns, so it covers the whole run.
    const auto listLock = ListLock::acquire(data.listPath(), ListLock::Mode::Shared, data.lockPurpose(), &busy);
    if (!listLock) {
        result.error = busy;
        messages.error(busy);
        return result;
    }
    // OrderScript values 1, 2 and 4 also send the CGI directory; any other value passes an empty
    // path.
    const int script = settings.index(setting::OrderScript);
    const bool withScripts = script == 1 || script == 2 || script == 4;
    PublishRun run(target, data.listPath(PublishManifest::fileName()), data.listPath(RelPath::UploadDir),
                   withScripts ? data.listPath(RelPath::CgiDir) : QString());

    PublishProgressDialog progress(parent);
    progress.start(target.displayUrl(target.shopFolder));
    // The observer reads the dialog's cancel flag by reference, so the dialog must outlive the
    // run; both are locals of this function.
    WindowObserver observer(messages, &progress, progress.cancelRequested());
    QTimer timer;
    timer.setInterval(100);
    // The timer and its poll run on the user-interface thread every 100 ms.
    QObject::connect(&timer, &QTimer::timeout, &progress, [&] { observer.poll(progress); });
    // Only the worker writes `result`; this thread reads it after wait(), so the two never touch
    // it at once.
    QThread* worker = QThread::create([&] { result = run.run(observer, false); });
    QEventLoop loop;
    // Connected before the thread starts, so the finished signal cannot be missed.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    progress.show();
    timer.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    worker->start();
    // The loop keeps painting, the timer and the Cancel click alive while the run works, but skips
    // socket notifiers.
    loop.exec(QEventLoop::ExcludeSocketNotifiers);
    // Waiting makes sure the thread has fully stopped before it is deleted, even though finished
    // has already been emitted.
    worker->wait();
    delete worker;
    timer.stop();
    QApplication::restoreOverrideCursor();
    progress.hide();

    // The run's own error text is shown on failure, including after a Cancel.
    if (result.complete) {
        messages.information(QStringLiteral("Published to %1: %2 files sent (%3), %4 removed.")
                                 .arg(target.displayUrl(target.shopFolder))
                                 .arg(result.filesSent)
                                 .arg(QLocale().formattedDataSize(result.bytesSent))
                                 .arg(result.filesRemoved));
    } else {
        messages.error(result.error);
    }
    return result;
}

// Any keychain failure, including a missing entry, gives an empty text; the error is dropped.
QString storedPublishPassword(const ShopSettings& settings)
{
    QKeychain::ReadPasswordJob job(kKeychainService);
    job.setKey(keychainKey(settings));
    return runJob(job, nullptr) ? job.textData() : QString();
}

// On failure, `error` (when not null) receives the keychain's message.
bool storePublishPassword(const ShopSettings& settings, const QString& password, QString* error)
{
    QKeychain::WritePasswordJob job(kKeychainService);
    job.setKey(keychainKey(settings));
    job.setTextData(password);
    return runJob(job, error);
}

} // namespace zt
