/*
 * A plain label dressed as a title band: bold white text on a left-to-right gradient with rounded
 * corners and padding, aligned left and at least 40 pixels high.
 */
#include "gui/catalogue/TitleBanner.h"

namespace zt {

TitleBanner::TitleBanner(const QString& title, QWidget* parent) : QLabel(title, parent)
{
    setObjectName(QStringLiteral("helpTitleImage"));
    setMinimumHeight(40);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; font-size: 13pt; padding: 6px 10px;"
                                 " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f5f3f,"
                                 " stop:1 #4f9f6f); border-radius: 3px; }"));
}

} // namespace zt
