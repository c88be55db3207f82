#pragma once

#include "core/generator/read/ProductRows.h"

#include <QString>
#include <QStringList>

#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace zt {

// What distinguishes one price page from another: its picture, title, insert files and about text.
struct PricePageParts {
    QString picture;        // file name, trimmed; empty for none
    QString pictureSetting; // the setting that names the picture (the specials page's); empty for a category's own
    QString title;          // as stored (trimmed and escaped when written)
    QString insert1;
    QString insert2;
    QStringList about; // lines as stored (each trimmed and escaped when written)
};

// Why reading the price pages stopped: a table error (its message), or a text that Windows-1252 cannot write (the
// text itself, which the page then shows up to, as a page does with every such text).
struct ReadFailure {
    QString text;
    bool unencodable = false;
    bool isEmpty() const { return text.isEmpty() && !unencodable; }
};

// A row of the category table as its pages need it.
struct PlannedCategory {
    double id = 0;           // CATID
    PricePageParts parts[2]; // retail, reseller
};

// The specials of the run as found in the specials table: slots and sides, and where each lies in that table.
struct SpecialsScan {
    std::vector<ProductRows::Special> found;
    std::vector<qint64> tableRows;
    QString error; // a table error that ended the scan after the specials found
};

// One category page as read from the tables: the parts of both sides and the product slots in page order. A page
// whose reading failed holds the rows read before the failure and the failure, which ends the run there.
struct PlannedPage {
    PricePageParts parts[2]; // retail, reseller
    std::vector<qint64> productSlots;
    ReadFailure failure;
};

// The category pages and specials of a run, handed from the threads that read the tables to the threads that write
// the pages, page by page as they are read (two readers may fill different pages at once): a writer waits for a
// page only while it is still being read. The product rows themselves lie in the run's ProductRows, by slot; a slot
// named here has its row there.
class PricePagePlan {
public:
    // ---- the reading side
    // The number of pages, known before any is read, and what ends them after the last (a failure of the
    // category table, or none).
    void setPages(int count, ReadFailure end = {});
    // Page index, read. A page with a failure is the last page written.
    void addPage(int index, PlannedPage page);
    // Tells waiting writers of pages added since they were last told (a reader calls it when its pages are done).
    void flush();
    // Whether page index is still worth reading: no writer stopped and no page before it failed.
    bool shouldRead(int index) const;
    // The specials are known (the run's ProductRows holds their list and rows, up to the failure if any).
    void endSpecials(ReadFailure failure = {});
    // A writing side stopped.
    bool cancelled() const;

    // ---- the writing side
    // Page i (from 0), once read; nullptr past the last page, past a failed page, or once the plan is cancelled.
    const PlannedPage* page(int i);
    // What ends the pages after the last: valid once page() has answered nullptr.
    const ReadFailure& pagesFailure() const { return m_end; }
    // Waits until the specials are known (or the plan is cancelled); what ended their reading.
    const ReadFailure& waitSpecials();
    // Every side stops: a writer failed. Those waiting are woken.
    void cancel();

private:
    static constexpr int kPagesPerWake = 8;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = -1; // unknown yet
    ReadFailure m_end;
    std::vector<std::unique_ptr<PlannedPage>> m_pages; // by index; empty until read
    int m_failedAt = INT_MAX;
    bool m_specialsEnded = false;
    ReadFailure m_specialsFailure;
    bool m_cancelled = false;
};

} // namespace zt
