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
    // A question whose going ahead deletes, discards or trusts something: the button that goes ahead is named for
    // what it does (action: "Delete", "Discard Changes", "Trust and Publish") beside Cancel, and Cancel is the
    // default, so that Enter and Escape keep things as they are. True when the action is chosen. Where nobody is
    // asked, it is answered as question() is.
    virtual bool confirm(const QString& text, const QString& action)
    {
        Q_UNUSED(action);
        return question(text);
    }
    // An error about a file the user can still deal with by hand (open it, find it): as error(), and where there is
    // a clipboard a button copies the file's path.
    virtual void fileError(const QString& text, const QString& path)
    {
        Q_UNUSED(path);
        error(text);
    }
};

} // namespace zt
