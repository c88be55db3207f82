/*
 * Keeps each message with its kind and replays them later; question and confirm are recorded and
 * answered with false at once.
 */
#include "core/base/RecordedMessages.h"

namespace zt {

bool RecordedMessages::question(const QString& text)
{
    m_kept.push_back({Kind::Question, text, QString()});
    return false;
}

bool RecordedMessages::confirm(const QString& text, const QString& action)
{
    m_kept.push_back({Kind::Confirm, text, action});
    return false;
}

void RecordedMessages::replay(UserMessages& to)
{
    for (const Kept& kept : m_kept) {
        switch (kept.kind) {
        case Kind::Error: to.error(kept.text); break;
        case Kind::Information: to.information(kept.text); break;
        case Kind::Message: to.message(kept.text); break;
        case Kind::Question: to.question(kept.text); break;
        case Kind::Confirm: to.confirm(kept.text, kept.action); break;
        }
    }
    // Cleared after the replay, so each message is shown once; the answers from to are not used.
    m_kept.clear();
}

} // namespace zt
