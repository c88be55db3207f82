// zantrove-cli's answers to wrong command lines: the one error line (or the usage text) on stderr and the exit
// status, for every command, as they were before the options were read with QCommandLineParser.
#include "support/TestUtil.h"

#include <gtest/gtest.h>

namespace {

// The whole usage text, compared byte for byte with stderr. The cases expect it with status 0 for
// --help and with status 1 when no command word follows. "--program-dir --help" takes --help as
// the folder and so lands in the second case, while "--help --program-dir" still answers 0 because
// --help is read first.
const char* const kUsage =
    "usage: zantrove-cli [--program-dir DIR] COMMAND ...\n"
    "commands:\n"
    "  dump FILE            print a dBASE or Paradox table as CSV\n"
    "  dump --fields FILE   print the table's fields: name, type, width, decimals\n"
    "  lists                the registered price lists as CSV\n"
    "  new NAME [--empty] [--calc-method 1|2|3] [--regional-tax]\n"
    "                       create a price list; prints its folder\n"
    "  prices LIST [--option-method 1|2]\n"
    "                       the derived prices of every product of a list as CSV\n"
    "  backup LIST          back up a list into a dated archive in \"Backup Files\"\n"
    "  restore LIST [BACKUP]\n"
    "                       list the list's backups, or put BACKUP back (after backing up the list)\n"
    "  generate LIST [--info FILE] [--locale NAME] [--option-method 1|2]\n"
    "                       generate the list's shop into its \"Upload Files\"\n"
    "  export-products LIST FILE [--category NAME] [--delimiter comma|semicolon]\n"
    "                [--encoding utf-8|windows-1252]\n"
    "                       the list's products as a spreadsheet file (CSV)\n"
    "  import-products LIST FILE [--dry-run] [--delimiter comma|semicolon]\n"
    "                [--encoding utf-8|windows-1252]\n"
    "                       add and update products from such a file; all rows or none\n"
    "  publish LIST [--dry-run] [--to URL] [--scripts-to URL] [--identity KEYFILE]\n"
    "                [--accept-new-host-key] [--ca-file FILE]\n"
    "                       send the generated shop to the web host: only what changed\n"
    "LIST is a list's name or its folder, for example \"Price Lists\\List 1\\\".\n";

// A macro rather than a const char* so that adjacent string literals in kCases can be joined with
// it at compile time, as in "zantrove-cli: " PUBLISH_USAGE "\n". Unlike the publish entry in
// kUsage, it is a single line.
#define PUBLISH_USAGE                                                                                                  \
    "usage: publish LIST [--dry-run] [--to URL] [--scripts-to URL] [--identity KEYFILE] [--accept-new-host-key] "      \
    "[--ca-file FILE]"

// One command line with the exit status and the exact stderr and stdout it must produce.
struct Case {
    // When true, the loop puts --program-dir and the temporary Shop path ahead of args, so
    // commands that work on price lists have a program folder to look in.
    bool inProgramFolder; // run as "--program-dir FOLDER args..."
    // The test replaces each {DIR} in a copy of the word, so the table itself stays unchanged. An
    // empty literal is a real empty word, as in dump "" "".
    QStringList args;     // "{DIR}" stands for the program folder
    // 1 for every fault; 0 only for the --help answers and for lists, which ignores the words
    // after it.
    int exitCode;
    // Matched whole after UTF-8 decoding, so the final newline counts too; an empty string means
    // nothing may be written to stderr.
    const char* err;
    // Empty in every case except lists, where only the CSV header row is expected.
    const char* out;
};

// A word is an option only if it starts with two dashes, so "-", "-x" and "" count as command
// words or list names, while "--" is an unknown option. "--name=value" is never accepted. Faults
// are reported in the order their words appear, so "--bogus --help" fails but "--help --bogus"
// answers with the usage. new and prices read every word, so "new A B --bogus" reports the option.
// generate stops reading at its second argument, so "generate A B --bogus" and "generate A B
// --option-method 3" both report its usage.
const Case kCases[] = {
    {false, {}, 1, kUsage, ""},
    {false, {"--help"}, 0, kUsage, ""},
    {false, {"--bogus"}, 1, "zantrove-cli: unknown option \"--bogus\"\n", ""},
    {false, {"--program-dir"}, 1, "zantrove-cli: --program-dir needs a folder\n", ""},
    {false, {"--program-dir", "{DIR}"}, 1, kUsage, ""},
    {false, {"no-such"}, 1, "zantrove-cli: unknown command \"no-such\"\n", ""},
    {false, {"-x"}, 1, "zantrove-cli: unknown command \"-x\"\n", ""},
    {false, {"-"}, 1, "zantrove-cli: unknown command \"-\"\n", ""},
    {false, {"--"}, 1, "zantrove-cli: unknown option \"--\"\n", ""},
    {false, {""}, 1, "zantrove-cli: unknown command \"\"\n", ""},
    {false, {"--program-dir=x", "lists"}, 1, "zantrove-cli: unknown option \"--program-dir=x\"\n", ""},
    {false, {"--help", "--bogus"}, 0, kUsage, ""},
    {false, {"--bogus", "--help"}, 1, "zantrove-cli: unknown option \"--bogus\"\n", ""},
    {false, {"--program-dir", "{DIR}", "--help"}, 0, kUsage, ""},
    {false, {"--program-dir", "--help"}, 1, kUsage, ""},
    {false, {"--help", "--program-dir"}, 0, kUsage, ""},
    {false, {"dump"}, 1, "zantrove-cli: usage: dump [--fields] FILE\n", ""},
    {false, {"dump", "--bogus", "f"}, 1, "zantrove-cli: usage: dump [--fields] FILE\n", ""},
    {false, {"dump", "a", "b"}, 1, "zantrove-cli: usage: dump [--fields] FILE\n", ""},
    {false, {"dump", "--fields"}, 1, "zantrove-cli: usage: dump [--fields] FILE\n", ""},
    {false, {"dump", "--fields=1", "f"}, 1, "zantrove-cli: usage: dump [--fields] FILE\n", ""},
    {false, {"dump", "", ""}, 1, "zantrove-cli: usage: dump [--fields] FILE\n", ""},
    {false, {"dump", "x", ""}, 1, "zantrove-cli: usage: dump [--fields] FILE\n", ""},
    {true, {"new"}, 1, "zantrove-cli: usage: new NAME [--empty] [--calc-method 1|2|3] [--regional-tax]\n", ""},
    {true,
     {"new", "A", "B"},
     1,
     "zantrove-cli: usage: new NAME [--empty] [--calc-method 1|2|3] [--regional-tax]\n",
     ""},
    {true, {"new", "A", "--calc-method"}, 1, "zantrove-cli: --calc-method needs a value\n", ""},
    {true, {"new", "A", "--calc-method", "4"}, 1, "zantrove-cli: --calc-method must be 1, 2 or 3\n", ""},
    {true, {"new", "A", "--calc-method", "x"}, 1, "zantrove-cli: --calc-method must be 1, 2 or 3\n", ""},
    {true, {"new", "A", "--bogus"}, 1, "zantrove-cli: unknown option \"--bogus\"\n", ""},
    {true, {"new", "--bogus", "A", "--calc-method"}, 1, "zantrove-cli: unknown option \"--bogus\"\n", ""},
    {true, {"new", "A", "B", "--bogus"}, 1, "zantrove-cli: unknown option \"--bogus\"\n", ""},
    {true, {"new", "A", "--empty=1"}, 1, "zantrove-cli: unknown option \"--empty=1\"\n", ""},
    {true, {"new", "-", "--calc-method", "0"}, 1, "zantrove-cli: --calc-method must be 1, 2 or 3\n", ""},
    {true,
     {"new", "A", "-e"},
     1,
     "zantrove-cli: usage: new NAME [--empty] [--calc-method 1|2|3] [--regional-tax]\n",
     ""},
    {true, {"prices"}, 1, "zantrove-cli: usage: prices LIST [--option-method 1|2]\n", ""},
    {true, {"prices", "L", "--option-method", "3"}, 1, "zantrove-cli: --option-method must be 1 or 2\n", ""},
    {true, {"prices", "L", "--option-method"}, 1, "zantrove-cli: --option-method needs a value\n", ""},
    {true, {"prices", "L", "--bogus"}, 1, "zantrove-cli: unknown option \"--bogus\"\n", ""},
    {true, {"prices", "A", "B"}, 1, "zantrove-cli: usage: prices LIST [--option-method 1|2]\n", ""},
    {true, {"prices", "L", "--option-method=2"}, 1, "zantrove-cli: unknown option \"--option-method=2\"\n", ""},
    {true, {"prices", "--", "L"}, 1, "zantrove-cli: unknown option \"--\"\n", ""},
    {true, {"prices", "No Such List"}, 1, "zantrove-cli: no price list is named \"No Such List\"\n", ""},
    {true, {"backup"}, 1, "zantrove-cli: usage: backup LIST\n", ""},
    {true, {"backup", "--dry-run", "L"}, 1, "zantrove-cli: unknown option \"--dry-run\"\n", ""},
    {true, {"backup", "A", "B"}, 1, "zantrove-cli: usage: backup LIST\n", ""},
    {true, {"restore"}, 1, "zantrove-cli: usage: restore LIST [BACKUP]\n", ""},
    {true, {"restore", "A", "B", "C"}, 1, "zantrove-cli: usage: restore LIST [BACKUP]\n", ""},
    {true, {"backup", "-x"}, 1, "zantrove-cli: no price list is named \"-x\"\n", ""},
    {true, {"lists", "extra", "--bogus"}, 0, "", "Name,PriceList Path,Calc Method\n"},
    {true,
     {"generate"},
     1,
     "zantrove-cli: usage: generate LIST [--info FILE] [--locale NAME] [--option-method 1|2]\n",
     ""},
    {true, {"generate", "L", "--option-method", "3"}, 1, "zantrove-cli: --option-method must be 1 or 2\n", ""},
    {true, {"generate", "L", "--option-method", "x"}, 1, "zantrove-cli: --option-method must be 1 or 2\n", ""},
    {true, {"generate", "L", "--locale"}, 1, "zantrove-cli: --locale needs a value\n", ""},
    {true, {"generate", "L", "--info"}, 1, "zantrove-cli: --info needs a value\n", ""},
    {true, {"generate", "L", "--bogus"}, 1, "zantrove-cli: unknown option \"--bogus\"\n", ""},
    {true,
     {"generate", "A", "B"},
     1,
     "zantrove-cli: usage: generate LIST [--info FILE] [--locale NAME] [--option-method 1|2]\n",
     ""},
    {true,
     {"generate", "A", "B", "--bogus"},
     1,
     "zantrove-cli: usage: generate LIST [--info FILE] [--locale NAME] [--option-method 1|2]\n",
     ""},
    {true, {"generate", "A", "--bogus", "B"}, 1, "zantrove-cli: unknown option \"--bogus\"\n", ""},
    {true, {"generate", "A", "--option-method", "3", "B"}, 1, "zantrove-cli: --option-method must be 1 or 2\n", ""},
    {true,
     {"generate", "A", "B", "--option-method", "3"},
     1,
     "zantrove-cli: usage: generate LIST [--info FILE] [--locale NAME] [--option-method 1|2]\n",
     ""},
    {true,
     {"generate", "A", "--option-method", "3", "--option-method", "1"},
     1,
     "zantrove-cli: --option-method must be 1 or 2\n",
     ""},
    {true, {"generate", "A", "--locale", "xx_nonsense"}, 1, "zantrove-cli: unknown locale \"xx_nonsense\"\n", ""},
    {true, {"publish"}, 1, "zantrove-cli: " PUBLISH_USAGE "\n", ""},
    {true, {"publish", "A", "B"}, 1, "zantrove-cli: " PUBLISH_USAGE "\n", ""},
    {true, {"publish", "L", "--to"}, 1, "zantrove-cli: --to needs a value\n", ""},
    {true, {"publish", "L", "--bogus"}, 1, "zantrove-cli: unknown option \"--bogus\"\n", ""},
    {true, {"generate", "--info=f", "A"}, 1, "zantrove-cli: unknown option \"--info=f\"\n", ""},
    {true,
     {"generate", "", ""},
     1,
     "zantrove-cli: usage: generate LIST [--info FILE] [--locale NAME] [--option-method 1|2]\n",
     ""},
    {true,
     {"generate", "A", ""},
     1,
     "zantrove-cli: usage: generate LIST [--info FILE] [--locale NAME] [--option-method 1|2]\n",
     ""},
    {true, {"generate", "--bogus", "--info"}, 1, "zantrove-cli: unknown option \"--bogus\"\n", ""},
    {true,
     {"generate", "A", "--option-method", "1", "--bogus", "--option-method", "5"},
     1,
     "zantrove-cli: unknown option \"--bogus\"\n",
     ""},
    {true,
     {"export-products"},
     1,
     "zantrove-cli: usage: export-products LIST FILE [--category NAME] [--delimiter comma|semicolon] [--encoding "
     "utf-8|windows-1252] [--option-method 1|2]\n",
     ""},
    {true,
     {"export-products", "L", "F", "--delimiter", "tab"},
     1,
     "zantrove-cli: --delimiter must be comma or semicolon\n",
     ""},
    {true,
     {"export-products", "L", "F", "--encoding", "latin1"},
     1,
     "zantrove-cli: --encoding must be utf-8 or windows-1252\n",
     ""},
    {true,
     {"export-products", "L", "F", "--option-method", "0"},
     1,
     "zantrove-cli: --option-method must be 1 or 2\n",
     ""},
    {true, {"export-products", "L", "F", "--dry-run"}, 1, "zantrove-cli: unknown option \"--dry-run\"\n", ""},
    {true,
     {"export-products", "L", "--delimiter", "tab"},
     1,
     "zantrove-cli: --delimiter must be comma or semicolon\n",
     ""},
    {true, {"export-products", "L", "F", "--category"}, 1, "zantrove-cli: --category needs a value\n", ""},
    {true,
     {"export-products", "L", "--encoding", "x", "--delimiter", "y"},
     1,
     "zantrove-cli: --delimiter must be comma or semicolon\n",
     ""},
    {true,
     {"import-products", "L"},
     1,
     "zantrove-cli: usage: import-products LIST FILE [--dry-run] [--delimiter comma|semicolon] [--encoding "
     "utf-8|windows-1252] [--option-method 1|2]\n",
     ""},
    {true,
     {"import-products", "L", "F", "--delimiter", "x"},
     1,
     "zantrove-cli: --delimiter must be comma or semicolon\n",
     ""},
    {true, {"import-products", "L", "F", "--bogus"}, 1, "zantrove-cli: unknown option \"--bogus\"\n", ""},
    {true, {"import-products", "L", "F", "--dry-run=yes"}, 1, "zantrove-cli: unknown option \"--dry-run=yes\"\n", ""},
    {true,
     {"import-products", "A", "B", "C"},
     1,
     "zantrove-cli: usage: import-products LIST FILE [--dry-run] [--delimiter comma|semicolon] [--encoding "
     "utf-8|windows-1252] [--option-method 1|2]\n",
     ""},
    {true,
     {"import-products", "L", "F", "--option-method", "9"},
     1,
     "zantrove-cli: --option-method must be 1 or 2\n",
     ""},
};

// Runs each case as its own zantrove-cli process and checks status, stderr and stdout exactly. Bad
// option values are checked in each command's own order, not in word order. For example,
// "export-products L --encoding x --delimiter y" reports the delimiter, and "export-products L
// --delimiter tab" reports it even before the missing FILE.
TEST(CommandLineErrors, StderrAndExitStatusOfEveryCase)
{
    zt::test::TempFolder dir;
    // Built once and used for every case, both as the --program-dir value and in place of {DIR}.
    const QString programDir = dir.file(QStringLiteral("Shop"));
    for (const Case& c : kCases) {
        // Built afresh for each case, so no words from an earlier case carry over.
        QStringList args;
        if (c.inProgramFolder)
            args << QStringLiteral("--program-dir") << programDir;
        for (const QString& arg : c.args)
            args << QString(arg).replace(QLatin1String("{DIR}"), programDir);
        // Runs the binary named by ZT_CLI_PATH with each word as its own argument, so empty words
        // still count as words.
        const zt::test::ProcessResult r = zt::test::run(QStringLiteral(ZT_CLI_PATH), args);
        // One test covers every case, so each failure below is labelled with its joined command
        // line; an empty word shows only as an extra space.
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        // EXPECT rather than ASSERT, so one failing case does not hide the ones after it.
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Both sides are decoded from UTF-8, so a mismatch is shown as text rather than as bytes.
        EXPECT_EQ(QString::fromUtf8(r.err), QString::fromUtf8(c.err));
        EXPECT_EQ(QString::fromUtf8(r.out), QString::fromUtf8(c.out));
    }
}

} // namespace
