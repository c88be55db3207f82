/*
 * Builds the page as one tab control filling the widget edge to edge, with four plain child
 * widgets as its tabs, and passes tab switches on as subPageChanged.
 */
#include "catalogue/ui/DefaultsPage.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace zt {

DefaultsPage::DefaultsPage(DataModule& data, UserMessages& messages, QWidget* parent)
    : QWidget(parent), m_data(data), m_messages(messages)
{
    m_subPages = new QTabWidget(this);
    m_subPages->setObjectName(QStringLiteral("PageControl3"));
    // The tab order fixes the indices that subPageChanged reports: 0 is "Default Rates" and 3 is
    // "International Settings".
    for (const char* caption : {"Default Rates", "Apply Values", "Other Tools", "International Settings"})
        m_subPages->addTab(new QWidget(m_subPages), QString::fromLatin1(caption));
    connect(m_subPages, &QTabWidget::currentChanged, this, &DefaultsPage::subPageChanged);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_subPages);
}

DefaultsPage::~DefaultsPage() = default;

void DefaultsPage::resetApplySelector() {}

} // namespace zt
