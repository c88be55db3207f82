#pragma once

#include "gui/catalogue/RowFields.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zt {
class Table;
class UserMessages;
} // namespace zt

// "S&H Range Details": one row of a shipping-and-handling table, which the caller has
// appended or put into edit state and posts or cancels on the result. "Range To:" (on a
// panel captioned "+", so that only the "+" shows when the box is hidden for the open-ended
// row) and the costs A to F go into the row when "&Ok" is pressed.
class ShippingRangeEditor : public QDialog {
    Q_OBJECT
public:
    ShippingRangeEditor(zt::Table& ranges, zt::UserMessages& messages, QWidget* parent = nullptr);

    // Hides "Range To:" (the open-ended row: only its costs change).
    void setRangeToVisible(bool visible);

    QLineEdit* rangeToBox() const { return m_rangeToBox; }
    QLineEdit* costBox(int column) const { return m_costs[column]; } // 0 = A .. 5 = F
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

public slots:
    void saveAndClose();
    void cancel();

private:
    zt::RowFields m_fields;
    zt::RowFields m_rangeField;
    bool m_rangeToVisible = true;
    QLineEdit* m_rangeToBox;
    QLineEdit* m_costs[6];
    QGroupBox* m_panel;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
};
