#pragma once

#include <QString>

class QWidget;

namespace zt {

// A question with Yes, No and Cancel buttons (the copy questions of the settings window).
class ThreeWayQuestion {
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~ThreeWayQuestion() = default;
    virtual Answer ask(const QString& text) = 0;
    // The question before unsaved changes would be lost: Yes saves, No discards, Cancel keeps the window open.
    virtual Answer askToSave(const QString& text) { return ask(text); }
};

// The question as a message box: question sign, Yes, No and Cancel, Yes the default; Escape answers Cancel.
class QtThreeWayQuestion : public ThreeWayQuestion {
public:
    explicit QtThreeWayQuestion(QWidget* parent = nullptr) : m_parent(parent) {}
    Answer ask(const QString& text) override;
    // Buttons "Save", "Discard" and "Cancel", Save the default.
    Answer askToSave(const QString& text) override;

private:
    QWidget* m_parent;
};

} // namespace zt
