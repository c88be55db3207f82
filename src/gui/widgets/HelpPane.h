#pragma once

#include <QTextEdit>

namespace zt {

class Paths;

// The help-pane topics: files in "Help Files\", numbered; 0 means no topic.
namespace HelpTopics {
constexpr int kCount = 13;
// The topic's file name ("taxregionsetup.rtf"), or an empty string for 0 or an unknown number.
QString fileName(int topic);
} // namespace HelpTopics

// A read-only rich-text box on the help panes' light-yellow background, filled by loadHelpTopic.
class HelpPane : public QTextEdit {
    Q_OBJECT
public:
    explicit HelpPane(QWidget* parent = nullptr);

    // $00CCFFFF as the settings store colours: red in the lowest byte.
    static QColor backgroundColor() { return QColor(255, 255, 204); }
};

// The text a pane shows when there is no topic to load.
QString noHelpTopicText();

// Clears the pane and loads the topic's file from the program folder's "Help Files\" as
// rich text (plain text when the file is not RTF); for topic 0 or a missing file the pane
// holds the single line "No Help Topic Available".
void loadHelpTopic(const Paths& paths, int topic, QTextEdit* pane);

} // namespace zt
