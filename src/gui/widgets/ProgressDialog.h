#pragma once

#include "core/base/Progress.h"

#include <QDialog>

class QProgressBar;

// The progress window of long table conversions: a small stay-on-top window without a
// system menu holding one gauge. Its caption is the task, the gauge counts the rows.
class ProgressDialog : public QDialog, public zt::Progress {
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget* parent = nullptr);

    void start(const QString& caption, int maximum) override;
    void step() override;
    void finish() override;

    QProgressBar* progressBar() const { return m_progressBar; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void repaintNow();
    QProgressBar* m_progressBar;
};
