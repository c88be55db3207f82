#include "core/base/RecordedMessages.h"

namespace zt {

bool RecordedMessages::question(const QString& text)
{
    m_kept.push_back({Kind::Question, text});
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
        }
    }
    m_kept.clear();
}

} // namespace zt
