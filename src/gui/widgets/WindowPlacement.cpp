/*
 * Keeps a window's geometry in the user's settings through an event filter object that is a child
 * of the window, so it is deleted with the window. The first Show restores the stored geometry,
 * and every Hide after that stores it again. When the restored frame would lie on no screen,
 * restore() puts back the geometry the window had before the restore.
 */
#include "gui/widgets/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace zt {

namespace {

QString settingKey(const QString& key)
{
    // Example: the key "main" gives "windows/main/geometry".
    return QStringLiteral("windows/") + key + QStringLiteral("/geometry");
}

class PlacementKeeper : public QObject {
public:
    // Made a child of the window, so no other code has to delete it.
    PlacementKeeper(QWidget* window, const QString& key) : QObject(window), m_window(window), m_key(settingKey(key))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter always returns false, so the window still gets every event it watches.
        if (watched != m_window)
            return false;
        // m_restored also gates saving, so a window hidden before it was first shown does not
        // write over the stored geometry.
        if (event->type() == QEvent::Show && !m_restored) {
            m_restored = true;
            restore();
        } else if (event->type() == QEvent::Hide && m_restored) {
            QSettings settings(QStringLiteral("Zantrove"), QStringLiteral("Zantrove 2001"));
            settings.setValue(m_key, m_window->saveGeometry());
        }
        return false;
    }

private:
    void restore()
    {
        const QSettings settings(QStringLiteral("Zantrove"), QStringLiteral("Zantrove 2001"));
        const QByteArray stored = settings.value(m_key).toByteArray();
        // With nothing stored, the window keeps the geometry it was built with.
        if (stored.isEmpty())
            return;
        // Taken before restoreGeometry() so that it can be put back if no screen shows the
        // restored place.
        const QRect before = m_window->geometry();
        if (!m_window->restoreGeometry(stored))
            return;
        // Only a place that some screen shows.
        bool seen = false;
        // intersects() is enough, so a window only partly on some screen's free area still counts
        // as seen.
        for (const QScreen* screen : QGuiApplication::screens())
            seen = seen || screen->availableGeometry().intersects(m_window->frameGeometry());
        if (!seen)
            m_window->setGeometry(before);
    }

    QWidget* m_window;
    QString m_key;
    // Set on the first Show and never cleared, so the restore happens once per keeper.
    bool m_restored = false;
};

} // namespace

void rememberPlacement(QWidget* window, const QString& key)
{
    new PlacementKeeper(window, key);
}

} // namespace zt
