/*
 * Builds the installed Db-d and Help Files content of a program folder from CSV, INI and help
 * sources, first into a staging folder inside the program folder. run() drives the steps in a
 * fixed order and stops at the first one that returns false. The source folder is checked for
 * unknown files, each template table is created and filled from its CSV file, the information file
 * is checked and re-encoded, help files are checked and copied, and install() moves the result
 * into place. Every failure goes through fail(), which keeps the message for errorString() and
 * returns false, so each step can return its result directly.
 */
#include "AssetBuilder.h"

#include "core/base/CodePage.h"
#include "core/base/Csv.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>

#include <filesystem>
#include <memory>
#include <system_error>

namespace zt::assets {
namespace {

const QString kDbDir = QStringLiteral("Db-d");
const QString kHelpDir = QStringLiteral("Help Files");
const QString kRegistry = QStringLiteral("Sequences.Dbf");
const QString kInfoFile = QStringLiteral("Default.If");
const QString kHelpStart = QStringLiteral("hlp0400.html");
// run() clears and recreates this folder, and install() moves the old help folder into it so that
// it is deleted with the rest.
const QString kStaging = QStringLiteral(".zt-make-assets");

// Names starting with README in any letter case are notes beside the sources: allowed in Db-d and
// never copied as help.
bool isReadme(const QString& name)
{
    return name.startsWith(QLatin1String("README"), Qt::CaseInsensitive);
}

// Reads a UTF-8 text file; a byte-order mark is dropped, invalid UTF-8 refused.
bool readUtf8(const QString& path, QString* text, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot read: %2").arg(path, file.errorString());
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = decoder.decode(file.readAll());
    if (decoder.hasError()) {
        *error = QStringLiteral("%1: the file is not UTF-8 text").arg(path);
        return false;
    }
    // U+FEFF at the start is the decoded byte-order mark; left in place, the first line would not
    // start with '[' or would carry it into a key name.
    if (text->startsWith(QChar(0xFEFF)))
        text->remove(0, 1);
    return true;
}

// Reads a comma-separated file of UTF-8 text (a byte-order mark is dropped, invalid UTF-8
// refused). Empty lines are skipped; line breaks inside quoted cells are given as "\n".
bool readCsv(const QString& path, Csv::Document* doc, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot read: %2").arg(path, file.errorString());
        return false;
    }
    Csv::ReadOptions options;
    options.delimiter = QLatin1Char(',');
    options.encoding = Csv::Encoding::Utf8;
    options.skipEmptyLines = true;
    QString message;
    if (!Csv::read(file.readAll(), options, doc, &message)) {
        *error = QStringLiteral("%1: %2").arg(path, message);
        return false;
    }
    // Breaks inside cells become a single "\n" in two steps, CR LF first and then lone CR, so
    // "a\r\nb" gives "a\nb" and not "a\n\nb".
    for (Csv::Record& record : doc->records) {
        for (QString& cell : record.cells) {
            cell.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            cell.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        }
    }
    return true;
}

// The value of a CSV cell as the field takes it. An empty cell is null, except in
// text fields. Memo text is stored with CR LF line breaks, as Windows programs keep it.
bool cellValue(const FieldDef& field, const QString& cell, QVariant* value, QString* error)
{
    // Text and memo cells keep their spaces, and an empty text cell stays an empty string; only
    // the other kinds are trimmed and turn an empty cell into null.
    const QString trimmed = cell.trimmed();
    bool ok = true;
    switch (field.kind) {
    case FieldKind::Text: *value = cell; return true;
    case FieldKind::Memo: {
        QString text = cell;
        // Normalising to LF first keeps an existing CR LF from becoming CR CR LF: "a\r\nb\nc"
        // becomes "a\nb\nc" and then "a\r\nb\r\nc".
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        *value = text;
        return true;
    }
    default: break;
    }
    if (trimmed.isEmpty()) {
        *value = QVariant();
        return true;
    }
    switch (field.kind) {
    case FieldKind::Number:
    case FieldKind::Money:
    // The C locale fixes the decimal point: "2.5" gives 2.5, while "2,5" fails and is reported as
    // not a number.
    case FieldKind::Bcd: *value = QLocale::c().toDouble(trimmed, &ok); break;
    case FieldKind::Integer: *value = QLocale::c().toLongLong(trimmed, &ok); break;
    case FieldKind::Logical:
        // Only the words true and false, in any letter case, are logical values; "1", "yes" or "T"
        // fall through to the error below.
        if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            *value = true;
        else if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            *value = false;
        else
            ok = false;
        break;
    // Kinds without a CSV form reach this only with a non-empty cell; an empty cell of such a
    // field was already taken as null above.
    default: *error = QStringLiteral("fields of this kind cannot be filled from a CSV file"); return false;
    }
    if (!ok) {
        const char* wanted = field.kind == FieldKind::Logical   ? "true or false"
                             : field.kind == FieldKind::Integer ? "a whole number"
                                                                : "a number (with a point for decimals)";
        *error = QStringLiteral("\"%1\" is not %2").arg(cell, QLatin1String(wanted));
    }
    return ok;
}

bool moveReplacing(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
    // std::filesystem::rename replaces an existing file at the target, which install() relies on
    // to overwrite installed table and information files.
    std::filesystem::rename(std::filesystem::path(from.toStdString()), std::filesystem::path(to.toStdString()), ec);
    if (ec) {
        *error = QStringLiteral("cannot move %1 to %2: %3").arg(from, to, QString::fromStdString(ec.message()));
        return false;
    }
    return true;
}

} // namespace

// Both paths are resolved against the current working directory now, so later steps do not depend
// on it.
AssetBuilder::AssetBuilder(const QString& assetsDir, const QString& programDir)
    : m_assets(QDir(assetsDir).absolutePath()), m_program(QDir(programDir).absolutePath())
{
}

bool AssetBuilder::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool AssetBuilder::run()
{
    const QString staging = QDir(m_program).filePath(kStaging);
    QDir stagingDir(staging);
    // A staging folder left by an interrupted run is removed first, so only files made by this run
    // can be installed.
    if (stagingDir.exists() && !stagingDir.removeRecursively())
        return fail(QStringLiteral("%1: cannot remove the staging folder left by an earlier run").arg(staging));
    if (!QDir().mkpath(stagingDir.filePath(kDbDir)) || !QDir().mkpath(stagingDir.filePath(kHelpDir)))
        return fail(QStringLiteral("%1: cannot create the staging folder").arg(staging));

    // The && chain stops at the first failing step; the stray-file check runs before anything is
    // written, and install() runs only when every file has been made.
    const bool ok = checkNoStrayFiles() && makeTables(stagingDir.filePath(kDbDir)) &&
                    makeInfoFile(stagingDir.filePath(kDbDir)) && copyHelpFiles(stagingDir.filePath(kHelpDir)) &&
                    install(staging);
    // Removed whatever the outcome; after a successful install it still holds the moved-aside old
    // help folder.
    QDir(staging).removeRecursively();
    return ok;
}

bool AssetBuilder::checkNoStrayFiles()
{
    // Each file of the sources must be used: a misspelt CSV name would otherwise be skipped.
    QSet<QString> known{kInfoFile};
    // The accepted names are the CSV stem of every table of both template sets plus Default.If;
    // the set lookup is exact in letter case, so a name differing only in case is reported.
    for (int set : {ListSchema::SampleTemplateSet, ListSchema::EmptyTemplateSet}) {
        for (ListTable column : ListSchema::tableCopyOrder())
            known.insert(ListSchema::stem(ListSchema::NameSet(set), column) + QStringLiteral(".csv"));
    }
    const QDir db(QDir(m_assets).filePath(kDbDir));
    if (!db.exists())
        return fail(QStringLiteral("%1: the folder does not exist").arg(db.path()));
    // Hidden files are listed too, so a stray dot file also stops the build.
    for (const QString& name : db.entryList(QDir::Files | QDir::Hidden)) {
        if (!known.contains(name) && !isReadme(name))
            return fail(QStringLiteral("%1: no template table or installed file has this name").arg(db.filePath(name)));
    }
    return true;
}

bool AssetBuilder::makeTables(const QString& dbDir)
{
    // Both sets are built table by table in the schema's copy order; a table file that both sets
    // name alike is made once, by the first set that reaches it.
    for (int set : {ListSchema::SampleTemplateSet, ListSchema::EmptyTemplateSet}) {
        for (ListTable column : ListSchema::tableCopyOrder()) {
            if (!makeTable(dbDir, set, column))
                return false;
        }
    }
    QString error;
    // The registry is created with no records, after all template tables.
    if (!Table::create(QDir(dbDir).filePath(kRegistry), ListSchema::registryFields(), &error))
        return fail(error);
    return true;
}

bool AssetBuilder::makeTable(const QString& dbDir, int set, ListTable column)
{
    const auto nameSet = ListSchema::NameSet(set);
    const QString target = QDir(dbDir).filePath(ListSchema::fileName(nameSet, column));
    if (QFileInfo::exists(target))
        return true; // a table both sets share, made already
    const QString source =
        QDir(m_assets).filePath(kDbDir + QLatin1Char('/') + ListSchema::stem(nameSet, column) + QStringLiteral(".csv"));

    QString error;
    Csv::Document doc;
    if (!readCsv(source, &doc, &error))
        return fail(error);
    const std::vector<Csv::Record>& records = doc.records;
    if (records.empty())
        return fail(QStringLiteral("%1: the header row of field names is missing").arg(source));

    // The header names every field of the table once, in any order and letter case.
    const FieldList fields = ListSchema::fields(column);
    // The first record is the header; each later record carries its own source line, so messages
    // point to the right line even after skipped empty lines.
    const QStringList& header = records.front().cells;
    QList<int> fieldOfCell;
    QSet<int> named;
    // fieldOfCell maps each CSV column to a field index: with fields CODE (0) and PRICE (1) and
    // the header "price,Code" it becomes {1, 0}; named catches a field given twice.
    for (const QString& name : header) {
        int found = -1;
        for (int f = 0; f < fields.size(); ++f) {
            if (fields[f].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                found = f;
        }
        if (found < 0)
            return fail(QStringLiteral("%1 line 1: the table has no field \"%2\"").arg(source, name));
        if (named.contains(found))
            return fail(QStringLiteral("%1 line 1: the field %2 is named twice").arg(source, fields[found].name));
        named.insert(found);
        fieldOfCell.append(found);
    }
    // Every field must have a column, so a field added to the schema needs its column in the
    // source as well.
    for (int f = 0; f < fields.size(); ++f) {
        if (!named.contains(f))
            return fail(QStringLiteral("%1 line 1: the field %2 is missing").arg(source, fields[f].name));
    }

    if (!Table::create(target, fields, &error))
        return fail(error);
    // Opened exclusively for filling; the unique_ptr releases it on every return, including the
    // failure returns inside the loop.
    std::unique_ptr<Table> table = Table::open(target, &error, Table::Access::Exclusive);
    if (!table)
        return fail(error);
    for (size_t r = 1; r < records.size(); ++r) {
        const Csv::Record& record = records[r];
        const auto where = [&](const QString& field) {
            return QStringLiteral("%1 line %2, field %3").arg(source).arg(record.line).arg(field);
        };
        // A row with more or fewer cells than the header is refused rather than padded or cut.
        if (record.cells.size() != header.size())
            return fail(QStringLiteral("%1 line %2: %3 values, the header names %4 fields")
                            .arg(source)
                            .arg(record.line)
                            .arg(record.cells.size())
                            .arg(header.size()));
        // Each row is appended, filled cell by cell through the column map, and posted; a failure
        // names the source line and, where known, the field.
        if (!table->append())
            return fail(QStringLiteral("%1: %2").arg(where(QString()), table->errorString()));
        for (int c = 0; c < record.cells.size(); ++c) {
            const FieldDef& field = fields[fieldOfCell[c]];
            QVariant value;
            if (!cellValue(field, record.cells[c], &value, &error))
                return fail(QStringLiteral("%1: %2").arg(where(field.name), error));
            if (!table->setValue(fieldOfCell[c], value))
                return fail(QStringLiteral("%1: %2").arg(where(field.name), table->errorString()));
        }
        if (!table->post())
            return fail(QStringLiteral("%1 line %2: %3").arg(source).arg(record.line).arg(table->errorString()));
    }
    return true;
}

bool AssetBuilder::makeInfoFile(const QString& dbDir)
{
    const QString source = QDir(m_assets).filePath(kDbDir + QLatin1Char('/') + kInfoFile);
    QString text;
    QString error;
    if (!readUtf8(source, &text, &error))
        return fail(error);
    // Splitting on LF leaves a CR at the end of each line of a CR LF file, chopped below; the
    // empty element after a final newline is dropped so no extra blank line is written.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    // A plain INI file: sections in brackets, Key=Value lines, comments after ";".
    // Values are written into the pages and scripts of the shop as they are, many inside
    // script strings, so they may not hold quote marks.
    QSet<QString> sections;
    QSet<QString> keys;
    QString section;
    const CodePage& cp1252 = CodePage::windows1252();
    QByteArray out;
    // Every line, comments and blank lines included, is written back in Windows-1252 with CR LF,
    // so the output keeps the source's layout.
    for (int i = 0; i < lines.size(); ++i) {
        QString& line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const auto bad = [&](const QString& what) {
            return fail(QStringLiteral("%1 line %2: %3").arg(source).arg(i + 1).arg(what));
        };
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            if (!trimmed.endsWith(QLatin1Char(']')))
                return bad(QStringLiteral("a section header must end with \"]\""));
            // Section names are compared in lower case, so [Shop] after [shop] counts as a second
            // occurrence.
            section = trimmed.mid(1, trimmed.size() - 2).toLower();
            if (sections.contains(section))
                return bad(QStringLiteral("the section %1 occurs twice").arg(trimmed));
            sections.insert(section);
        } else if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';'))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // eq is -1 when there is no '=' and 0 when the key is empty; both are refused.
            if (eq <= 0)
                return bad(QStringLiteral("expected Key=Value, a [Section] or a ; comment"));
            if (section.isEmpty())
                return bad(QStringLiteral("a key before the first section"));
            // Keys are recorded as section/key in lower case, so the same key may occur once in
            // each section.
            const QString key = section + QLatin1Char('/') + line.left(eq).trimmed().toLower();
            if (keys.contains(key))
                return bad(QStringLiteral("the key %1 occurs twice in its section").arg(line.left(eq).trimmed()));
            keys.insert(key);
            const QString value = line.mid(eq + 1);
            // Only the value is checked; a quote mark in a key or in a comment line passes.
            if (value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\'')))
                return bad(QStringLiteral("a quote mark in a value would end a script string in the shop"));
        }
        QChar badChar;
        // A character Windows-1252 cannot hold stops the build, with the message checkText gives
        // for the line.
        if (!cp1252.encode(line, out, &badChar))
            return bad(cp1252.checkText(line));
        out.append("\r\n");
    }

    QFile file(QDir(dbDir).filePath(kInfoFile));
    // A short write or a failed flush counts as failure, so a partial information file never
    // reaches install().
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.flush())
        return fail(QStringLiteral("%1: cannot write: %2").arg(file.fileName(), file.errorString()));
    return true;
}

bool AssetBuilder::copyHelpFiles(const QString& helpDir)
{
    const QDir source(QDir(m_assets).filePath(kHelpDir));
    // The start page is required before any file is copied.
    if (!source.exists(kHelpStart))
        return fail(QStringLiteral("%1: the help start page is missing").arg(source.filePath(kHelpStart)));
    // Only plain files at the top level of Help Files are listed, so subfolders are not copied;
    // files other than .rtf are copied without checks.
    for (const QString& name : source.entryList(QDir::Files)) {
        if (isReadme(name))
            continue;
        const QString from = source.filePath(name);
        if (name.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive)) {
            // Rich text is 7-bit: other characters are written as \'hh escapes.
            QFile file(from);
            if (!file.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("%1: cannot read: %2").arg(from, file.errorString()));
            const QByteArray bytes = file.readAll();
            if (!bytes.startsWith("{\\rtf1"))
                return fail(QStringLiteral("%1: a help topic must start with {\\rtf1").arg(from));
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                if (static_cast<unsigned char>(bytes[i]) >= 0x80)
                    return fail(QStringLiteral("%1 line %2: a character outside ASCII; write it as \\'hh")
                                    .arg(from)
                                    .arg(bytes.left(i).count('\n') + 1));
            }
        }
        // The staging help folder is created fresh by run(), so no existing file stands in the
        // copy's way.
        if (!QFile::copy(from, QDir(helpDir).filePath(name)))
            return fail(QStringLiteral("cannot copy %1 to %2").arg(from, helpDir));
    }
    return true;
}

bool AssetBuilder::install(const QString& staging)
{
    const QDir program(m_program);
    const QDir stagedDb(QDir(staging).filePath(kDbDir));
    const QDir db(program.filePath(kDbDir));
    if (!QDir().mkpath(db.path()))
        return fail(QStringLiteral("%1: cannot create the folder").arg(db.path()));

    // Db-d holds the user's registry besides the installed files: the files are replaced
    // one by one, and an existing registry is kept.
    const QStringList staged = stagedDb.entryList(QDir::Files);
    // The set tells the loop below which files of an installed table have no counterpart among the
    // new files.
    const QSet<QString> stagedSet(staged.begin(), staged.end());
    QString error;
    for (const QString& name : staged) {
        const QString target = db.filePath(name);
        const bool isTableFile = name != kInfoFile;
        if (isTableFile) {
            // The registry is recognised by base name in any letter case; when any file of it
            // already exists, the new empty registry is not installed.
            const QStringList existing = Table::tableFiles(target);
            if (QFileInfo(name).completeBaseName().compare(QFileInfo(kRegistry).completeBaseName(),
                                                           Qt::CaseInsensitive) == 0 &&
                !existing.isEmpty())
                continue;
            // Companion files the new table does not have (a memo file of an older layout).
            for (const QString& old : existing) {
                // Files the new table also has are left for moveReplacing to overwrite.
                if (!stagedSet.contains(QFileInfo(old).fileName()) && !QFile::remove(old))
                    return fail(QStringLiteral("%1: cannot remove the old file").arg(old));
            }
        }
        if (!moveReplacing(stagedDb.filePath(name), target, &error))
            return fail(error);
    }

    // Help Files holds installed files only: the folder is swapped as a whole.
    const QString help = program.filePath(kHelpDir);
    const QString oldHelp = QDir(staging).filePath(kHelpDir + QStringLiteral(".old"));
    // The old help folder is moved into staging, so it is deleted with staging when run() ends.
    if (QFileInfo::exists(help) && !QDir().rename(help, oldHelp))
        return fail(QStringLiteral("%1: cannot move the old help folder aside").arg(help));
    if (!QDir().rename(QDir(staging).filePath(kHelpDir), help)) {
        // On failure the old folder is moved back, so the program keeps its previous help.
        QDir().rename(oldHelp, help);
        return fail(QStringLiteral("%1: cannot move the new help folder into place").arg(help));
    }

    // The price-list folders are only created, never emptied; mkpath also succeeds when they
    // already exist.
    for (const QString& folder : {QStringLiteral("Price Lists"), QStringLiteral("Backup Files/Price Lists")}) {
        if (!QDir().mkpath(program.filePath(folder)))
            return fail(QStringLiteral("%1: cannot create the folder").arg(program.filePath(folder)));
    }
    return true;
}

} // namespace zt::assets
