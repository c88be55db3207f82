#include "generator/PricePagePlan.h"

namespace zt {

void PricePagePlan::addPage(PlannedPage page)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_pages.push_back(std::move(page));
        // The writers are told of pages a few at a time: waking a thread costs more than writing a small page, and
        // they catch up with the reading anyway.
        wake = m_pages.size() % kPagesPerWake == 0 || !m_pages.back().failure.isEmpty();
    }
    if (wake)
        m_changed.notify_all();
}

void PricePagePlan::endPages(ReadFailure failure)
{
    {
        std::lock_guard lock(m_mutex);
        m_pagesFailure = std::move(failure);
        m_pagesEnded = true;
    }
    m_changed.notify_all();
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
    m_changed.wait(lock, [&] { return m_pagesEnded || m_cancelled || size_t(i) < m_pages.size(); });
    return !m_cancelled && size_t(i) < m_pages.size() ? &m_pages[size_t(i)] : nullptr;
}

const ReadFailure& PricePagePlan::waitSpecials()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_specialsEnded || m_cancelled; });
    return m_specialsFailure;
}

} // namespace zt
