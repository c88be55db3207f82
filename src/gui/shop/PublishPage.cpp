/*
 * Builds the Publish page. A ShopForm for section Publish binds the protocol, host, port, user,
 * folders, log-in choice, key file and certificate file, while the password box and its Remember
 * tick sit on the form unbound and are read and set only through password, setPassword and
 * rememberPassword. applyProtocol runs whenever the protocol or log-in combo changes and once at
 * the end of construction; it enables the key file, certificate and log-in boxes and shows the FTP
 * warning to match the choice. An explanatory label fills the right side.
 */
#include "gui/shop/PublishPage.h"

#include "core/settings/SettingNames.h"
#include "gui/shop/ShopForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {
namespace {

// Positions in the protocol combo that applyProtocol tests; kKeyFileLogIn is the position in the
// log-in combo.
constexpr int kSftp = 0;
constexpr int kFtp = 2;
constexpr int kKeyFileLogIn = 0;

QPushButton* pickButton(QLineEdit* box, const QString& caption, QWidget* parent)
{
    auto* pick = new QPushButton(QStringLiteral("..."), parent);
    // The button's name is "spdPick" plus the box's name without its first three characters, so a
    // box named txtPubKeyFile would give spdPickPubKeyFile.
    pick->setObjectName(QStringLiteral("spdPick") + box->objectName().mid(3));
    pick->setToolTip(caption);
    pick->setAutoDefault(false);
    pick->setFixedWidth(pick->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    // The box is the connection context, so the lambda lives as long as the box. The dialog starts
    // from the box's current text, and a cancelled dialog returns an empty name, which leaves the
    // box unchanged.
    QObject::connect(pick, &QPushButton::clicked, box, [box, caption, parent] {
        const QString file = QFileDialog::getOpenFileName(parent, caption, box->text());
        if (!file.isEmpty())
            box->setText(file);
    });
    return pick;
}

} // namespace

PublishPage::PublishPage(ShopPageContext& ctx)
{
    setObjectName(QStringLiteral("publishPage"));
    ShopForm form(ctx, QStringLiteral("Pub"), QStringLiteral("Publish"));
    form.heading(QStringLiteral("Where the Publish button puts the shop"));
    m_protocol = form.combo(QStringLiteral("Protocol:"), setting::PublishProtocol);
    m_ftpWarning = new QLabel(QStringLiteral("FTP is not encrypted: the password and the pages cross the network "
                                             "readable. Choose SFTP or FTPS when the host offers them."),
                              form.page);
    m_ftpWarning->setObjectName(QStringLiteral("lblPubFtpWarning"));
    m_ftpWarning->setWordWrap(true);
    m_ftpWarning->setStyleSheet(QStringLiteral("color: #a00000"));
    // The warning sits in the value column of its own row, under the protocol combo.
    form.grid->addWidget(m_ftpWarning, form.row++, 2);
    form.text(QStringLiteral("Host:"), setting::PublishHost);
    form.text(QStringLiteral("Port (empty for the usual one):"), setting::PublishPort);
    form.text(QStringLiteral("User Name:"), setting::PublishUser);
    form.text(QStringLiteral("Remote Folder for the Shop:"), setting::PublishShopFolder);
    form.text(QStringLiteral("Remote Folder for the Scripts (cgi-bin):"), setting::PublishScriptFolder);
    m_auth = form.combo(QStringLiteral("Log In With (SFTP):"), setting::PublishAuth);
    // makeText makes the bound box without placing it; putRow then places it with its pick button
    // on one labelled row.
    m_keyFile = form.makeText(setting::PublishKeyFile);
    form.putRow(QStringLiteral("SSH Key File:"),
                {m_keyFile, pickButton(m_keyFile, QStringLiteral("SSH Key File"), this)}, m_keyFile);
    // The password box is built by hand rather than through the form, so it is bound to no
    // setting.
    m_password = new QLineEdit(form.page);
    m_password->setObjectName(QStringLiteral("txtPubPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setToolTip(QStringLiteral("The password, or the SSH key's passphrase; never saved with the settings"));
    form.put(QStringLiteral("Password:"), m_password);
    m_remember = new QCheckBox(QStringLiteral("Remember the password in the desktop's secret store"), form.page);
    m_remember->setObjectName(QStringLiteral("chkPubRemember"));
    // The box starts ticked; the caller reads it through rememberPassword.
    m_remember->setChecked(true);
    form.grid->addWidget(m_remember, form.row++, 2);
    m_caFile = form.makeText(setting::PublishCaFile);
    form.putRow(QStringLiteral("Extra Trusted Certificate (FTPS):"),
                {m_caFile, pickButton(m_caFile, QStringLiteral("Certificate File"), this)}, m_caFile);
    form.finish();
    connect(m_protocol, &QComboBox::currentIndexChanged, this, &PublishPage::applyProtocol);
    // The log-in combo also reruns applyProtocol because the key file box depends on it.
    connect(m_auth, &QComboBox::currentIndexChanged, this, &PublishPage::applyProtocol);

    auto* about = new QLabel(
        QStringLiteral("Publish sends the generated shop to the web host: the pages and pictures into the shop's "
                       "folder, the reseller folder with them, and the order script (with execute permission) into "
                       "the scripts folder. Only files that are new or changed since the last publish are sent, and "
                       "files that an earlier publish sent and the shop no longer has are removed; files you put on "
                       "the host yourself are left alone. The orders page on the host is never sent over.\n\n"
                       "A host that is not yet known is shown with its key's fingerprint before anything is sent."),
        this);
    about->setObjectName(QStringLiteral("lblPubAbout"));
    about->setWordWrap(true);
    about->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(form.page, 3);
    layout->addWidget(about, 2);
    // Sets the starting states; later index changes, including those made when settings are shown,
    // reach applyProtocol through the signals above.
    applyProtocol();
}

QString PublishPage::password() const
{
    return m_password->text();
}

void PublishPage::setPassword(const QString& password)
{
    m_password->setText(password);
}

bool PublishPage::rememberPassword() const
{
    return m_remember->isChecked();
}

void PublishPage::applyProtocol()
{
    // With protocol kSftp and log-in kKeyFileLogIn, the log-in and key file boxes are enabled and
    // the certificate box is disabled. With kFtp the warning shows and all three are disabled. Any
    // other protocol enables only the certificate box.
    const bool sftp = m_protocol->currentIndex() == kSftp;
    m_ftpWarning->setVisible(m_protocol->currentIndex() == kFtp);
    m_auth->setEnabled(sftp);
    m_keyFile->setEnabled(sftp && m_auth->currentIndex() == kKeyFileLogIn);
    m_caFile->setEnabled(!sftp && m_protocol->currentIndex() != kFtp);
}

} // namespace zt
