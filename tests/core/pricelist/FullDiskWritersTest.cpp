// The files that are written whole, on a full disk: the write fails with the system's reason naming the file, and
// the old file stays byte for byte with no temporary file beside it.
#include "core/base/IniFile.h"
#include "core/base/ReplacingFile.h"
#include "core/pricelist/OldShippingTable.h"
#include "core/pricelist/PriceListStore.h"
#include "support/FullDisk.h"

#include <functional>

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// Each case writes its file through a different writer while the folder is full. Comparing every
// file of the folder before and after catches a partly written file as well as a temporary file
// left beside it.
TEST(WritersOnAFullDisk, KeepTheOldFileAndNameTheReason)
{
    const QByteArray big(64 * 1024, 'n'); // more than the slack of any block
    const struct {
        const char* name;
        const char* file;
        std::function<QString(const QString& path, const QString& source)> write; // the message, or empty
    } cases[] = {
        {"replacing file", "page.html",
         [&](const QString& path, const QString&) { return ReplacingFile::writeWhole(path, big); }},
        {"information file", "Default.If2",
         [&](const QString& path, const QString&) {
             IniFile ini;
             if (!ini.load(path))
                 return ini.errorString();
             // A 64 KiB title cannot fit in the full folder, so the save must fail and the load
             // before it must not change the file.
             ini.writeString(u"Shop", u"PTitle", QString::fromLatin1(big));
             return ini.save() ? QString() : ini.errorString();
         }},
        {"old shipping table", "SHTable.Dat",
         [&](const QString& path, const QString&) {
             OldShippingTable table;
             table.retail.rangeCount = 2;
             QString error;
             return table.write(path, OldShippingTable::Layout::Full, &error) ? QString() : error;
         }},
        {"copied table file", "NShip.db",
         [&](const QString& path, const QString& source) {
             QString error;
             // The source is the 64 KiB file written below. Only the target path is on the full
             // folder's names, so the copy runs out of space while writing the target.
             return PriceListStore::copyDataFile(source, path, &error) ? QString() : error;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FullDisk disk;
        const QString path = disk.file(QString::fromLatin1(c.file));
        // Every case starts from the same old file. For the information file it is also the
        // content that load must accept before the new title is set.
        writeFile(path, "[Shop]\r\nPTitle=The old title\r\n" + QByteArray(600, ' ') + "\r\n");
        const QString source = disk.file(QStringLiteral("source.db"));
        writeFile(source, big);
        const QMap<QString, QByteArray> before = FullDisk::files(disk.path());
        // whileFull runs the write with no space left and returns its message. An empty message
        // means the write reported success, and the checks below then fail.
        const QString message = disk.whileFull([&] { return c.write(path, source); });
        EXPECT_TRUE(message.contains(disk.reason())) << message.toStdString();
        // The message must name the file as well as the system's reason, so the user can tell
        // which of several writes failed.
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.file))) << message.toStdString();
        EXPECT_EQ(FullDisk::files(disk.path()), before);
    }
}

} // namespace
