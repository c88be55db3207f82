#include "gui/widgets/ShellOpen.h"

#include "core/base/UserMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <atomic>
#include <memory>

namespace zt {

namespace {

std::atomic<int> g_running{0};

QString fullPath(const QString& file, const QString& folder)
{
    return QDir::cleanPath(QDir::isAbsolutePath(file) ? file : QDir(folder).filePath(file));
}

// Why the opener failed, from its exit status (those xdg-open documents).
QString openerFailure(int status)
{
    switch (status) {
    case 1: return QStringLiteral("xdg-open was given something it does not understand");
    case 2: return QStringLiteral("xdg-open did not find the file");
    case 3: return QStringLiteral("xdg-open found no web browser to open it with");
    case 4: return QStringLiteral("the program xdg-open chose could not open it");
    default: return QStringLiteral("xdg-open ended with status %1").arg(status);
    }
}

} // namespace

bool openInBrowser(const QString& file, const QString& folder, UserMessages& messages, QObject* context)
{
    const QString path = fullPath(file, folder);
    const QString shown = QDir::toNativeSeparators(path);
    const auto tell = [shown](UserMessages& to, const QString& why) {
        to.fileError(
            QStringLiteral("The web browser could not be started: %1. Open this file in a web browser by hand:\n\n%2")
                .arg(why, shown),
            shown);
    };
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        tell(messages, QStringLiteral("the desktop's opener xdg-open is not installed"));
        return false;
    }
    // Owned by the application, not the window: the opener may run as long as the browser it started (xdg-open
    // waits for a browser it had to start itself), and a process object that is destroyed ends its process. Ending
    // the opener when the program ends leaves the browser it started running.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({QUrl::fromLocalFile(path).toString()});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    ++g_running;
    QPointer<QObject> asker(context);
    // finished and errorOccurred (FailedToStart, or Crashed before finished) both come; the outcome is told once.
    auto told = std::make_shared<bool>(false);
    const auto end = [process, told, asker, &messages, tell](const QString& why) {
        if (*told)
            return;
        *told = true;
        --g_running;
        process->deleteLater();
        if (!why.isEmpty() && asker)
            tell(messages, why);
    };
    QObject::connect(process, &QProcess::finished, process, [end](int status, QProcess::ExitStatus how) {
        if (how != QProcess::NormalExit)
            end(QStringLiteral("xdg-open stopped abnormally"));
        else
            end(status == 0 ? QString() : openerFailure(status));
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [end, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(QStringLiteral("xdg-open could not be run: ") + process->errorString());
    });
    process->start();
    return true;
}

int openersRunning()
{
    return g_running;
}

} // namespace zt
