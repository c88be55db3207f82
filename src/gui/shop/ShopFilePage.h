#pragma once

#include <QTabWidget>

class QLineEdit;

namespace zt {

struct ShopPageContext;

// The "Shop File" page: the front page's general details (titles, logo, the more info line, colours, about text and
// postal address) and its other details (inserts, background, server, files and the reseller password).
class ShopFilePage : public QTabWidget {
    Q_OBJECT
public:
    explicit ShopFilePage(ShopPageContext& ctx);

    // An empty reseller directory becomes the default as the user leaves it.
    void fillResellerDirectory();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_resellerDirectory = nullptr;
};

} // namespace zt
