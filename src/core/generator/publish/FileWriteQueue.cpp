#include "core/generator/publish/FileWriteQueue.h"

#include "core/base/ReplacingFile.h"

namespace zt {

FileWriteQueue::FileWriteQueue() : m_thread([this] { work(); }) {}

FileWriteQueue::~FileWriteQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_one();
    m_thread.join();
}

void FileWriteQueue::setSpareFolder(const QString& root, const QString& spareRoot)
{
    std::lock_guard lock(m_mutex);
    m_root = root;
    m_spareRoot = spareRoot;
}

bool FileWriteQueue::add(const QString& path, QByteArray& bytes)
{
    std::unique_lock lock(m_mutex);
    // One file larger than the limit still goes, alone.
    if (m_error.isEmpty() && m_queuedBytes > 0 && m_queuedBytes + bytes.size() > kMaxQueuedBytes) {
        ++m_callersWaiting;
        m_work.notify_one();
        m_done.wait(lock, [&] {
            return !m_error.isEmpty() || m_queuedBytes == 0 || m_queuedBytes + bytes.size() <= kMaxQueuedBytes;
        });
        --m_callersWaiting;
    }
    if (!m_error.isEmpty())
        return false;
    m_queuedBytes += bytes.size();
    // A copy of its own: the writer's thread then shares no text with the caller's.
    m_jobs.push_back({QString(path.constData(), path.size()), std::move(bytes)});
    // A buffer written earlier comes back for the next file, so that its memory is not asked for anew each time.
    if (!m_spare.empty()) {
        bytes = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        bytes = QByteArray();
    }
    const bool wake = m_writerIdle && m_queuedBytes >= kWakeBytes;
    lock.unlock();
    if (wake)
        m_work.notify_one();
    return true;
}

QString FileWriteQueue::finish()
{
    std::unique_lock lock(m_mutex);
    ++m_callersWaiting;
    m_finishing = true;
    m_work.notify_one();
    m_done.wait(lock, [&] { return m_jobs.empty() && !m_busy; });
    m_finishing = false;
    --m_callersWaiting;
    // The files are written to the disk once for all, before the run reports them written: a failure the disk
    // reports only now is the run's error.
    for (const QString& folder : std::as_const(m_unsynced)) {
        if (!m_error.isEmpty())
            break;
        m_error = ReplacingFile::syncFileSystem(folder);
    }
    m_unsynced.clear();
    return m_error;
}

QString FileWriteQueue::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

FileWriteQueue::Tally FileWriteQueue::tally() const
{
    std::lock_guard lock(m_mutex);
    return m_tally;
}

void FileWriteQueue::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_writerIdle = true;
        m_work.wait(lock, [&] {
            return m_stop || (!m_jobs.empty() && (m_finishing || m_callersWaiting > 0 || m_queuedBytes >= kWakeBytes));
        });
        m_writerIdle = false;
        if (m_stop && m_jobs.empty())
            return;
        // Everything waiting is taken at once: the caller goes on adding without meeting the lock held.
        std::deque<Job> batch;
        batch.swap(m_jobs);
        m_busy = true;
        QString error = m_error;
        const QString root = m_root;
        const QString spareRoot = m_spareRoot;
        lock.unlock();
        qsizetype bytes = 0;
        std::vector<QByteArray> spare;
        Tally done;
        QSet<QString> folders;
        for (Job& job : batch) {
            bytes += job.bytes.size();
            if (error.isEmpty()) { // what comes after a failed file is dropped
                if (ReplacingFile::holds(job.path, job.bytes)) {
                    ++done.unchanged;
                    done.files.append(job.path);
                } else {
                    error =
                        !spareRoot.isEmpty() && job.path.startsWith(root)
                            ? ReplacingFile::writeBySpare(job.path, job.bytes, spareRoot + job.path.mid(root.size()))
                            : ReplacingFile::writeWhole(job.path, job.bytes, ReplacingFile::Sync::ByCaller);
                    if (error.isEmpty()) {
                        ++done.written;
                        done.files.append(job.path);
                        const qsizetype slash = job.path.lastIndexOf(QLatin1Char('/'));
                        if (slash > 0)
                            folders.insert(job.path.left(slash));
                    }
                }
            }
            if (spare.size() < kSpareBuffers) {
                job.bytes.resize(0); // keeps its memory
                spare.push_back(std::move(job.bytes));
            }
        }
        batch.clear();
        lock.lock();
        m_busy = false;
        m_queuedBytes -= bytes;
        m_tally.written += done.written;
        m_tally.unchanged += done.unchanged;
        m_tally.files += done.files;
        m_unsynced.unite(folders);
        for (QByteArray& buffer : spare) {
            if (m_spare.size() < kSpareBuffers)
                m_spare.push_back(std::move(buffer));
        }
        if (!error.isEmpty() && m_error.isEmpty())
            m_error = error;
        if (!m_error.isEmpty()) {
            for (const Job& dropped : m_jobs)
                m_queuedBytes -= dropped.bytes.size();
            m_jobs.clear();
        }
        if (m_callersWaiting > 0)
            m_done.notify_all();
    }
}

} // namespace zt
