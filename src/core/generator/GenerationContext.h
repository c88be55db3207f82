#pragma once

#include "core/generator/LocaleValues.h"
#include "core/generator/OutputFile.h"
#include "core/generator/PageBytes.h"
#include "core/generator/ProductRows.h"
#include "core/base/ShopSide.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

namespace zt {

class PriceListStore;
class FileWriteQueue;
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
    GenerationContext(PriceListStore& data, ShopSettings& settings, const LocaleValues& locale, UserMessages& messages);
    ~GenerationContext();
    GenerationContext(const GenerationContext&) = delete;
    GenerationContext& operator=(const GenerationContext&) = delete;

    PriceListStore& data() { return m_data; }
    ShopSettings& settings() { return m_settings; }
    const ShopSettings& settings() const { return m_settings; }
    const LocaleValues& locale() const { return m_locale; }
    UserMessages& messages() { return m_messages; }

    // ---- values fixed at the start of a run (GenerationRun sets them; tests may too)
    // The page file extension with its dot: ".html".
    const QString& ext() const { return m_ext; }
    // The front page's file stem: "index", "default" or "shop".
    const QString& shopFile() const { return m_shopFile; }
    // The reseller folder's name, which is also the reseller password.
    const QString& rDir() const { return m_rDir; }
    // Reads {ext}, {ShopFile} and {RDir} from the settings (an empty extension falls back to "html").
    void fixRunValues();
    void setRDir(const QString& name);
    // Forgets the folders and file names looked up so far: after folders of the run were renamed.
    void forgetFolders();

    // ---- folders, as native paths ending with '/', resolved without regard to letter case
    QString uploadDir() const;   // the list's "Upload Files"
    QString resellerDir() const; // uploadDir() + rDir()
    QString cgiDir() const;      // the list's "cgi-bin"
    QString insertDir() const;   // the list's "html inserts"
    // The folder of a side's pages: uploadDir() for retail, resellerDir() for reseller.
    QString sideDir(ShopSide side) const;
    // A page's file name: stem + ext() ("nnav" gives "nnav.html").
    QString pageName(QStringView stem) const { return stem.toString() + m_ext; }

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
    // Hands files to the same writing thread as other (which writes in the background): contexts that write pages
    // side by side.
    void writeInBackgroundWith(const GenerationContext& other);
    bool finishWrites();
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
    // The same two texts appended as Windows-1252 bytes; false when the currency symbol or a separator has no
    // Windows-1252 code.
    bool appendDisplayPrice(pagebytes::Bytes& out, double value) const;
    void appendScriptPrice(pagebytes::Bytes& out, double value) const;

    // ---- errors
    // Keeps the first error of the run and returns false: `return ctx.fail(table.errorString());`.
    bool fail(const QString& message);
    bool failed() const { return !m_error.isEmpty(); }
    const QString& errorString() const { return m_error; }

private:
    QString storedListFolder(const QString& relative) const;

    // Folders and file names looked up during the run, so that a run of thousands of pages does not search its
    // folders once per page: native folders by stored relative path, and per native folder the names of its
    // files by their lower-case form (a file the run creates is added).
    mutable QHash<QString, QString> m_folders;
    QHash<QString, QHash<QString, QStringList>> m_folderFiles;

    PriceListStore& m_data;
    ShopSettings& m_settings;
    const LocaleValues& m_locale;
    UserMessages& m_messages;
    QString m_ext = QStringLiteral(".html");
    QString m_shopFile = QStringLiteral("index");
    QString m_rDir = QStringLiteral("tradeacc");
    std::shared_ptr<FileWriteQueue> m_queue; // before m_out: a file still open is handed over as m_out goes
    OutputFile m_out;
    std::function<void(const QString&)> m_fileStarted;
    std::unique_ptr<Table> m_specials;
    std::unique_ptr<ProductRows> m_productRows;
    // The currency symbol (with its blank), the decimal and the group separator as page bytes.
    mutable bool m_moneyBytesReady = false;
    mutable bool m_moneyBytesOk = false;
    mutable QByteArray m_moneySymbol, m_moneyPoint, m_moneyGroup;
    QString m_error;
};

} // namespace zt
