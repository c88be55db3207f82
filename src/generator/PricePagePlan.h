#pragma once

#include "generator/ProductGrid.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace zt {

// Why reading the price pages stopped: a table error (its message), or a text that Windows-1252 cannot write (the
// text itself, which the page then shows up to, as a page does with every such text).
struct ReadFailure {
    QString text;
    bool unencodable = false;
    bool isEmpty() const { return text.isEmpty() && !unencodable; }
};

// One category page as read from the tables: the parts of both sides and the product slots in page order. A page
// whose reading failed holds the rows read before the failure and the failure, which ends the run there.
struct PlannedPage {
    PricePageParts parts[2]; // retail, reseller
    std::vector<qint64> productSlots;
    ReadFailure failure;
};

// The category pages and specials of a run, handed from the thread that reads the tables to the thread that writes
// the pages, page by page as they are read: the writing thread waits for a page only while it is still being read.
// The product rows themselves lie in the run's ProductRows, by slot; a slot named here has its row there.
class PricePagePlan {
public:
    // ---- the reading side
    void addPage(PlannedPage page);
    // No more pages; failure (if any) comes after the pages added, as a failure of the category table does.
    void endPages(ReadFailure failure = {});
    // The specials are known (the run's ProductRows holds their list and rows, up to the failure if any).
    void endSpecials(ReadFailure failure = {});
    // The writing side stopped: reading need not go on.
    bool cancelled() const;

    // ---- the writing side
    // Page i (from 0), once read; nullptr when the pages ended before it or the plan was cancelled.
    const PlannedPage* page(int i);
    // What ended the pages: valid once page() has answered nullptr.
    const ReadFailure& pagesFailure() const { return m_pagesFailure; }
    // Waits until the specials are known (or the plan is cancelled); what ended their reading.
    const ReadFailure& waitSpecials();
    // Every side stops: a writer failed. Those waiting are woken.
    void cancel();

private:
    static constexpr size_t kPagesPerWake = 8;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<PlannedPage> m_pages; // a deque: pages handed out stay where they are while more come
    bool m_pagesEnded = false;
    ReadFailure m_pagesFailure;
    bool m_specialsEnded = false;
    ReadFailure m_specialsFailure;
    bool m_cancelled = false;
};

} // namespace zt
