#pragma once

#include "gui/shop/RunProgressDialog.h"

#include <QString>
#include <QStringList>

namespace zt {

class PriceListStore;
class ShopSettings;
class UserMessages;

// The progress window of a generation run: the upload folder, the file being written and a gauge over the files
// the run writes. It cannot be closed; the run ends it.
class GenerationProgressDialog : public RunProgressDialog {
    Q_OBJECT
public:
    explicit GenerationProgressDialog(QWidget* parent = nullptr);
    void start(const QString& folder, int files);
    void showFile(const QString& name, int written);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Generate: runs the generation of the open list with these settings while a progress window shows which file is
// being written. The window stays responsive: the run works on a thread of its own while the progress window holds
// the user interface modal, so nothing else touches the list's tables meanwhile; the run's messages are shown on
// the user-interface thread through `messages` (the run waits for each to be answered).
//
// What the run settles (Shop/RDir reset, Shop/Click filled in) is stored in `settings`. Returns true after a
// complete run; *frontPage then holds the native path of the front page written.
bool generateShop(PriceListStore& data, ShopSettings& settings, UserMessages& messages, QWidget* parent,
                  QString* frontPage);

// The files a run writes, in order, as paths relative to the upload folder ("shop.html", "tradeacc/rnav.html"),
// without the order script: for the progress window (ShopPaths::pageFiles).
QStringList expectedShopFiles(const ShopSettings& settings, int categories);

} // namespace zt
