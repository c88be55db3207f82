#pragma once

// A fresh program folder for one test: the build tree's installed folders (Db-d, Help Files,
// Price Lists, Backup Files) laid out in a temporary folder, its price-list store with the
// registry open, and lists made and opened as the price-list manager makes and opens them.
// Header only, so that every test executable can use it without a library of its own.
#include "core/base/UserMessages.h"
#include "core/pricelist/ListOperations.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "support/RecordedMessages.h"
#include "support/TestUtil.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zt::test {

class ProgramFolder {
public:
    enum class Store { Open, Closed };
    enum class Template { Sample, Empty };

    // Lays out the folder and, unless told otherwise, opens its registry; ok() tells whether
    // that worked and error() why not.
    explicit ProgramFolder(Store store = Store::Open)
    {
        m_ok = Paths::layOut(m_dir.path(), QStringLiteral(ZT_BUILD_DIR), &m_error) &&
               (store == Store::Closed || openStore());
    }

    bool ok() const { return m_ok; }
    // Why the last step that failed did not work.
    const QString& error() const { return m_error; }

    QString path() const { return m_dir.path(); }
    // A path below the folder (for files of the test's own).
    QString file(const QString& name) const { return m_dir.file(name); }
    Paths paths() const { return Paths(m_dir.path()); }
    // The local path of a folder-relative name with backslashes ("Price Lists\\Default\\").
    QString native(const QString& relative) const { return paths().native(relative); }

    // The price-list store; valid once the store is open.
    PriceListStore& data() { return *m_data; }
    // Closes the store (its registry and any open list), as the program does when it ends.
    void closeStore() { m_data.reset(); }
    // Opens the store afresh with its registry, as the program does when it starts; a store
    // opened before is closed first.
    bool openStore()
    {
        closeStore();
        auto data = std::make_unique<PriceListStore>(paths());
        if (!data->openRegistry(&m_error))
            return false;
        m_data = std::move(data);
        return true;
    }

    // Makes a list with New from the sample or the empty templates, as the general details
    // dialog accepted with this name, calculation method and (when given) tax option. The new
    // list becomes the current one. Messages go to messages, or are dropped when none is given.
    bool makeList(const QString& name, Template from = Template::Sample, int method = 1,
                  std::optional<int> taxOption = std::nullopt, UserMessages* messages = nullptr)
    {
        m_error.clear();
        RecordedMessages dropped;
        ListOperations ops(*m_data, messages ? *messages : dropped);
        const auto result = ops.newList(
            [&](PriceListStore& d, bool* startEmpty) {
                *startEmpty = from == Template::Empty;
                return d.registry()->setValue(u"PLNAME", name) && d.registry()->setValue(u"CALCMETH", method) &&
                       (!taxOption || d.registry()->setValue(u"TAXOPTION", *taxOption));
            },
            &m_error);
        if (result == ListOperations::Result::Done)
            return true;
        if (m_error.isEmpty())
            m_error = QStringLiteral("New did not make the list \"%1\"").arg(name);
        return false;
    }

    // Opens the tables of the current list straight away (no upgrade, no window).
    bool openListTables() { return m_data->openListTables(&m_error); }

    // Opens the list with this name or folder as the price-list manager opens it for a window
    // (see openCurrentList).
    bool openList(const QString& name, const std::function<void()>& window, int optionMethod = 1,
                  UserMessages* messages = nullptr)
    {
        return m_data->selectList(name, &m_error) && openCurrentList(window, optionMethod, messages);
    }
    // Opens the registry's selected list for a window: upgrades an older list with this
    // option-set method, creates missing tables, opens the tables with the first category
    // current, runs window, then closes the list again.
    bool openCurrentList(const std::function<void()>& window, int optionMethod = 1, UserMessages* messages = nullptr)
    {
        m_error.clear();
        RecordedMessages dropped;
        ListOperations ops(*m_data, messages ? *messages : dropped);
        const auto result = ops.openPriceList([optionMethod] { return optionMethod; }, nullptr, window, &m_error);
        if (result == ListOperations::Result::Done)
            return true;
        if (m_error.isEmpty())
            m_error = QStringLiteral("the list did not open");
        return false;
    }

private:
    TempFolder m_dir;
    std::unique_ptr<PriceListStore> m_data;
    QString m_error;
    bool m_ok = false;
};

} // namespace zt::test
