#pragma once

// A program folder laid out from the build tree with one list made from the sample
// templates and its tables open, for the tests of the catalogue tools (core and windows).
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "support/ProgramFolder.h"

#include <QHash>
#include <QVariant>

namespace zt::test {

class SampleList {
public:
    // Creates the list with this calculation method and tax option and opens its tables.
    bool setUp(int method = 1, int taxOption = 0)
    {
        if (!m_folder.ok() ||
            !m_folder.makeList(QStringLiteral("Sample"), ProgramFolder::Template::Sample, method, taxOption) ||
            !m_folder.openListTables())
            return false;
        selectCategory(0);
        return true;
    }

    const QString& error() const { return m_folder.error(); }
    PriceListStore& data() { return m_folder.data(); }
    Table& registry() { return *data().registry(); }
    Table& products() { return *data().table(ListTable::Products); }
    Table& categories() { return *data().table(ListTable::Categories); }
    Table& table(ListTable column) { return *data().table(column); }

    // Makes the category with this position current (as the catalogue window's grid does).
    void selectCategory(int row)
    {
        categories().moveTo(row);
        data().followCurrentCategory();
        products().first();
    }
    // Makes the product with this code current, selecting its category first.
    bool selectProduct(const QString& code)
    {
        for (int c = 0; c < categories().rowCount(); ++c) {
            selectCategory(c);
            for (bool ok = products().first(); ok && !products().atEnd(); ok = products().next()) {
                if (products().text(u"CODE") == code)
                    return true;
            }
        }
        return false;
    }

    // Sets fields of the registry row and saves it.
    bool setRegistry(const QHash<QString, QVariant>& values) { return setRow(registry(), values); }
    // Sets fields of the product with this code (anywhere in the list) and saves it; then
    // the first category is current again.
    bool setProduct(const QString& code, const QHash<QString, QVariant>& values)
    {
        bool done = false;
        Table& all = products();
        all.clearRange();
        for (bool ok = all.first(); ok && !all.atEnd(); ok = all.next()) {
            if (all.text(u"CODE") == code) {
                done = setRow(all, values);
                break;
            }
        }
        selectCategory(0);
        return done;
    }

    // A field of every product, by code, as the file holds it (read through a handle of its own).
    QHash<QString, QVariant> column(const QString& field)
    {
        QHash<QString, QVariant> values;
        QString error;
        auto all = Table::open(data().listPath(ListSchema::fileName(ListSchema::ListNameSet, ListTable::Products)),
                               &error, Table::Access::ReadOnly);
        if (!all)
            return values;
        for (bool ok = all->first(); ok && !all->atEnd(); ok = all->next())
            values.insert(all->text(u"CODE"), all->isNull(field) ? QVariant() : all->value(field));
        return values;
    }

private:
    static bool setRow(Table& t, const QHash<QString, QVariant>& values)
    {
        if (!t.edit())
            return false;
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (!t.setValue(it.key(), it.value())) {
                t.cancel();
                return false;
            }
        }
        return t.post();
    }

    ProgramFolder m_folder;
};

} // namespace zt::test
