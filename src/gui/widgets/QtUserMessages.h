#pragma once

#include "core/base/UserMessages.h"

#include <QPointer>
#include <QWidget>

namespace zt {

// The program's four kinds of message box, as QMessageBox: error (critical sign, OK),
// information (information sign, OK), plain message (no sign, OK) and question
// (question sign, Yes and No, Yes the default button).
class QtUserMessages : public UserMessages {
public:
    explicit QtUserMessages(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void error(const QString& text) override;
    void information(const QString& text) override;
    void message(const QString& text) override;
    bool question(const QString& text) override;

private:
    QWidget* parentWidget() const;
    QPointer<QWidget> m_parent;
};

} // namespace zt
