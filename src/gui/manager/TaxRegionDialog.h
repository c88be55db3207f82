#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace zt {
class FormChangeWatch;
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

    QLineEdit* regionEdit() const { return m_regionEdit; }
    QLineEdit* rateEdit() const { return m_rateEdit; }
    QCheckBox* useBox() const { return m_useBox; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QTextEdit* helpPane() const { return m_help; }

public slots:
    void saveRegion();
    void cancelRegion();

protected:
    void done(int result) override;

private:
    zt::FormChangeWatch* m_changes = nullptr;
    bool writeRow();

    zt::Table& m_regions;
    zt::UserMessages& m_messages;
    QLineEdit* m_regionEdit;
    QLineEdit* m_rateEdit;
    QCheckBox* m_useBox;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    QTextEdit* m_help;
};
