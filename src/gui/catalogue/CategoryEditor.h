#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zt {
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

    QLineEdit* dbCatName() const { return m_dbCatName; }
    QLineEdit* dbtxtPic() const { return m_dbtxtPic; }
    QLineEdit* dbtxtNHtml1() const { return m_html[0]; }
    QLineEdit* dbtxtNHtml2() const { return m_html[1]; }
    QLineEdit* dbtxtRHtml1() const { return m_html[2]; }
    QLineEdit* dbtxtRHtml2() const { return m_html[3]; }
    QPlainTextEdit* dbmemNAbout() const { return m_dbmemNAbout; }
    QPlainTextEdit* dbmemRAbout() const { return m_dbmemRAbout; }
    QPushButton* spdAccept() const { return m_spdAccept; }
    QPushButton* spdCancel() const { return m_spdCancel; }

public slots:
    void spdAcceptClick();
    void spdCancelClick();
    void spdCatPicClick();
    // Picker of one of the four insert boxes (0 NHTML1, 1 NHTML2, 2 RHTML1, 3 RHTML2).
    void insertPickerClick(int which);

protected:
    void done(int result) override;

private:
    void putPickedName(QLineEdit* box, const QString& name);

    zt::PriceListStore& m_data;
    zt::Table& m_row;
    zt::UserMessages& m_messages;
    zt::RowBinder* m_binder;
    QLineEdit* m_dbCatName;
    QLineEdit* m_dbtxtPic;
    QLineEdit* m_html[4];
    QPlainTextEdit* m_dbmemNAbout;
    QPlainTextEdit* m_dbmemRAbout;
    QPushButton* m_spdAccept;
    QPushButton* m_spdCancel;
    QLabel* m_lblProblem;
};
