#pragma once

#include "core/base/UserMessages.h"

#include <QStringList>

#include <deque>

namespace zt::test {

// Messages of an operation, kept in order as "error: TEXT", "info: TEXT", "message: TEXT" and
// "question: TEXT". Questions take the scripted answers in order, then defaultAnswer.
class RecordedMessages : public UserMessages {
public:
    void error(const QString& t) override { log.append(QStringLiteral("error: ") + t); }
    void information(const QString& t) override { log.append(QStringLiteral("info: ") + t); }
    void message(const QString& t) override { log.append(QStringLiteral("message: ") + t); }
    bool question(const QString& t) override
    {
        log.append(QStringLiteral("question: ") + t);
        if (answers.empty())
            return defaultAnswer;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QString last() const { return log.isEmpty() ? QString() : log.last(); }

    QStringList log;
    std::deque<bool> answers;
    bool defaultAnswer = true;
};

} // namespace zt::test
