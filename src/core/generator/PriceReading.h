#pragma once

#include "core/generator/read/PricePagePlan.h"
#include "core/generator/render/ProductGrid.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace zt {

class PriceListStore;
class GenerationContext;
class Table;

// The reading of a run's price pages, begun early: made when the run starts, it finds the specials (and orders
// their table by category) and has a second reader (with a product table of its own) read category pages into the
// plan on threads of their own while the run writes its first pages; readRest() then reads along on the run's
// thread through the specials table, each reader taking the next page not yet taken, and hands the specials over.
// Going away before that, it stops and waits for its threads.
//
// The products are read through tables of the run, opened read-only: the list's product table and its cursor stay
// as they are. The helpers touch only tables of their own and the run's ProductRows.
class PriceReading {
public:
    PriceReading(PriceListStore& data, GenerationContext& ctx);
    ~PriceReading();
    PriceReading(const PriceReading&) = delete;
    PriceReading& operator=(const PriceReading&) = delete;

    PricePagePlan& plan() { return m_plan; }
    // Reads on this thread with reader until every page is taken, then finishes the specials.
    void readRest(ProductGrid& reader);

private:
    void stop();
    // Ends the pages on the next page not yet taken, with error (the first reader's table could not be read).
    void failNextPage(const QString& error);

    GenerationContext& m_ctx;
    PricePagePlan m_plan;
    bool m_pagesReady = false;   // the categories are known
    bool m_firstOrdered = false; // the specials table is in category order (set by the scanning thread)
    std::vector<PlannedCategory> m_list;
    std::atomic<int> m_next = 0;
    std::unique_ptr<Table> m_second;
    ProductGrid m_secondReader;
    std::thread m_secondThread;
    SpecialsScan m_specials;
    std::thread m_scanThread;
};

} // namespace zt
