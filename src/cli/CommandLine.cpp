#include "cli/CommandLine.h"

#include "cli/Cli.h"

namespace zt::cli {

CommandLine::CommandLine(QString usage, const QList<QCommandLineOption>& options) : m_usage(std::move(usage))
{
    m_parser.addOptions(options);
}

void CommandLine::stopOptionsAtFirstArgument()
{
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
}

bool CommandLine::parseWords(const QStringList& words)
{
    // QCommandLineParser takes "-x" as an option, "--" as the end of the options and "--name=value" as an option
    // with its value. Such words go in as stand-ins, an argument's without a leading dash and an option's with a
    // name no option has, and come back out as given.
    m_literals.clear();
    QStringList line{QStringLiteral("zantrove-cli")};
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        const bool option = word.startsWith(QLatin1String("--"));
        if (!word.startsWith(QLatin1Char('-')) || (option && word.size() > 2 && !word.contains(QLatin1Char('=')))) {
            line.append(word);
            continue;
        }
        const QString standIn = (option ? QStringLiteral("--") : QString()) + QChar(0xE000) + QString::number(i);
        m_literals.insert(standIn, word);
        line.append(standIn);
    }
    m_faultOption.clear();
    m_missingValue = false;
    if (m_parser.parse(line))
        return true;
    if (!m_parser.unknownOptionNames().isEmpty()) {
        m_faultOption = literal(QStringLiteral("--") + m_parser.unknownOptionNames().first());
    } else {
        // The only other fault: the last word is an option whose value is missing.
        m_faultOption = words.last();
        m_missingValue = true;
    }
    return false;
}

bool CommandLine::parse(const QStringList& words)
{
    m_stopped = false;
    return parseWords(words);
}

bool CommandLine::parse(const QStringList& words, const std::function<bool(const CommandLine&)>& stopHere)
{
    m_stopped = false;
    for (qsizetype count = 1; count <= words.size(); ++count) {
        const bool read = parseWords(words.first(count));
        if (!read && !(m_missingValue && count < words.size()))
            return false;
        if (read && stopHere(*this)) {
            m_stopped = true;
            return true;
        }
    }
    return parseWords(words);
}

QStringList CommandLine::values(const QString& name) const
{
    QStringList values = m_parser.values(name);
    for (QString& value : values)
        value = literal(value);
    return values;
}

QStringList CommandLine::arguments() const
{
    QStringList arguments = m_parser.positionalArguments();
    for (QString& argument : arguments)
        argument = literal(argument);
    return arguments;
}

QString CommandLine::error() const
{
    if (m_missingValue)
        return QStringLiteral("%1 needs a value").arg(m_faultOption);
    return QStringLiteral("unknown option \"%1\"").arg(m_faultOption);
}

int CommandLine::failError() const
{
    return fail(error());
}

int CommandLine::failUsage() const
{
    return fail(m_usage);
}

} // namespace zt::cli
