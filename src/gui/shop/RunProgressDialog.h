#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace zt {

// The progress window of a long run of the shop window (generating, publishing): application-modal, without a close
// button, a heading line (named headingName), the line of the file at hand and a gauge. Closing it does nothing; the
// run ends it.
class RunProgressDialog : public QDialog {
    Q_OBJECT
public:
    QLabel* fileLabel() const { return m_file; }
    QProgressBar* progressBar() const { return m_bar; }

protected:
    RunProgressDialog(QWidget* parent, const QString& name, const QString& title, const QString& headingName);
    QLabel* heading() const { return m_heading; }
    QVBoxLayout* mainLayout() const { return m_layout; }
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_heading;
    QLabel* m_file;
    QProgressBar* m_bar;
    QVBoxLayout* m_layout;
};

} // namespace zt
