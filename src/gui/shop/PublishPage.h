#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace zt {

struct ShopPageContext;

// The "Publish" page: where the Publish button puts the shop (section Publish: protocol, host, port, user, the
// remote folders of the shop and of the order scripts, the SSH key file or password log-in, a certificate FTPS
// trusts besides the system's), and the password box. The password is no setting: it is never saved with the
// information file; the desktop's secret store keeps it when "Remember" is ticked.
class PublishPage : public QWidget {
    Q_OBJECT
public:
    explicit PublishPage(ShopPageContext& ctx);

    QString password() const;
    void setPassword(const QString& password);
    bool rememberPassword() const;
    QLineEdit* passwordBox() const { return m_password; }

    // Shows the boxes the chosen protocol and log-in use, and the warning that FTP is not encrypted.
    void applyProtocol();

private:
    QComboBox* m_protocol = nullptr;
    QComboBox* m_auth = nullptr;
    QLineEdit* m_keyFile = nullptr;
    QLineEdit* m_caFile = nullptr;
    QLabel* m_ftpWarning = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_remember = nullptr;
};

} // namespace zt
