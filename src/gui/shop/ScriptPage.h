#pragma once

#include <QTabWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace zt {

struct ShopPageContext;

// The "Cgi Script Setup" page: the order script's details with their help, and the order confirmation (section
// CRtn) on a retail and a reseller tab.
class ScriptPage : public QTabWidget {
    Q_OBJECT
public:
    explicit ScriptPage(ShopPageContext& ctx);

    // Enables and shows the boxes the chosen script uses (orderScriptFields).
    void applyOrderScript();
    // Says under the orders path where the orders page is kept on the server (ordersPageNote).
    void showOrdersPage();

private:
    QComboBox* m_script = nullptr;
    QComboBox* m_openMailLine = nullptr;
    QLabel* m_openMailLabel = nullptr;
    QLineEdit* m_perl = nullptr;
    QLineEdit* m_sendMail = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_responseUrl = nullptr;
    QLineEdit* m_orderFilePath = nullptr;
    QLabel* m_ordersNote = nullptr;
};

} // namespace zt
