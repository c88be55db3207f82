#pragma once

#include <QWidget>

#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace zt {

struct ShopPageContext;
class UserMessages;

// The "Other Details" page: tax and reseller options, the S&H tax rate, the page file extension, the column display
// order, and the help on them.
class OtherDetailsPage : public QWidget {
    Q_OBJECT
public:
    explicit OtherDetailsPage(ShopPageContext& ctx);

    // Regional tax rates (taxOption of the list) clear and disable "Show Tax Ex Prices" and the S&H tax rate.
    void applyTaxOption(std::optional<int> taxOption);
    // Checks the S&H tax rate as the user leaves it (checkShRate).
    void checkShTaxRate();
    void moveDisplayEntryUp() { moveDisplayEntry(-1); }
    void moveDisplayEntryDown() { moveDisplayEntry(+1); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveDisplayEntry(int by);

    UserMessages& m_messages;
    QCheckBox* m_showEx = nullptr;
    QLineEdit* m_shRate = nullptr;
    QListWidget* m_displayOrder = nullptr;
};

} // namespace zt
