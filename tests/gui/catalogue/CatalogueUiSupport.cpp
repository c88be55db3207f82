/*
 * Builds the OpenList fixture's price list and gives tests ways to read it back. makeList lays out
 * a fresh program folder, makes the list "Shop" in it, points the store at that list's folder and
 * opens its tables. The other helpers work through the same store, and TearDown closes the list's
 * tables whatever state a test left them in.
 */
#include "CatalogueUiSupport.h"

namespace zt::test {

void OpenList::TearDown()
{
    if (data)
        data->closeListTables();
}

void OpenList::makeList(int calcMethod, int taxOption, bool empty)
{
    // The store lives inside the folder, so the pointer is cleared before the old folder is
    // destroyed.
    data = nullptr;
    folder.reset();
    folder = std::make_unique<ProgramFolder>();
    ASSERT_TRUE(folder->ok()) << folder->error().toStdString();
    data = &folder->data();
    ASSERT_TRUE(folder->makeList(QStringLiteral("Shop"),
                                 empty ? ProgramFolder::Template::Empty : ProgramFolder::Template::Sample, calcMethod,
                                 taxOption))
        << folder->error().toStdString();
    // The list's folder is taken from the DBPATH field of the registry row that makeList just
    // wrote.
    data->setCurrentListDir(data->registry()->text(u"DBPATH"));
    QString error;
    ASSERT_TRUE(data->ensureDefaultInfoFile(&error) && data->markListCurrentVersion(&error)) << error.toStdString();
    ASSERT_TRUE(folder->openListTables()) << folder->error().toStdString();
    // Cleared so a test's log holds only messages from its own steps.
    messages.log.clear();
}

void OpenList::setRegistry(const char* field, const QVariant& value)
{
    Table& reg = *data->registry();
    ASSERT_TRUE(reg.edit() && reg.setValue(QString::fromLatin1(field), value) && reg.post())
        << reg.errorString().toStdString();
}

int OpenList::productCount()
{
    // Counts through a second, read-only copy of the product file, so the shared product table's
    // cursor and category range stay untouched; gives -1 when the file cannot be opened.
    auto all = Table::open(data->listPath(ListSchema::fileName(ListSchema::ListNameSet, ListTable::Products)), nullptr,
                           Table::Access::ReadOnly);
    return all ? static_cast<int>(all->rowCount()) : -1;
}

bool OpenList::findProduct(const QString& code)
{
    Table& p = products();
    // Stops when first or next fails or the end is passed; on success the shared table is left on
    // the matching row.
    for (bool ok = p.first(); ok && !p.atEnd(); ok = p.next()) {
        if (p.text(u"CODE") == code)
            return true;
    }
    return false;
}

void OpenList::reopen()
{
    data->closeListTables();
    QString error;
    ASSERT_TRUE(data->openListTables(&error)) << error.toStdString();
}

} // namespace zt::test
