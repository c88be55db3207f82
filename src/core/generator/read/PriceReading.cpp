#include "core/generator/read/PriceReading.h"

#include "core/generator/GenerationContext.h"
#include "core/generator/read/ProductRows.h"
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
    // The specials are found on a thread of their own (the specials table is theirs alone until readRest).
    m_scanThread = std::thread([this, specials] { scanSpecials(*specials, m_specials); });
    // The first reader reads through a product table of its own: the list's stays as the windows show it.
    QString error;
    m_first = data.openSpecials(&error);
    if (!m_first || !m_first->setOrder({field::CategoryId.toString()})) {
        m_plan.setPages(0, {m_first ? m_first->errorString() : error});
        return;
    }
    rows->reserve(m_first->slotCount());
    ReadFailure end;
    m_list = collectCategories(data, &end);
    m_plan.setPages(int(m_list.size()), end);
    m_pagesReady = true;
    // The second reader, when its table opens; its grid learns what it needs of the list here.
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
    if (m_pagesReady) {
        readPages(*m_first, reader, rows, m_list, m_next, m_plan);
        if (m_secondThread.joinable())
            m_secondThread.join();
        m_second.reset();
        m_first.reset();
    }
    if (m_scanThread.joinable()) {
        m_scanThread.join();
        finishSpecials(*m_ctx.specials(), m_specials, reader, rows, m_plan);
    }
}

} // namespace zt
