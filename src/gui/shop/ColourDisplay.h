#pragma once

#include <QColor>
#include <QLineEdit>
#include <QTextCharFormat>

#include <array>

class QTextEdit;

namespace zt {

// How the settings window shows the colours of the information file: a stored value is $00BBGGRR (red in the
// lowest byte); a value with the top bit set names a system colour, shown in the matching colour of the palette.
QColor displayColour(quint32 value);
// The stored value of a colour chosen in the colour dialog.
quint32 storedColour(const QColor& colour);

// The five colours of a page: background, text, link, visited link and active link.
struct ColourSet {
    enum Role { Background, Text, Link, VisitedLink, ActiveLink };
    static constexpr int kCount = 5;
    std::array<quint32, kCount> colours{};
};

// A colour preview: a read-only rich-text box with the four lines "Normal Text Color", "Link Color",
// "Visited Link Color" and "Active Link Color". Painting it gives the box the set's background, the first line the
// text colour, and the other three lines the link, visited-link and active-link colours, underlined.
class ColourPreview {
public:
    static constexpr int kRunCount = 4;
    static const std::array<const char*, kRunCount>& lines();
    // Sets up a fresh box (read-only, the four lines) and paints it.
    static void setUp(QTextEdit* box, const ColourSet& set);
    static void paint(QTextEdit* box, const ColourSet& set);
    // The format of a run (0 to 3) as painted: for tests and the copy dialog.
    static QTextCharFormat runFormat(const QTextEdit* box, int run);
    static QColor background(const QTextEdit* box);
};

// A colour box: a box that cannot be typed into and shows its colour as its background.
class ColourBox : public QLineEdit {
    Q_OBJECT
public:
    explicit ColourBox(QWidget* parent = nullptr);
    quint32 colour() const { return m_colour; }
    void setColour(quint32 value);

signals:
    void colourChanged(quint32 value);

private:
    quint32 m_colour = 0;
};

// Paints a text box's text and background (both optional: an invalid colour leaves the palette's own).
void paintTextBox(QWidget* box, const QColor& text, const QColor& background);
QColor boxTextColour(const QWidget* box);
QColor boxBackground(const QWidget* box);

} // namespace zt
