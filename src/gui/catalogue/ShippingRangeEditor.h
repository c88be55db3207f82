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

    QLineEdit* dbRangeTo() const { return m_dbRangeTo; }
    QLineEdit* costBox(int column) const { return m_costs[column]; } // 0 = A .. 5 = F
    QPushButton* spdOk() const { return m_spdOk; }
    QPushButton* spdCancel() const { return m_spdCancel; }

public slots:
    void spdOkClick();
    void spdCancelClick();

private:
    zt::RowFields m_fields;
    zt::RowFields m_rangeField;
    bool m_rangeToVisible = true;
    QLineEdit* m_dbRangeTo;
    QLineEdit* m_costs[6];
    QGroupBox* m_panel;
    QPushButton* m_spdOk;
    QPushButton* m_spdCancel;
};
