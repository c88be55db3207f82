#pragma once

#include <QStringList>

namespace zt::cli {

// publish LIST [--dry-run] [--to URL] [--scripts-to URL] [--identity KEYFILE] [--accept-new-host-key]
//              [--ca-file FILE]
// Sends the list's generated shop to the host of its settings (section Publish) or of --to: only what is new or
// changed since the last publish, removing what an earlier publish sent and the shop no longer has. The password
// comes from the environment variable ZANTROVE_PUBLISH_PASSWORD or is asked on the terminal; it is never taken
// from the command line. Progress lines on stdout, errors as one line on stderr; exit status 0 when complete.
bool isPublishCommand(const QString& command);
int runPublishCommand(const QString& programDir, const QStringList& args);

// The environment variable the password is read from.
inline constexpr const char* kPublishPasswordVariable = "ZANTROVE_PUBLISH_PASSWORD";

} // namespace zt::cli
