#pragma once

// A child process that holds a price list's lock, as another program would, for tests of what this one does
// meanwhile. Header only, like ProgramFolder.h.
#include "core/pricelist/ListLock.h"

#include <QString>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {

// Forks a child that runs `take` (which takes a claim and returns whether it holds it), tells the parent, and then
// holds on: for holdMs when that is not negative (then ends), else until it is killed. Returns the child's id once it
// holds the claim; -1 when it could not take it.
template <class Take> pid_t forkHolder(Take take, int holdMs)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        auto claim = take();
        const char held = claim ? '1' : '0';
        (void)!::write(ready[1], &held, 1);
        if (holdMs >= 0)
            ::usleep(useconds_t(holdMs) * 1000);
        else
            ::pause();
        claim.reset();
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = '0';
    const bool told = ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    if (!told || held != '1') {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// Forks a child that takes the lock of `folder` and holds it until it is killed (killChild), or for holdMs when
// that is given, then ends. Returns the child's id once it holds the lock; -1 when it could not take it.
inline pid_t holdListInChild(const QString& folder, ListLock::Mode mode, const QString& purpose, int holdMs = -1)
{
    return forkHolder(
        [&] {
            QString error;
            return ListLock::acquire(folder, mode, purpose, &error, 0);
        },
        holdMs);
}

// Forks a child that claims `folder` for editing, as a desktop window of another copy of the program does, and holds
// the claim until it is killed. Returns the child's id once it holds the claim; -1 when it could not take it.
inline pid_t claimEditingInChild(const QString& folder)
{
    return forkHolder(
        [&] {
            QString holder;
            return ListLock::claimEditing(folder, QStringLiteral("catalogue"), &holder);
        },
        -1);
}

// Kills a child at once (as a crash would) and waits for its end.
inline void killChild(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace zt::test
