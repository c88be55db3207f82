#pragma once

#include <QLabel>

namespace zt {

// The title picture above a help panel: the topic's name in white on a dark green band.
class TitleBanner : public QLabel {
    Q_OBJECT
public:
    explicit TitleBanner(const QString& title = QString(), QWidget* parent = nullptr);
};

} // namespace zt
