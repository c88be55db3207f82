/*
 * Converts the information file's stored colour numbers to and from QColor and paints them into
 * text boxes. It serves both the four-line colour previews and the single-colour ColourBox.
 * displayColour() is the only decoding path; storedColour() reverses it for a picked colour and
 * never sets the system bit. paintTextBox() writes colours into the Text and Base roles of all
 * three colour groups, and boxTextColour() and boxBackground() read them back from the Active
 * group.
 */
#include "gui/shop/ColourDisplay.h"

#include <QApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace zt {

namespace {

constexpr quint32 kSystemColourBit = 0x80000000u;

QPalette::ColorRole systemColourRole(quint32 index)
{
    // The Windows system colour numbers the older files may hold, as the nearest palette role.
    switch (index) {
    case 5: return QPalette::Base;             // window background
    case 7:                                    // menu text
    case 9:                                    // caption text
    // Window text, menu text and caption text (8, 7 and 9) all map to Text.
    case 8: return QPalette::Text;             // window text
    case 13: return QPalette::Highlight;       // selection
    case 14: return QPalette::HighlightedText; // selected text
    case 16: return QPalette::Dark;            // button shadow
    case 17: return QPalette::PlaceholderText; // grey text
    case 18: return QPalette::ButtonText;      // button text
    case 20: return QPalette::Light;           // button highlight
    case 21: return QPalette::Shadow;          // 3D dark shadow
    case 22: return QPalette::Midlight;        // 3D light
    case 23: return QPalette::ToolTipText;     // info text
    case 24: return QPalette::ToolTipBase;     // info background
    case 15: return QPalette::Button;          // button face
    default: return QPalette::Window;
    }
}

// Line n of the preview is painted with ColourSet role n + 1, so this order must match the Role
// enum from Text onward.
const std::array<const char*, ColourPreview::kRunCount> kPreviewLines = {
    "Normal Text Color",
    "Link Color",
    "Visited Link Color",
    "Active Link Color",
};

} // namespace

QColor displayColour(quint32 value)
{
    // Only the low byte picks the system colour: 0x80000005 gives index 5, which maps to Base.
    if (value & kSystemColourBit)
        return QApplication::palette().color(QPalette::Active, systemColourRole(value & 0xFFu));
    // The bytes are read from the lowest up as red, green and blue: 0x000080FF gives red 255,
    // green 128 and blue 0. The top byte is ignored.
    return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

quint32 storedColour(const QColor& colour)
{
    // Converting to RGB first means a colour given in another spec, such as HSV, still yields RGB
    // components. For example, (255, 128, 0) is stored as 0x000080FF.
    const QColor rgb = colour.toRgb();
    return quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16);
}

const std::array<const char*, ColourPreview::kRunCount>& ColourPreview::lines()
{
    return kPreviewLines;
}

void ColourPreview::setUp(QTextEdit* box, const ColourSet& set)
{
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setLineWrapMode(QTextEdit::NoWrap);
    // No wrapping and no scroll bars, so the fixed height set below shows exactly the four lines.
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics metrics(box->font());
    // Four line spacings plus 14 pixels of frame and margin.
    box->setFixedHeight(metrics.lineSpacing() * kRunCount + 14);
    // Sized to fit the longest line, "Visited Link Color", plus 24 pixels.
    box->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("Visited Link Color")) + 24);
    paint(box, set);
}

void ColourPreview::paint(QTextEdit* box, const ColourSet& set)
{
    box->clear();
    QTextCursor cursor(box->document());
    for (int run = 0; run < kRunCount; ++run) {
        QTextCharFormat format;
        // Run r takes colour r + 1: run 0 is Text, run 1 Link, run 2 VisitedLink and run 3
        // ActiveLink.
        format.setForeground(displayColour(set.colours[size_t(run + 1)]));
        format.setFontUnderline(run > 0);
        // Each line after the first gets its own block, so block number n is run n; runFormat()
        // depends on this.
        if (run > 0)
            cursor.insertBlock();
        cursor.insertText(QString::fromLatin1(kPreviewLines[size_t(run)]), format);
    }
    // An invalid text colour leaves the Text role alone; only the background (Base) changes.
    paintTextBox(box, QColor(), displayColour(set.colours[ColourSet::Background]));
}

QTextCharFormat ColourPreview::runFormat(const QTextEdit* box, int run)
{
    const QTextBlock block = box->document()->findBlockByNumber(run);
    // An empty format is returned for a run that has no block or whose block holds no text.
    if (!block.isValid() || block.begin().atEnd())
        return {};
    return block.begin().fragment().charFormat();
}

QColor ColourPreview::background(const QTextEdit* box)
{
    return boxBackground(box);
}

ColourBox::ColourBox(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    // The width is five 'M' advances.
    setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 5);
    setColour(0xFFFFFFu);
}

void ColourBox::setColour(quint32 value)
{
    m_colour = value;
    paintTextBox(this, QColor(), displayColour(value));
    // The tooltip shows the colour in RGB order: 0x000080FF shows "#FF8000".
    setToolTip(QStringLiteral("#%1%2%3")
                   .arg(value & 0xFFu, 2, 16, QLatin1Char('0'))
                   .arg((value >> 8) & 0xFFu, 2, 16, QLatin1Char('0'))
                   .arg((value >> 16) & 0xFFu, 2, 16, QLatin1Char('0'))
                   .toUpper());
    // The signal is emitted on every call, even when the value has not changed.
    emit colourChanged(value);
}

void paintTextBox(QWidget* box, const QColor& text, const QColor& background)
{
    QPalette pal = box->palette();
    // All three groups are set, so the box keeps its colours when inactive or disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (text.isValid())
            pal.setColor(group, QPalette::Text, text);
        if (background.isValid())
            pal.setColor(group, QPalette::Base, background);
    }
    box->setPalette(pal);
    // Text edits paint their content through the viewport, so the viewport needs the palette too;
    // a line edit needs only its own.
    if (auto* edit = qobject_cast<QTextEdit*>(box))
        edit->viewport()->setPalette(pal);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        plain->viewport()->setPalette(pal);
}

QColor boxTextColour(const QWidget* box)
{
    return box->palette().color(QPalette::Active, QPalette::Text);
}

QColor boxBackground(const QWidget* box)
{
    return box->palette().color(QPalette::Active, QPalette::Base);
}

} // namespace zt
