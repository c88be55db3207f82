#pragma once

#include "core/base/UserMessages.h"

#include <QStringList>

#include <deque>

namespace zt::test {

// Messages of an operation, kept in order as "error: TEXT" ("error [PATH]: TEXT" naming a file), "info: TEXT",
// "message: TEXT", "question: TEXT" and,
// for a question with a named action and Cancel the default, "question [ACTION]: TEXT". Questions take the
// scripted answers in order, then defaultAnswer (true: the action).
class RecordedMessages : public UserMessages {
public:
    void error(const QString& t) override { log.append(QStringLiteral("error: ") + t); }
    void information(const QString& t) override { log.append(QStringLiteral("info: ") + t); }
    void message(const QString& t) override { log.append(QStringLiteral("message: ") + t); }
    void fileError(const QString& t, const QString& path) override
    {
        log.append(QStringLiteral("error [%1]: ").arg(path) + t);
    }
    bool question(const QString& t) override { return answer(QStringLiteral("question: ") + t); }
    bool confirm(const QString& t, const QString& action) override
    {
        return answer(QStringLiteral("question [%1]: ").arg(action) + t);
    }
    bool answer(const QString& logged)
    {
        log.append(logged);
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
