#pragma once

#include <QString>

namespace zt {

// How operations speak to the user: message boxes in the desktop program, stderr in the
// command line. The four kinds of the program's message boxes.
class UserMessages {
public:
    virtual ~UserMessages() = default;
    virtual void error(const QString& text) = 0;       // error sign, OK
    virtual void information(const QString& text) = 0; // information sign, OK
    virtual void message(const QString& text) = 0;     // plain, OK
    virtual bool question(const QString& text) = 0;    // Yes / No; true for Yes
};

} // namespace zt
