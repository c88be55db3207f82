#pragma once

#include <QObject>
#include <QVariant>

#include <optional>
#include <vector>

class QWidget;

namespace zt {

// What the inputs of a form hold at one moment: the text of every editable box, the state of every check box and
// checkable button, the choice of every drop-down and the rows of every list or grid. Two snapshots of the same
// form compare equal when the user changed nothing between them (or changed it back), so a dialog asks before
// dropping changes only when there are some. Widgets with the property "zt_notInput" set to true (view toggles)
// are passed over.
class FormSnapshot {
public:
    static FormSnapshot take(const QWidget* form);
    bool operator==(const FormSnapshot& other) const = default;

private:
    std::vector<QVariant> m_values;
};

// Takes a form's snapshot each time it is shown, to tell later whether the user changed anything since.
class FormChangeWatch : public QObject {
public:
    explicit FormChangeWatch(QWidget* form); // owned by the form
    // Whether the inputs differ from when the form was last shown; true when it has not been shown (nothing known).
    bool changed() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_form;
    std::optional<FormSnapshot> m_shown;
};

} // namespace zt
