#pragma once

#include "core/base/UserMessages.h"

#include <QString>

#include <vector>

namespace zt {

// Messages kept to be shown later, in the order they came: work done on another thread reports through it and its
// messages are replayed once that work is done. Questions are not asked; they answer No (or Cancel).
class RecordedMessages : public UserMessages {
public:
    void error(const QString& text) override { m_kept.push_back({Kind::Error, text, QString()}); }
    void information(const QString& text) override { m_kept.push_back({Kind::Information, text, QString()}); }
    void message(const QString& text) override { m_kept.push_back({Kind::Message, text, QString()}); }
    bool question(const QString& text) override;
    bool confirm(const QString& text, const QString& action) override;

    // Shows the kept messages through to, in their order, and forgets them.
    void replay(UserMessages& to);
    bool isEmpty() const { return m_kept.empty(); }

private:
    enum class Kind { Error, Information, Message, Question, Confirm };
    struct Kept {
        Kind kind;
        QString text;
        QString action; // of a Confirm
    };
    std::vector<Kept> m_kept;
};

} // namespace zt
