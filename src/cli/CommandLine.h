#pragma once

#include <QCommandLineParser>
#include <QHash>
#include <QStringList>

#include <functional>

namespace zt::cli {

// The words of one command line read by QCommandLineParser the way zantrove-cli reads them: only a word that starts
// with "--" is an option ("-" and "-x" are arguments, "--" and "--name=value" are unknown options), an option with a
// value takes the next word whatever it is, and a fault is told in the program's own words: `unknown option "--x"`
// or `--x needs a value`.
class CommandLine {
public:
    // usage: the command's "usage: ..." line, for failUsage().
    explicit CommandLine(QString usage, const QList<QCommandLineOption>& options = {});

    // Options are read only up to the first argument; the words after it are all arguments (the options before the
    // command).
    void stopOptionsAtFirstArgument();

    // Reads the words; false on a fault, which error() tells.
    bool parse(const QStringList& words);
    // Reads the words one more at a time and stops as soon as stopHere(*this) returns true for the words read so far,
    // so that what stopHere looks for is found at the first word that causes it, before any later fault. False on a
    // fault met before that; stopped() tells whether stopHere ended the reading.
    bool parse(const QStringList& words, const std::function<bool(const CommandLine&)>& stopHere);
    bool stopped() const { return m_stopped; }

    bool isSet(const QString& name) const { return m_parser.isSet(name); }
    QString value(const QString& name) const { return literal(m_parser.value(name)); }
    QStringList values(const QString& name) const;
    QStringList arguments() const;

    // The option a fault is about, as written: "--x".
    QString faultOption() const { return m_faultOption; }
    bool missingValue() const { return m_missingValue; }
    QString error() const;

    // Print the fault or the usage line as the one error line and return the exit status 1.
    int failError() const;
    int failUsage() const;

private:
    bool parseWords(const QStringList& words);
    QString literal(const QString& word) const { return m_literals.value(word, word); }

    QCommandLineParser m_parser;
    QString m_usage;
    QHash<QString, QString> m_literals; // stand-in word -> the word as given
    QString m_faultOption;
    bool m_missingValue = false;
    bool m_stopped = false;
};

} // namespace zt::cli
