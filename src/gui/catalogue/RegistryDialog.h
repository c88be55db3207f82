#pragma once

#include "gui/catalogue/RowFields.h"

#include <QDialog>

class QGridLayout;
class QLineEdit;
class QPushButton;

namespace zt {
class Table;
class UserMessages;
} // namespace zt

// The frame of the dialogs that change the open list's registry row (default values,
// apply-to values, weight units): a fixed dialog without a close box, centred on its parent,
// with the accept button updateButton, the cancel button cancelButton and the help button helpButton.
// The caller puts the row into edit state, runs the dialog, and posts the row when it is
// accepted or cancels it otherwise; the dialog writes its boxes into the row on accept.
class RegistryDialog : public QDialog {
    Q_OBJECT
public:
    RegistryDialog(zt::Table& registry, zt::UserMessages& messages, const QString& objectName, const QString& caption,
                   QWidget* parent);

    QPushButton* updateButton() const { return m_updateButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* helpButton() const { return m_helpButton; }

public slots:
    void saveAndClose();
    void cancel();

signals:
    // The help button: the dialog's help topic is wanted.
    void helpRequested();

protected:
    // The grid the subclasses lay their boxes out in, above the buttons.
    QGridLayout* fieldsLayout() const { return m_fieldsLayout; }
    // A box bound to a field, with its label at (row, column) of the grid and an optional
    // sign after it ("%").
    QLineEdit* addBox(QGridLayout* grid, int row, int column, const QString& name, const QString& label,
                      const QString& field, zt::RowFields::Kind kind, const QString& after = QString());
    // Called on accept after the boxes are in the row; false keeps the dialog open.
    virtual bool storeExtra() { return true; }
    // Shows the row's values (after the subclass bound its boxes).
    void loadFields() { m_fields.load(); }

    zt::Table& m_registry;
    zt::UserMessages& m_messages;
    zt::RowFields m_fields;

private:
    QGridLayout* m_fieldsLayout;
    QPushButton* m_updateButton;
    QPushButton* m_cancelButton;
    QPushButton* m_helpButton;
};
