#include "core/generator/publish/OutputFile.h"

#include "core/base/CodePage.h"
#include "core/generator/publish/FileWriteQueue.h"

#include <QDir>

namespace zt {
namespace {

constexpr qsizetype kFlushSize = 64 * 1024;

// Whether text that follows `text` stands inside a SCRIPT element, given whether text itself began inside one.
bool scriptAfter(QStringView text, bool inScript)
{
    const qsizetype open = text.lastIndexOf(u"<script", -1, Qt::CaseInsensitive);
    const qsizetype close = text.lastIndexOf(u"</script", -1, Qt::CaseInsensitive);
    if (open < 0 && close < 0)
        return inScript;
    return open > close;
}

// A character Windows-1252 lacks, in a form the page reads back as the character: a \u escape inside a script
// (where such text only stands in strings), a numeric character reference elsewhere.
void appendReference(QByteArray& out, char32_t code, bool inScript)
{
    if (!inScript) {
        out += "&#" + QByteArray::number(quint32(code)) + ';';
        return;
    }
    auto unit = [&out](char16_t u) { out += "\\u" + QByteArray::number(uint(u), 16).rightJustified(4, '0').toUpper(); };
    if (QChar::requiresSurrogates(code)) {
        unit(QChar::highSurrogate(code));
        unit(QChar::lowSurrogate(code));
    } else {
        unit(char16_t(code));
    }
}

} // namespace

OutputFile::~OutputFile()
{
    close();
}

bool OutputFile::open(const QString& path, LineEnd lineEnd)
{
    close();
    m_error.clear();
    m_buffer.resize(0);
    m_path = path;
    m_lineEnd = lineEnd == LineEnd::CrLf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    m_references = lineEnd == LineEnd::CrLf;
    m_inScript = false;
    if (m_queue) {
        const QString error = m_queue->error();
        if (!error.isEmpty())
            return setError(error);
        m_queued = true;
        // Room for a file the size of the last one: the pages of a run are much alike, and a buffer that grows as it
        // fills copies what it holds each time.
        if (m_buffer.capacity() < m_lastSize)
            m_buffer.reserve(m_lastSize + m_lastSize / 4);
        return true;
    }
    // The file replaces one that is there when it is closed, whole (a link is replaced, not written through).
    if (!m_file.open(path))
        return setError(m_file.errorString());
    return true;
}

bool OutputFile::write(QStringView text)
{
    if (failed() || !isOpen())
        return failed() ? false : setError(QStringLiteral("No output file is open"));
    QChar bad;
    if (CodePage::windows1252().encode(text, m_buffer, &bad)) {
        if (m_references)
            m_inScript = scriptAfter(text, m_inScript);
    } else if (m_references) {
        writeWithReferences(text);
    } else {
        return setError(QStringLiteral("The file %1 cannot be written: the character \"%2\" (U+%3) has no "
                                       "Windows-1252 code")
                            .arg(QDir::toNativeSeparators(m_path), QString(bad))
                            .arg(bad.unicode(), 4, 16, QLatin1Char('0')));
    }
    if (m_buffer.size() >= kFlushSize && !m_queued) {
        if (!m_file.write(m_buffer))
            return setError(m_file.errorString());
        m_buffer.resize(0); // keeps its room for the next part
    }
    return true;
}

void OutputFile::writeWithReferences(QStringView text)
{
    const CodePage& cp = CodePage::windows1252();
    QByteArray one;
    qsizetype from = 0; // the start of the text not yet written
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        if (c.unicode() < 0x80)
            continue;
        const bool pair = c.isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate();
        one.clear();
        if (!pair && cp.encode(text.mid(k, 1), one))
            continue;
        const QStringView before = text.mid(from, k - from);
        cp.encode(before, m_buffer);
        m_inScript = scriptAfter(before, m_inScript);
        appendReference(m_buffer, pair ? QChar::surrogateToUcs4(c, text[k + 1]) : char32_t(c.unicode()), m_inScript);
        k += pair ? 1 : 0;
        from = k + 1;
    }
    const QStringView rest = text.mid(from);
    cp.encode(rest, m_buffer);
    m_inScript = scriptAfter(rest, m_inScript);
}

bool OutputFile::line(QStringView text)
{
    if (!write(text))
        return false;
    m_buffer += m_lineEnd;
    return true;
}

bool OutputFile::writeRaw(const char* bytes, qsizetype size)
{
    if (failed() || !isOpen())
        return write(QStringView()); // nothing after an error
    m_buffer.append(bytes, size);
    return write(QStringView()); // flushes a full buffer
}

bool OutputFile::close()
{
    if (m_queued) {
        // What came before a failed write is written too, as without a queue.
        m_queued = false;
        m_lastSize = m_buffer.size();
        if (!m_queue->add(m_path, m_buffer))
            setError(m_queue->error());
        m_buffer.resize(0);
        return !failed();
    }
    if (!m_file.isOpen())
        return !failed();
    // What came before a failed text is written too: the file holds what was written. One the system failed to
    // write is dropped and the old file stays.
    if (!m_buffer.isEmpty() && !m_file.write(m_buffer))
        setError(m_file.errorString());
    m_buffer.resize(0);
    if (m_file.isOpen() && !m_file.commit())
        setError(m_file.errorString());
    return !failed();
}

bool OutputFile::setError(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

} // namespace zt
