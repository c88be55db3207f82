#pragma once

#include "core/base/ShopSide.h"
#include "core/generator/publish/FileWriteQueue.h"
#include "core/generator/publish/OutputFile.h"
#include "core/generator/publish/ShopPaths.h"
#include "core/generator/read/ProductRows.h"
#include "core/generator/render/LocaleValues.h"
#include "core/generator/render/PageBytes.h"
#include "core/pricelist/ListSchema.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zt {

class PriceListStore;
class FileWriteQueue;
class ShopPictures;
class ShopSettings;
class Table;
class UserMessages;

// Everything a page writer needs during one generation run: the open list, the shop settings, the locale values,
// the messages, the values fixed at the start of the run, the run's folders and the one current output file.
//
// Writers write to the current output file through write() and line(); a writer that meets an error returns false
// at once (the error is kept here, see fail() and errorString()) and the run ends and reports it.
class GenerationContext {
public:
    GenerationContext(PriceListStore& data, const ShopSettings& settings, const LocaleValues& locale,
                      UserMessages& messages);
    ~GenerationContext();
    GenerationContext(const GenerationContext&) = delete;
    GenerationContext& operator=(const GenerationContext&) = delete;

    PriceListStore& data() { return m_data; }
    const ShopSettings& settings() const { return m_settings; }
    const LocaleValues& locale() const { return m_locale; }
    UserMessages& messages() { return m_messages; }

    // ---- values fixed at the start of a run (GenerationRun sets them; tests may too)
    // Where the run's files go; its names are fixed by fixRunValues().
    const ShopPaths& paths() const { return m_paths; }
    // The page file extension with its dot: ".html".
    const QString& ext() const { return m_paths.ext(); }
    // The front page's file stem: "index", "default" or "shop".
    const QString& shopFile() const { return m_paths.shopFile(); }
    // The reseller folder's name, which is also the reseller password.
    const QString& rDir() const { return m_paths.rDir(); }
    // Reads {ext}, {ShopFile} and {RDir} from the settings (an empty extension falls back to "html").
    void fixRunValues();
    void setRDir(const QString& name);
    // The stamp of the prices this run writes (the list's tables as they are): a bag the browser kept from a shop
    // whose tables have changed since is not used.
    const QString& runStamp() const { return m_runStamp; }
    // Forgets the folders and file names looked up so far: after folders of the run were renamed.
    void forgetFolders();

    // ---- folders, as native paths ending with '/', resolved without regard to letter case
    QString uploadDir() const { return m_paths.uploadDir(); }
    QString resellerDir() const { return m_paths.resellerDir(); }
    QString cgiDir() const { return m_paths.cgiDir(); }
    QString insertDir() const { return m_paths.insertDir(); }
    QString sideDir(ShopSide side) const { return m_paths.sideDir(side); }
    // A page's file name: stem + ext() ("nnav" gives "nnav.html").
    QString pageName(QStringView stem) const { return m_paths.pageName(stem); }

    // ---- values the run settles, which the caller may store in its settings
    // Shop/RDir when the run reset the reseller folder's name.
    const std::optional<QString>& resellerFolderReset() const { return m_resellerFolderReset; }
    void resetResellerFolder(const QString& name);
    // Shop/Click when the front page filled it in with the mail address; text(u"Shop/Click") of the settings
    // otherwise.
    const std::optional<QString>& clickText() const { return m_clickText; }
    void setClickText(const QString& text) { m_clickText = text; }

    // ---- the current output file
    // Opens fileName (with its extension) in the side's folder, CR LF line ends.
    bool openPage(ShopSide side, const QString& fileName);
    // Opens fileName in a folder (native, ending with '/') with LF line ends: the server scripts.
    bool openScript(const QString& folder, const QString& fileName);
    // Opens any file of the run with the given line ends.
    bool openFile(const QString& path, OutputFile::LineEnd lineEnd);
    // Called with the path of each file the run opens, before it is written.
    void setFileStarted(std::function<void(const QString& path)> started) { m_fileStarted = std::move(started); }
    // Closes the current file; false (error kept) when closing or an earlier write failed.
    bool closeFile();
    OutputFile& out() { return m_out; }
    // From now on files are written by a thread of their own as each is closed (GenerationRun does this);
    // finishWrites() waits for them: false (error kept) when one of them could not be written.
    void writeInBackground();
    // Hands files to the same writing thread as other (which writes in the background), and its pictures to the same
    // set: contexts that write pages side by side.
    void writeInBackgroundWith(const GenerationContext& other);
    bool finishWrites();
    // The files written and left alone so far (see FileWriteQueue::Tally); complete after finishWrites().
    FileWriteQueue::Tally writeTally() const;
    // The folder of the spare copies the queue writes by (native, ending with '/').
    QString spareDir() const;
    // A file of the user's own stands where the run would write one (a ".htaccess" they wrote): the run leaves it as it
    // is, and it is not the run's, so the removal of files that earlier runs wrote passes it over.
    void leaveUsersFile(const QString& path) { m_usersFiles << path; }
    const QStringList& usersFiles() const { return m_usersFiles; }

    // ---- pictures
    // The current page refers to the picture `name` (blank for none), which `what` names for a warning (a setting
    // key, "product A1"): it is copied from the list's "image files" beside the page, or into the upload folder
    // when the page names it one folder up ("../", a reseller page using the retail pictures).
    void usePicture(const QString& name, const QString& what, bool folderAbove = false);
    // The same for a setting of the side, named by its key ("Frame/{S}BGImage" becomes "Frame/RBGImage").
    void usePictureSetting(QStringView key, ShopSide side = ShopSide::Retail, bool folderAbove = false);
    // Hands every picture the pages referred to to the writing queue; the warnings of what could not be copied.
    QStringList copyPictures();
    bool write(QStringView text) { return m_out.write(text) || fail(m_out.errorString()); }
    bool line(QStringView text = {}) { return m_out.line(text) || fail(m_out.errorString()); }

    // Copies the lines of an insert file of the list's "html inserts" folder into the current file, each followed
    // by the line end. Nothing for an empty name. A missing file, or a name that would leave the folder (".." or an
    // absolute path), is reported as "Error - File <path> Does Not Exist" and skipped: the result is true. False
    // only when reading the insert or writing fails.
    bool copyInsertFile(const QString& name);

    // The specials query of the run (products with NSPEC or RSPEC set), opened afresh by the run; nullptr before.
    Table* specials() { return m_specials.get(); }
    bool reopenSpecials();
    // A table of the list opened afresh, read-only, for the run alone; nullptr and the error
    // when it does not open.
    std::unique_ptr<Table> openReadOnly(ListTable table, QString* error) const;
    // The run's own read-only copy of an open table of the list, in the order the list keeps
    // it, opened afresh at each call (the copy of the call before goes); nullptr (error kept) when the list's table
    // is not open or the copy does not open. The cursors of the list's tables stay where the windows have them.
    Table* listTable(ListTable table);
    void closeSpecials();

    // The product rows kept for the price pages of this run; nullptr unless keepProductRows() was called (the run
    // does, since the product table does not change while it writes).
    ProductRows* productRows() { return m_productRows.get(); }
    void keepProductRows();

    // ---- number texts shared by every writer
    // The first decimal separator of the locale turned into ".".
    QString pointDecimal(const QString& text) const;
    // A price in the regional currency format: symbol and its position, thousands and decimal separators, the
    // currency's decimals; rounded to 8 significant digits first.
    QString displayPrice(double value) const;
    // A price for scripts: fixed point, exactly two decimals, a point whatever the locale, no thousands separator;
    // rounded to 8 significant digits first. Twelve and a half gives "12.50".
    QString scriptPrice(double value) const;
    // The same two texts appended as Windows-1252 bytes; a character Windows-1252 lacks (a currency symbol, a
    // separator) as a numeric character reference. Always true.
    bool appendDisplayPrice(pagebytes::Bytes& out, double value) const;
    void appendScriptPrice(pagebytes::Bytes& out, double value) const;

    // ---- errors
    // Keeps the first error of the run and returns false: `return ctx.fail(table.errorString());`.
    bool fail(const QString& message);
    bool failed() const { return !m_error.isEmpty(); }
    const QString& errorString() const { return m_error; }

private:
    // File names looked up during the run, so that a run of thousands of pages does not search its folders once
    // per page: per native folder the names of its files by their lower-case form (a file the run creates is
    // added).
    QHash<QString, QHash<QString, QStringList>> m_folderFiles;

    PriceListStore& m_data;
    const ShopSettings& m_settings;
    const LocaleValues& m_locale;
    UserMessages& m_messages;
    ShopPaths m_paths;
    std::optional<QString> m_resellerFolderReset;
    std::optional<QString> m_clickText;
    QString m_runStamp;
    std::shared_ptr<FileWriteQueue> m_queue; // before m_out: a file still open is handed over as m_out goes
    QStringList m_usersFiles;
    std::shared_ptr<ShopPictures> m_pictures; // shared with the contexts that write beside this one
    OutputFile m_out;
    std::function<void(const QString&)> m_fileStarted;
    std::unique_ptr<Table> m_specials;
    std::map<ListTable, std::unique_ptr<Table>> m_listTables;
    std::unique_ptr<ProductRows> m_productRows;
    // The currency symbol (with its blank), the decimal and the group separator as page bytes.
    mutable bool m_moneyBytesReady = false;
    mutable bool m_moneyBytesOk = false;
    mutable QByteArray m_moneySymbol, m_moneyPoint, m_moneyGroup;
    QString m_error;
};

} // namespace zt
