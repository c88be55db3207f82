#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zt {

class PriceListStore;
class ShopSettings;
class UserMessages;
struct LocaleValues;

// What a run settled. The run leaves its settings as they are; the values it settles come back here, and the
// caller decides what to keep of them (the shop window shows them in its settings, which are stored when saved).
struct GenerationResult {
    bool complete = false; // every file was written
    QString error;         // the error that ended the run, or empty
    QString uploadDir;     // the upload folder, native path ending with '/'
    QString frontPage;     // the front page's native path
    // Shop/RDir when the reseller folder could not take its name and the name was reset to "tradeacc".
    std::optional<QString> resellerFolderReset;
    // Shop/Click when it was empty and the front page filled it in with the mail address (Shop/EMail).
    std::optional<QString> clickText;
    // The files the run wrote, those it left alone since they held the same bytes already, and those of earlier runs
    // that it removed since it no longer writes them.
    int filesWritten = 0;
    int filesLeftAlone = 0;
    int filesRemoved = 0;
    // The pictures the pages name that were not copied into the shop, one line each ("n3.html: the picture ...").
    QStringList pictureWarnings;
};

// One run of Generate: the open list and the shop settings as they stand become the static shop in the list's
// "Upload Files" folder (and the order script in "cgi-bin" or there). ShopPaths names every file it writes.
//
// The run asks nothing; it reports through the messages: a missing insert file and the reseller password reset as
// plain messages (the run goes on), an I/O or table error as an error message (the run ends there, the files
// written so far stay), and after a complete run the plain message "Finished Generating files in: " followed by
// the upload folder's native path with its trailing '/'. Before that, one plain message lists the pictures that could
// not be copied (PicturesText, then a line for each).
//
// The pictures the pages name are copied from the list's "image files" folder beside the pages. A file that already
// holds the bytes the run would write is left alone; the files that an earlier run wrote and this one no longer
// writes are removed after a complete run, and only those (GenerationManifest keeps the list of them).
//
// It reads the list through tables of its own, so the cursors of the list's open tables stay where they are, and
// it changes neither the list nor the settings: what it settles is in its result.
class GenerationRun {
public:
    GenerationRun(PriceListStore& data, const ShopSettings& settings, const LocaleValues& locale,
                  UserMessages& messages);

    // Runs every step.
    GenerationResult run();
    // Called with the path of each file as the run starts writing it (on the thread that runs the run or on one of
    // its own).
    void setFileStarted(std::function<void(const QString& path)> started) { m_fileStarted = std::move(started); }

    static inline const QString FinishedText = QStringLiteral("Finished Generating files in: ");
    static inline const QString ResetText = QStringLiteral("Reseller Password Invalid - Pasword Has Been Reset to: ");
    static inline const QString DefaultResellerDir = QStringLiteral("tradeacc");
    // The first line of the message that lists the pictures not copied, before the finished message.
    static inline const QString PicturesText = QStringLiteral("Pictures not copied into the shop:");
    static constexpr int kPictureWarningsShown = 20;
    // The counts of a run as a line: "Files written: 3, left alone: 120, removed: 1".
    static QString countsText(const GenerationResult& result);

    // A name the reseller folder may take: one plain folder name that Windows-1252 can write, without path
    // separators or characters a Windows folder name may not hold, not starting with "." and not "..".
    static bool isSafeFolderName(const QString& name);

private:
    PriceListStore& m_data;
    const ShopSettings& m_settings;
    const LocaleValues& m_locale;
    UserMessages& m_messages;
    std::function<void(const QString&)> m_fileStarted;
};

} // namespace zt
