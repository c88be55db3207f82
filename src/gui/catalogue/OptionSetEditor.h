#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

namespace zt {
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

    QLineEdit* dbDispTitle() const { return m_dbDispTitle; }
    QPlainTextEdit* dbmemOptions() const { return m_dbmemOptions; }
    QPushButton* spdUpdate() const { return m_spdUpdate; }
    QPushButton* spdCancel() const { return m_spdCancel; }
    QTextEdit* helpPane() const { return m_help; }

public slots:
    void spdUpdateClick();
    void spdCancelClick();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    zt::UserMessages& m_messages;
    zt::RowBinder* m_binder;
    QLineEdit* m_dbDispTitle;
    QPlainTextEdit* m_dbmemOptions;
    QPushButton* m_spdUpdate;
    QPushButton* m_spdCancel;
    QTextEdit* m_help;
    QLabel* m_lblProblem;
};
