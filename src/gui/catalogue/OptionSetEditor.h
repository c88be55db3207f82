#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

namespace zt {
class FormChangeWatch;
class PriceListStore;
class RowBinder;
class UserMessages;
} // namespace zt

// The option set editor: the current row of the option set table, which the caller has
// appended or put into edit state and saves or discards by the dialog's result. Title and
// options go into the row as they are typed.
class OptionSetEditor : public QDialog {
    Q_OBJECT
public:
    OptionSetEditor(zt::PriceListStore& data, zt::UserMessages& messages, QWidget* parent = nullptr);

    QLineEdit* titleBox() const { return m_titleBox; }
    QPlainTextEdit* optionsBox() const { return m_optionsBox; }
    QPushButton* updateButton() const { return m_updateButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QTextEdit* helpPane() const { return m_help; }

public slots:
    void saveAndClose();
    void cancel();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    zt::FormChangeWatch* m_changes = nullptr;
    zt::UserMessages& m_messages;
    zt::RowBinder* m_binder;
    QLineEdit* m_titleBox;
    QPlainTextEdit* m_optionsBox;
    QPushButton* m_updateButton;
    QPushButton* m_cancelButton;
    QTextEdit* m_help;
    QLabel* m_problemLabel;
};
