#pragma once

#include <QDialog>

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace zt {
class UserMessages;
}

// Asks how the option lists of an older price list become option sets. The dialog can be
// left only by a confirmed choice.
class OptionSetUpgradeDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptionSetUpgradeDialog(zt::UserMessages& messages, QWidget* parent = nullptr);

    // 1 or 2 once chosen and confirmed, 0 before.
    int method() const { return m_method; }

    QRadioButton* method1Button() const { return m_method1Button; }
    QRadioButton* method2Button() const { return m_method2Button; }
    QPushButton* selectButton() const { return m_selectButton; }

public slots:
    void confirmMethod();
    // Escape does not leave the dialog.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    zt::UserMessages& m_messages;
    QRadioButton* m_method1Button;
    QRadioButton* m_method2Button;
    QButtonGroup* m_methods;
    QPushButton* m_selectButton;
    int m_method = 0;
};

namespace zt {
// Shows OptionSetUpgradeDialog modally: 1 (Method 1), 2 (Method 2) or 255 (closed without a choice).
int askOptionUpgradeMethod(UserMessages& messages, QWidget* parent);
} // namespace zt
