/*
 * Hands pages from readers to writers through one mutex and one condition variable. Readers call
 * setPages, then addPage for each index, and endSpecials. Writers block in page() and
 * waitSpecials() until what they ask for exists, reading has ended before it, or cancel() has run.
 * m_failedAt holds the lowest failed index, which bounds both shouldRead() and page().
 */
#include "core/generator/read/PricePagePlan.h"

namespace zt {

void PricePagePlan::setPages(int count, ReadFailure end)
{
    {
        std::lock_guard lock(m_mutex);
        m_count = count;
        m_end = std::move(end);
        // Each slot starts null, and page() treats a null slot below the count as not yet read.
        m_pages.resize(size_t(count));
    }
    m_changed.notify_all();
}

void PricePagePlan::addPage(int index, PlannedPage page)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        const bool failed = !page.failure.isEmpty();
        // Only the lowest failure counts: a later failure from the other reader at a higher index
        // leaves it unchanged.
        if (failed && index < m_failedAt)
            m_failedAt = index;
        m_pages[size_t(index)] = std::make_unique<PlannedPage>(std::move(page));
        // The writers are told of pages a few at a time: waking a thread costs more than writing a small page, and
        // they catch up with the reading anyway.
        wake = failed || index % kPagesPerWake == kPagesPerWake - 1 || index == m_count - 1;
    }
    if (wake)
        m_changed.notify_all();
}

void PricePagePlan::flush()
{
    m_changed.notify_all();
}

bool PricePagePlan::shouldRead(int index) const
{
    std::lock_guard lock(m_mutex);
    return !m_cancelled && index <= m_failedAt && index < m_count;
}

void PricePagePlan::endSpecials(ReadFailure failure)
{
    {
        std::lock_guard lock(m_mutex);
        m_specialsFailure = std::move(failure);
        m_specialsEnded = true;
    }
    m_changed.notify_all();
}

bool PricePagePlan::cancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void PricePagePlan::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_changed.notify_all();
}

const PlannedPage* PricePagePlan::page(int i)
{
    std::unique_lock lock(m_mutex);
    const auto beyond = [&] { return i >= m_count || i > m_failedAt; };
    // Writers sleep while the count is still -1. The failed page itself is returned, because only
    // indexes above m_failedAt count as beyond.
    m_changed.wait(lock, [&] { return m_cancelled || (m_count >= 0 && (beyond() || m_pages[size_t(i)])); });
    return m_cancelled || beyond() ? nullptr : m_pages[size_t(i)].get();
}

const ReadFailure& PricePagePlan::waitSpecials()
{
    std::unique_lock lock(m_mutex);
    // A cancel also ends the wait, and then whatever failure is stored is returned, perhaps an
    // empty one.
    m_changed.wait(lock, [&] { return m_specialsEnded || m_cancelled; });
    return m_specialsFailure;
}

} // namespace zt
