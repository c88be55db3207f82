#pragma once

#include "core/base/UserMessages.h"

#include <QPointer>
#include <QWidget>

namespace zt {

// The program's kinds of message box, as QMessageBox: error (critical sign, OK), information (information sign,
// OK), plain message (no sign, OK), question (question sign, Yes and No, Yes the default button), a question with
// a named action (warning sign, the action and Cancel, Cancel the default) and an error naming a file (critical
// sign, "Copy Path" and OK; the copy leaves the box open).
class QtUserMessages : public UserMessages {
public:
    explicit QtUserMessages(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void error(const QString& text) override;
    void information(const QString& text) override;
    void message(const QString& text) override;
    bool question(const QString& text) override;
    bool confirm(const QString& text, const QString& action) override;
    void fileError(const QString& text, const QString& path) override;

private:
    QWidget* parentWidget() const;
    QPointer<QWidget> m_parent;
};

} // namespace zt
