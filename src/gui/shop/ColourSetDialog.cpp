/*
 * A frameless dialog in which the user picks one of eleven colour sets by radio button and sees
 * that set in a preview. It holds its own copy of the sets. The radio id of a choice is its index
 * both in kChoices and in the sets, so chosenSet() and the preview both read the copy at the
 * checked id. The caller reads choice() or chosenSet() after the dialog is accepted.
 */
#include "gui/shop/ColourSetDialog.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The order must match the index of each set in Sets, since the radio ids are these positions.
const std::array<const char*, ColourSetDialog::kSetCount> kChoices = {
    "Shop File",           "Navigation - Retail",     "Navigation - ReSeller",
    "Category - Retail",   "Category - ReSeller",     "CheckOut - Retail",
    "CheckOut - ReSeller", "Complete Order - Retail", "Complete Order - ReSeller",
    "CGI Return - Retail", "CGI Return - ReSeller",
};

} // namespace

const std::array<const char*, ColourSetDialog::kSetCount>& ColourSetDialog::choiceTexts()
{
    return kChoices;
}

ColourSetDialog::ColourSetDialog(const Sets& sets, int target, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_sets(sets)
{
    setObjectName(QStringLiteral("colourSetDialog"));
    setWindowTitle(QStringLiteral("Select Color Set to Use"));

    // No title bar: a black frame holds everything.
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(2);
    QPalette pal = frame->palette();
    // A plain box frame is drawn in the WindowText colour, so this makes the border black.
    pal.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(pal);

    auto* group = new QGroupBox(QStringLiteral("Html Page to get Colors From"), frame);
    m_pageChoices = new QButtonGroup(this);
    m_pageChoices->setObjectName(QStringLiteral("pageChoices"));
    auto* grid = new QGridLayout(group);
    // (11 + 1) / 2 = 6 choices per column: ids 0–5 fill the first column (row i % 6) and ids 6–10
    // the second (column i / 6).
    const int perColumn = (kSetCount + 1) / 2;
    for (int i = 0; i < kSetCount; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(kChoices[size_t(i)]), group);
        radio->setObjectName(QStringLiteral("pageChoice%1").arg(i));
        m_pageChoices->addButton(radio, i);
        grid->addWidget(radio, i % perColumn, i / perColumn);
    }

    m_preview = new QTextEdit(frame);
    m_preview->setObjectName(QStringLiteral("preview"));
    // A target outside 0–10 falls back to set 0, "Shop File".
    const int start = target >= 0 && target < kSetCount ? target : 0;
    zt::ColourPreview::setUp(m_preview, m_sets[size_t(start)]);
    // setChecked() emits no idClicked, so the preview is painted explicitly just above.
    m_pageChoices->button(start)->setChecked(true);
    // Only a user click on a choice repaints the preview.
    connect(m_pageChoices, &QButtonGroup::idClicked, this, &ColourSetDialog::showChosenSet);

    m_select = new QPushButton(QStringLiteral("&Select"), frame);
    m_select->setObjectName(QStringLiteral("selectButton"));
    m_select->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), frame);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_select, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* title = new QLabel(QStringLiteral("<b>Select Color Set to Use</b>"), frame);
    auto* right = new QVBoxLayout;
    right->addWidget(m_preview);
    right->addStretch();
    right->addWidget(m_select);
    right->addWidget(m_cancel);
    auto* body = new QHBoxLayout;
    body->addWidget(group, 1);
    body->addLayout(right);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(title);
    inner->addLayout(body);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
}

int ColourSetDialog::choice() const
{
    // Returns -1 when no choice is checked.
    return m_pageChoices->checkedId();
}

zt::ColourSet ColourSetDialog::chosenSet() const
{
    const int c = choice();
    // If no choice is checked, set 0 is used.
    return m_sets[size_t(c >= 0 ? c : 0)];
}

void ColourSetDialog::showChosenSet()
{
    zt::ColourPreview::paint(m_preview, chosenSet());
}
