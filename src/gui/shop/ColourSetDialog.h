#pragma once

#include "gui/shop/ColourDisplay.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QPushButton;
class QTextEdit;

// The colour set copy dialog: the user picks one of the settings window's eleven colour sets, whose preview it
// shows; "&Select" accepts the set shown, "&Cancel" leaves everything as it was.
class ColourSetDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSetCount = 11;
    using Sets = std::array<zt::ColourSet, kSetCount>;
    // The choice texts, in order: "Shop File", "Navigation - Retail", ... "CGI Return - ReSeller".
    static const std::array<const char*, kSetCount>& choiceTexts();

    // sets: the window's colour sets; target: the set of the page whose button opened the dialog.
    ColourSetDialog(const Sets& sets, int target, QWidget* parent = nullptr);

    int choice() const;
    // The set shown in the preview.
    zt::ColourSet chosenSet() const;

    QButtonGroup* pageChoices() const { return m_pageChoices; }
    QTextEdit* preview() const { return m_preview; }
    QPushButton* selectButton() const { return m_select; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void showChosenSet();

    Sets m_sets;
    QButtonGroup* m_pageChoices;
    QTextEdit* m_preview;
    QPushButton* m_select;
    QPushButton* m_cancel;
};
