#pragma once

#include "core/base/RecordedMessages.h"

#include <QString>

#include <functional>

namespace zt {

class PriceListStore;
class GenerationContext;
class PriceReading;
class ShopSettings;
class UserMessages;
struct LocaleValues;

// One run of Generate: the open list and the shop settings as they stand become the static shop in the list's
// "Upload Files" folder (and the order script in "cgi-bin" or there).
//
// The run asks nothing; it reports through the messages: a missing insert file and the reseller password reset as
// plain messages (the run goes on), an I/O or table error as an error message (the run ends there, the files
// written so far stay), and after a complete run the plain message "Finished Generating files in: " followed by
// the upload folder's native path with its trailing '/'.
//
// It changes two settings: Shop/RDir (reset to "tradeacc" when the reseller folder cannot take its name) and
// Shop/Click (set to the mail address when empty). They are stored only when the caller saves the settings.
class GenerationRun {
public:
    GenerationRun(PriceListStore& data, ShopSettings& settings, const LocaleValues& locale, UserMessages& messages);

    // Runs every step; true after a complete run, false when an error ended it.
    bool run();
    // Called with the path of each file as the run starts writing it (on the thread that runs the run).
    void setFileStarted(std::function<void(const QString& path)> started) { m_fileStarted = std::move(started); }
    // The error that ended the last run, or empty.
    const QString& errorString() const { return m_error; }

    static inline const QString FinishedText = QStringLiteral("Finished Generating files in: ");
    static inline const QString ResetText = QStringLiteral("Reseller Password Invalid - Pasword Has Been Reset to: ");
    static inline const QString DefaultResellerDir = QStringLiteral("tradeacc");

    // A name the reseller folder may take: one plain folder name that Windows-1252 can write, without path
    // separators or characters a Windows folder name may not hold, not starting with "." and not "..".
    static bool isSafeFolderName(const QString& name);
    // Renames the upload folder's reseller folder to ctx.rDir(), or resets the name to "tradeacc" (the setting
    // too) with the message when that is not possible.
    static void prepareResellerFolder(GenerationContext& ctx);

private:
    bool writeFiles(GenerationContext& ctx);
    bool writePricePages(GenerationContext& ctx, bool reseller, PriceReading& reading);

    PriceListStore& m_data;
    ShopSettings& m_settings;
    const LocaleValues& m_locale;
    UserMessages& m_messages;
    std::function<void(const QString&)> m_fileStarted;
    RecordedMessages m_recorded; // the reseller pages' messages, shown after the retail pages'
    QString m_error;
};

} // namespace zt
