#pragma once

#include <QString>

namespace zt {

// Progress of a long table conversion: a caption, a maximum, one step per row.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void start(const QString& caption, int maximum) = 0;
    virtual void step() = 0;
    virtual void finish() = 0;
};

} // namespace zt
