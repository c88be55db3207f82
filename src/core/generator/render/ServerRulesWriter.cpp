// The rules for Apache-style hosts that a run writes as ".htaccess" files: in the upload folder, the encoding the
// pages really have (a host that labels every page UTF-8 would otherwise garble each character above 127); in the
// cgi-bin folder, with the order scripts, a rule that serves neither the orders page nor the scripts' data files.
//
// A ".htaccess" the user wrote (one that does not begin with the line these files begin with) is left as it is.
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/PageWriters.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"

#include <QFile>

namespace zt {
namespace {

const char* const kFirstLine = "# Written by Zantrove for Apache-style hosts.";

// Ours, or nothing yet: a missing file, or an empty one (a full disk cut an earlier run's file short).
bool ours(const QString& path)
{
    QFile file(path);
    if (!file.exists() || file.size() == 0)
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.readLine().trimmed() == kFirstLine;
}

bool writeRules(GenerationContext& ctx, const QString& folder, const QStringList& lines)
{
    if (!ours(folder + ShopPaths::serverRulesName())) {
        ctx.leaveUsersFile(folder + ShopPaths::serverRulesName());
        return true;
    }
    if (!ctx.openScript(folder, ShopPaths::serverRulesName()) || !ctx.line(QString::fromLatin1(kFirstLine)))
        return false;
    for (const QString& text : lines) {
        if (!ctx.line(text))
            return false;
    }
    return ctx.closeFile();
}

} // namespace

const QStringList& denyRules()
{
    static const QStringList lines = {
        QStringLiteral(R"(<FilesMatch "^(orders\.html|ztvmail\.seen|ztvprices\.txt)$">)"),
        QStringLiteral("<IfModule mod_authz_core.c>"),
        QStringLiteral("Require all denied"),
        QStringLiteral("</IfModule>"),
        QStringLiteral("<IfModule !mod_authz_core.c>"),
        QStringLiteral("Order allow,deny"),
        QStringLiteral("Deny from all"),
        QStringLiteral("</IfModule>"),
        QStringLiteral("</FilesMatch>"),
    };
    return lines;
}

bool writeServerRules(GenerationContext& ctx)
{
    const QStringList charset = {
        QStringLiteral("# The shop's pages are Windows-1252 text."),
        QStringLiteral("AddDefaultCharset windows-1252"),
        QStringLiteral("<IfModule mod_mime.c>"),
        QStringLiteral("AddCharset windows-1252 ") + ctx.ext() + QStringLiteral(" .txt"),
        QStringLiteral("</IfModule>"),
    };
    QStringList deny = {QStringLiteral("# The orders page and the order scripts' data are not for browsers.")};
    deny += denyRules();
    for (const ShopPaths::ScriptFile& file : ctx.paths().serverRulesFiles()) {
        if (!(file.inCgiFolder ? writeRules(ctx, ctx.cgiDir(), deny) : writeRules(ctx, ctx.uploadDir(), charset)))
            return false;
    }
    return true;
}

} // namespace zt
