#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zt {
class FormChangeWatch;
class PriceListStore;
class RowBinder;
class Table;
class UserMessages;
} // namespace zt

// The category editor: the current row of the category table, which the caller has appended
// or put into edit state and saves or discards by the dialog's result. The fields go into
// the row as they are typed; accepting checks the name and asks first.
class CategoryEditor : public QDialog {
    Q_OBJECT
public:
    CategoryEditor(zt::PriceListStore& data, zt::UserMessages& messages, QWidget* parent = nullptr);

    QLineEdit* nameBox() const { return m_nameBox; }
    QLineEdit* pictureBox() const { return m_pictureBox; }
    QLineEdit* retailInsert1Box() const { return m_html[0]; }
    QLineEdit* retailInsert2Box() const { return m_html[1]; }
    QLineEdit* resellerInsert1Box() const { return m_html[2]; }
    QLineEdit* resellerInsert2Box() const { return m_html[3]; }
    QPlainTextEdit* retailAboutBox() const { return m_retailAboutBox; }
    QPlainTextEdit* resellerAboutBox() const { return m_resellerAboutBox; }
    QPushButton* acceptButton() const { return m_acceptButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

public slots:
    void saveAndClose();
    void cancel();
    void choosePicture();
    // Picker of one of the four insert boxes (0 NHTML1, 1 NHTML2, 2 RHTML1, 3 RHTML2).
    void chooseInsertFile(int which);

protected:
    void done(int result) override;

private:
    zt::FormChangeWatch* m_changes = nullptr;
    void putPickedName(QLineEdit* box, const QString& name);

    zt::PriceListStore& m_data;
    zt::Table& m_row;
    zt::UserMessages& m_messages;
    zt::RowBinder* m_binder;
    QLineEdit* m_nameBox;
    QLineEdit* m_pictureBox;
    QLineEdit* m_html[4];
    QPlainTextEdit* m_retailAboutBox;
    QPlainTextEdit* m_resellerAboutBox;
    QPushButton* m_acceptButton;
    QPushButton* m_cancelButton;
    QLabel* m_problemLabel;
};
