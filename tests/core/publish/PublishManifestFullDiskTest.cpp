// The publish manifest on a full disk: writing it afresh fails with the system's reason naming the file, and the old
// manifest stays byte for byte.
#include "core/publish/PublishManifest.h"
#include "support/FullDisk.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// A manifest of 100 sent pages is compacted while the disk has room and the folder's bytes are
// saved; loading and compacting again on the full disk must fail with "Could not write", the path
// and the system's reason, and change no file.
TEST(PublishManifestOnAFullDisk, KeepsTheOldFileAndNamesTheReason)
{
    FullDisk disk;
    const QString path = disk.file(PublishManifest::fileName());
    QString error;
    {
        // The braces end the first manifest before the snapshot is taken.
        PublishManifest manifest(path);
        ASSERT_TRUE(manifest.load(&error)) << error.toStdString();
        const QString folder = QStringLiteral("sftp://host/shop");
        ASSERT_TRUE(manifest.begin({folder}, &error));
        for (int i = 0; i < 100; ++i) {
            const QByteArray name = "page" + QByteArray::number(i) + ".html";
            ASSERT_TRUE(manifest.recordSent(folder, QString::fromLatin1(name),
                                            {i, QCryptographicHash::hash(name, QCryptographicHash::Sha256)}, &error))
                << error.toStdString();
        }
        ASSERT_TRUE(manifest.compact(&error)) << error.toStdString();
    }
    const QMap<QString, QByteArray> before = FullDisk::files(disk.path());
    // The lambda returns the failure text of whichever step fails, or "written" if compact
    // succeeds, which the comparison below then shows.
    const QString message = disk.whileFull([&] {
        PublishManifest manifest(path);
        QString failure;
        if (!manifest.load(&failure))
            return failure;
        return manifest.compact(&failure) ? QStringLiteral("written") : failure;
    });
    EXPECT_EQ(message, QStringLiteral("Could not write %1: %2").arg(path, disk.reason()));
    EXPECT_EQ(FullDisk::files(disk.path()), before);
}

} // namespace
