#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace zt {
class Paths;
class Table;
class UserMessages;
} // namespace zt

// The tax region editor: edits the row buffer of the tax-region table (appended or put in
// edit state by the caller, who posts or cancels according to the result).
class TaxRegionDialog : public QDialog {
    Q_OBJECT
public:
    TaxRegionDialog(const zt::Paths& paths, zt::Table& regions, zt::UserMessages& messages, QWidget* parent = nullptr);

    // "Use Region" may be changed (not for a default region).
    void setUseEnabled(bool enabled);

    QLineEdit* txtRegion() const { return m_txtRegion; }
    QLineEdit* txtRate() const { return m_txtRate; }
    QCheckBox* chkUse() const { return m_chkUse; }
    QPushButton* spdUpdate() const { return m_spdUpdate; }
    QPushButton* spdCancel() const { return m_spdCancel; }
    QTextEdit* helpPane() const { return m_help; }

public slots:
    void spdUpdateClick();
    void spdCancelClick();

protected:
    void done(int result) override;

private:
    bool writeRow();

    zt::Table& m_regions;
    zt::UserMessages& m_messages;
    QLineEdit* m_txtRegion;
    QLineEdit* m_txtRate;
    QCheckBox* m_chkUse;
    QPushButton* m_spdUpdate;
    QPushButton* m_spdCancel;
    QTextEdit* m_help;
};
