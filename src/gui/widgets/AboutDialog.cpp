/*
 * Builds and paints the fixed-size about box. The constructor places the only button and centres
 * the window, and paintEvent draws the whole card by hand. setSplash and reject together let the
 * caller show the same box as a splash screen that Escape cannot close.
 */
#include "gui/widgets/AboutDialog.h"

#include "gui/widgets/AppIcon.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

// Frameless, so there is no title bar with a close button.
AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("About Zantrove"));
    setFixedSize(432, 240);

    m_okButton = new QPushButton(QStringLiteral("&Ok"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    QFont bold = m_okButton->font();
    bold.setBold(true);
    m_okButton->setFont(bold);
    QPalette pal = m_okButton->palette();
    pal.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    m_okButton->setPalette(pal);
    m_okButton->setDefault(true);
    // The button sits 16 px from the right and bottom edges: x 328, y 194, size 88 x 30.
    m_okButton->setGeometry(432 - 16 - 88, 240 - 16 - 30, 88, 30);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    // Centres the box on the parent's screen, or on the primary screen when there is no parent;
    // with no screen it stays where it is.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void AboutDialog::setSplash(bool splash)
{
    m_okButton->setEnabled(!splash);
}

// While the button is disabled (splash), Escape and other rejects do nothing.
void AboutDialog::reject()
{
    if (m_okButton->isEnabled())
        QDialog::reject();
}

void AboutDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all = rect();

    // A cream card with a navy band on the left that carries the picture.
    p.fillRect(all, QColor(0xfb, 0xf8, 0xf0));
    // The band is 150 px wide, followed by a 4 px maroon line from x 150 to 154; the text starts
    // at x 176.
    const QRectF band(0, 0, 150, all.height());
    QLinearGradient navy(band.topLeft(), band.bottomRight());
    navy.setColorAt(0, QColor(0x24, 0x3b, 0x73));
    navy.setColorAt(1, QColor(0x12, 0x1f, 0x45));
    p.fillRect(band, navy);
    p.fillRect(QRectF(150, 0, 4, all.height()), QColor(0x80, 0x00, 0x00));
    // The 112 px icon is centred in the band: (150 - 112) / 2 = 19 across and (240 - 112) / 2 = 64
    // down.
    zt::paintAppIcon(p, QRectF(19, 64, 112, 112));

    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 2.0);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x12, 0x1f, 0x45));
    p.drawText(QRectF(176, 28, 240, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zantrove 2001"));

    QFont version = font();
    version.setPointSizeF(version.pointSizeF() * 1.15);
    p.setFont(version);
    p.setPen(QColor(0x80, 0x00, 0x00));
    p.drawText(QRectF(176, 68, 240, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Version 2.0"));

    p.setFont(font());
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.drawText(QRectF(176, 100, 236, 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Price lists and web shops for small traders."));
    p.setPen(QColor(0x66, 0x66, 0x66));
    p.drawText(QRectF(176, 190, 130, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Brannoway"));

    p.setPen(QColor(0x9a, 0x9a, 0x9a));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the antialiased 1 px border exactly on the outermost pixels.
    p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
}
