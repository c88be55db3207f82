#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace zt {

// The strip across the top of a window whose list is open read-only, because another copy of the
// program has it open for editing: it says so and by whom, and offers Reload, which reads the list
// again and makes it writable once the other copy has let it go. Hidden while the list is writable.
class ReadOnlyBanner : public QFrame {
    Q_OBJECT
public:
    explicit ReadOnlyBanner(QWidget* parent = nullptr);

    // Shows the banner with this text, or hides it when the text is empty.
    void showReason(const QString& reason);

    QLabel* text() const { return m_text; }
    QPushButton* reloadButton() const { return m_reload; }

signals:
    void reloadRequested();

private:
    QLabel* m_text;
    QPushButton* m_reload;
};

} // namespace zt
