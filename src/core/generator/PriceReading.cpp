#include "core/generator/PriceReading.h"

#include "core/generator/read/ProductRows.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/PageWriters.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"

namespace zt {

PriceReading::PriceReading(PriceListStore& data, GenerationContext& ctx)
    : m_ctx(ctx), m_secondReader(ctx, ShopSide::Retail)
{
    ProductRows* rows = ctx.productRows();
    Table* specials = ctx.specials();
    Table* products = data.table(ListTable::Products);
    if (!rows || !specials || !products || !data.table(ListTable::Categories)) {
        m_plan.setPages(0, {QStringLiteral("The category and product tables of the list are not open")});
        m_plan.endSpecials({QStringLiteral("The product rows of the run are not kept")});
        return;
    }
    rows->reserve(specials->slotCount());
    // The specials are found on a thread of their own, which then orders their table by category: the first reader
    // reads the pages through it (the specials table is theirs alone until readRest). The run's thread goes on to
    // its first pages meanwhile.
    m_scanThread = std::thread([this, specials] {
        scanSpecials(*specials, m_specials);
        m_firstOrdered = specials->setOrder({field::CategoryId.toString()});
    });
    ReadFailure end;
    m_list = collectCategories(data, &end);
    m_plan.setPages(int(m_list.size()), end);
    m_pagesReady = true;
    // The second reader, when its table opens; its grid learns what it needs of the list here.
    QString error;
    if (m_list.size() > 1)
        m_second = data.openSpecials(&error);
    if (m_second) {
        m_secondReader.prepareFor(*m_second);
        m_secondThread = std::thread([this, rows] {
            if (m_second->setOrder({field::CategoryId.toString()}))
                readPages(*m_second, m_secondReader, *rows, m_list, m_next, m_plan);
        });
    }
}

PriceReading::~PriceReading()
{
    stop();
}

void PriceReading::stop()
{
    // Leaving early (the run failed before its price pages): the helpers stop at their next page.
    if (m_secondThread.joinable()) {
        m_plan.cancel();
        m_secondThread.join();
    }
    if (m_scanThread.joinable())
        m_scanThread.join();
}

void PriceReading::readRest(ProductGrid& reader)
{
    ProductRows& rows = *m_ctx.productRows();
    if (!m_scanThread.joinable())
        return; // nothing to read: the plan says why
    m_scanThread.join();
    Table& specials = *m_ctx.specials();
    if (m_pagesReady) {
        if (m_firstOrdered)
            readPages(specials, reader, rows, m_list, m_next, m_plan);
        else
            failNextPage(specials.errorString());
        if (m_secondThread.joinable())
            m_secondThread.join();
        m_second.reset();
    }
    // The specials are read in the order of the specials query: the table's own order again.
    specials.clearRange();
    if (specials.setOrder({}))
        finishSpecials(specials, m_specials, reader, rows, m_plan);
    else
        m_plan.endSpecials({specials.errorString()});
}

void PriceReading::failNextPage(const QString& error)
{
    // The pages the second reader took before stay; the run ends on this one.
    const int i = m_next++;
    if (i < int(m_list.size())) {
        PlannedPage page;
        page.parts[0] = m_list[size_t(i)].parts[0];
        page.parts[1] = m_list[size_t(i)].parts[1];
        page.failure = {error};
        m_plan.addPage(i, std::move(page));
    }
    m_plan.flush();
}

} // namespace zt
