/*
 * Builds the read-only strip: a pale yellow panel with a wrapping text label and a Reload button
 * whose click is passed on as reloadRequested(). showReason() sets the text and shows the strip
 * only while that text is not empty.
 */
#include "gui/catalogue/ReadOnlyBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace zt {

ReadOnlyBanner::ReadOnlyBanner(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("readOnlyBanner"));
    setFrameShape(QFrame::StyledPanel);
    // Without this the palette's Window colour is not painted behind the label.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 244, 196));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("readOnlyText"));
    m_text->setWordWrap(true);
    m_reload = new QPushButton(QStringLiteral("Rel&oad"), this);
    m_reload->setObjectName(QStringLiteral("reloadButton"));
    m_reload->setToolTip(QStringLiteral("Read the price list again, and edit it if the other copy has closed it"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_reload);
    connect(m_reload, &QPushButton::clicked, this, &ReadOnlyBanner::reloadRequested);
    // Starts hidden until showReason() gets a non-empty reason.
    hide();
}

void ReadOnlyBanner::showReason(const QString& reason)
{
    m_text->setText(reason);
    setVisible(!reason.isEmpty());
}

} // namespace zt
