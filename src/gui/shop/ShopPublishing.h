#pragma once

#include "core/publish/PublishRun.h"

#include "gui/shop/RunProgressDialog.h"

#include <QString>

#include <atomic>

class QPushButton;

namespace zt {

class PriceListStore;
class ShopSettings;
class UserMessages;

// The progress window of a publish: what is being sent, a gauge over the bytes to send, and Cancel, which ends the
// run after the current transfer is cut off (the manifest keeps what arrived, so the next publish goes on).
class PublishProgressDialog : public RunProgressDialog {
    Q_OBJECT
public:
    explicit PublishProgressDialog(QWidget* parent = nullptr);
    void start(const QString& host);
    void showProgress(const QString& text, qint64 sent, qint64 total);
    // Set by Cancel; read by the run's thread.
    const std::atomic<bool>& cancelRequested() const { return m_cancelled; }

    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QPushButton* m_cancel;
    std::atomic<bool> m_cancelled{false};
};

// Publish: sends the list's generated shop to the host of `settings` (section Publish) while a progress window
// shows the files and bytes; the run works on a thread of its own. An unknown SSH host key is put to the user as a
// question with its fingerprint; the outcome is reported through `messages`. `password` is the host's password
// (or the SSH key's passphrase); it is used for this run only. Returns the run's result.
PublishResult publishShop(PriceListStore& data, const ShopSettings& settings, const QString& password,
                          UserMessages& messages, QWidget* parent);

// The desktop's secret store (QtKeychain), under the service "Zantrove publish" and the key "user@host:port".
// Reading gives an empty text when nothing is stored or the store cannot be reached.
QString storedPublishPassword(const ShopSettings& settings);
bool storePublishPassword(const ShopSettings& settings, const QString& password, QString* error);

} // namespace zt
