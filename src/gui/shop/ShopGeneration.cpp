#include "gui/shop/ShopGeneration.h"

#include "core/base/UserMessages.h"
#include "core/generator/GenerationContext.h"
#include "core/generator/GenerationRun.h"
#include "core/generator/LocaleValues.h"
#include "core/settings/ShopSettings.h"
#include "core/pricelist/PriceListStore.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <QVBoxLayout>
#include <mutex>

#include <functional>

namespace zt {

namespace {

// The run's messages, shown on the user-interface thread whichever thread the run calls from. The busy cursor
// gives way while a message box is up.
class MessagesOnGuiThread : public UserMessages {
public:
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
        call([&] { m_target.message(text); });
    }
    bool question(const QString& text) override
    {
        bool answer = false;
        call([&] { answer = m_target.question(text); });
        return answer;
    }

private:
    void call(const std::function<void()>& show)
    {
        const auto shown = [&] {
            QApplication::restoreOverrideCursor();
            show();
            QApplication::setOverrideCursor(Qt::WaitCursor);
        };
        if (QThread::currentThread() == m_gui->thread())
            shown();
        else
            QMetaObject::invokeMethod(m_gui, shown, Qt::BlockingQueuedConnection);
    }

    UserMessages& m_target;
    QObject* m_gui;
};

} // namespace

GenerationProgressDialog::GenerationProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmGenProgress"));
    setWindowTitle(QStringLiteral("Generating the Shop"));
    setWindowModality(Qt::ApplicationModal);
    m_folder = new QLabel(this);
    m_folder->setObjectName(QStringLiteral("lblFolder"));
    m_folder->setWordWrap(true);
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("lblFile"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progBar"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_folder);
    layout->addWidget(m_file);
    layout->addWidget(m_bar);
    setMinimumWidth(460);
}

void GenerationProgressDialog::start(const QString& folder, int files)
{
    m_folder->setText(QStringLiteral("Writing the shop into ") + folder);
    m_file->setText(QStringLiteral("Preparing..."));
    m_bar->setRange(0, qMax(1, files));
    m_bar->setValue(0);
}

void GenerationProgressDialog::showFile(const QString& name, int written)
{
    m_file->setText(QStringLiteral("Writing ") + name);
    m_bar->setValue(qMin(written, m_bar->maximum()));
}

void GenerationProgressDialog::closeEvent(QCloseEvent* event)
{
    event->ignore(); // the run ends the window
}

void GenerationProgressDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(event);
}

QStringList expectedShopFiles(const ShopSettings& settings, int categories)
{
    QString ext = settings.text(u"COther/FileExt");
    if (ext.isEmpty())
        ext = QStringLiteral("html");
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    const int file = settings.index(u"Shop/File");
    const QString shopFile = file == 1   ? QStringLiteral("default")
                             : file == 2 ? QStringLiteral("shop")
                                         : QStringLiteral("index");
    const bool reseller = settings.flag(u"COther/RCreate");
    const QString rDir = settings.text(u"Shop/RDir") + QLatin1Char('/');
    QStringList files{shopFile + ext, QStringLiteral("nnav") + ext};
    const auto both = [&](const QString& stem) {
        files << QStringLiteral("n") + stem + ext;
        if (reseller)
            files << rDir + QStringLiteral("r") + stem + ext;
    };
    if (reseller)
        files << rDir + QStringLiteral("rnav") + ext;
    both(QStringLiteral("cout"));
    files << QStringLiteral("retail") + ext;
    if (reseller)
        files << rDir + QStringLiteral("reseller") + ext;
    for (int side = 0; side < (reseller ? 2 : 1); ++side) {
        const QString prefix = side == 0 ? QStringLiteral("n") : rDir + QStringLiteral("r");
        for (int i = 1; i <= categories; ++i)
            files << prefix + QString::number(i) + ext;
        files << prefix + QStringLiteral("0") + ext;
    }
    return files;
}

bool generateShop(PriceListStore& data, ShopSettings& settings, UserMessages& messages, QWidget* parent, QString* frontPage)
{
    const LocaleValues locale = LocaleValues::fromLocale(QLocale::system());
    Table* categories = data.table(ListSchema::CatPics);
    const int categoryCount = categories ? int(categories->rowCount()) : 0;
    const QStringList files = expectedShopFiles(settings, categoryCount);
    GenerationContext names(data, settings, locale, messages);
    names.fixRunValues();
    const QString uploadDir = names.uploadDir();
    const QString front = uploadDir + names.shopFile() + names.ext();

    GenerationProgressDialog progress(parent);
    progress.start(QDir::toNativeSeparators(uploadDir), int(files.size()));
    // The run names each file as it starts it (on the worker thread); the window shows the latest.
    std::mutex startedLock;
    QString current = QFileInfo(files.value(0)).fileName();
    int opened = 0;
    const auto fileStarted = [&](const QString& path) {
        const std::lock_guard<std::mutex> lock(startedLock);
        current = QFileInfo(path).fileName();
        ++opened;
    };
    const auto poll = [&] {
        const std::lock_guard<std::mutex> lock(startedLock);
        progress.showFile(current, qBound(0, opened - 1, int(files.size())));
    };
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, &progress, poll);

    MessagesOnGuiThread threadMessages(messages, &progress);
    bool ok = false;
    QThread* worker = QThread::create([&] {
        GenerationRun run(data, settings, locale, threadMessages);
        run.setFileStarted(fileStarted);
        ok = run.run();
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    progress.show();
    poll();
    timer.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    worker->start();
    loop.exec(QEventLoop::ExcludeSocketNotifiers);
    worker->wait();
    delete worker;
    timer.stop();
    QApplication::restoreOverrideCursor();
    progress.hide();
    if (ok && frontPage)
        *frontPage = front;
    return ok;
}

} // namespace zt
