#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace zt {

// Writes whole files on a thread of its own, in the order they are handed over, so that the thread assembling
// pages need not wait for the file system.
//
// A file that already holds the bytes handed over is left alone (its time stays, as an upload tool that sends the
// files changed by time or size needs): the sizes are compared first, the bytes only when they are the same. Each
// other file replaces an existing one of that name whole, through a ReplacingFile (a link in its place is replaced,
// not written through), and finish() writes them to the disk. The first failure ends the writing: that file keeps its
// old content, the files handed over after it are dropped, and error() names the file and the platform's reason, in the
// words a synchronous write would use. At most a fixed number of bytes wait at any time; add() waits for room.
class FileWriteQueue {
public:
    FileWriteQueue();
    ~FileWriteQueue(); // writes what is queued, then ends the thread
    FileWriteQueue(const FileWriteQueue&) = delete;
    FileWriteQueue& operator=(const FileWriteQueue&) = delete;

    // Files under root (a native folder ending with '/') are written by way of spare copies under spareRoot, at the
    // same path below it (ReplacingFile::writeBySpare); others through a temporary file beside them. Before the first
    // file is handed over.
    void setSpareFolder(const QString& root, const QString& spareRoot);
    // Hands a file over, taking its bytes and leaving bytes an empty buffer to fill next (one with room, when a
    // file written earlier left one); false (nothing queued, bytes as they were) once writing has failed.
    bool add(const QString& path, QByteArray& bytes);
    // Waits until every file handed over is written or dropped, then writes them to the disk (one sync of each file
    // system written to, in place of one per file); the first error, or empty.
    QString finish();
    // The first error so far, without waiting.
    QString error() const;

    // What became of the files handed over: written, or left alone since the file there held the same bytes; their
    // paths in the order handed over (a dropped or failed file is in neither). Complete after finish().
    struct Tally {
        int written = 0;
        int unchanged = 0;
        QStringList files;
    };
    Tally tally() const;

private:
    struct Job {
        QString path;
        QByteArray bytes;
    };
    void work();

    static constexpr qsizetype kMaxQueuedBytes = 32 * 1024 * 1024;
    // The writer is woken once this much waits (or when asked to finish): waking a thread per small file costs
    // more than writing it.
    static constexpr qsizetype kWakeBytes = 1024 * 1024;
    static constexpr size_t kSpareBuffers = 32;

    mutable std::mutex m_mutex;
    std::condition_variable m_work; // the writer waits here for files
    std::condition_variable m_done; // callers wait here for room or for the end
    std::deque<Job> m_jobs;
    std::vector<QByteArray> m_spare; // written buffers, emptied, to be filled again
    qsizetype m_queuedBytes = 0;
    bool m_writerIdle = false;
    int m_callersWaiting = 0;
    bool m_busy = false;      // the writer holds a job outside the queue
    bool m_finishing = false; // a caller waits for everything to be written
    bool m_stop = false;
    QString m_error;
    Tally m_tally;
    QSet<QString> m_unsynced; // the folders of the files written since the last sync
    QString m_root, m_spareRoot;
    std::thread m_thread;
};

} // namespace zt
