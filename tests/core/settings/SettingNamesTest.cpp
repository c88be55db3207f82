// The named settings: every name in SettingNames.h is a setting of the key catalogue, spelled as the catalogue spells
// it, so a name cannot drift from the information file's keys.
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettingKeys.h"
#include "support/TestUtil.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

using zt::SettingDef;
using zt::ShopSettingKeys;
using zt::ShopSide;

namespace {

// The header's constants, name and text, as declared.
std::vector<std::pair<QString, QString>> declaredNames()
{
    const QByteArray header =
        zt::test::readFile(QStringLiteral(ZT_FIXTURES_DIR "/../../src/core/settings/SettingNames.h"));
    static const QRegularExpression declaration(QStringLiteral("inline constexpr QStringView (\\w+) = u\"([^\"]*)\";"));
    std::vector<std::pair<QString, QString>> names;
    for (auto it = declaration.globalMatch(QString::fromUtf8(header)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        names.emplace_back(m.captured(1), m.captured(2));
    }
    return names;
}

} // namespace

TEST(SettingNames, EveryNameIsACatalogueSettingSpelledAsTheFileHasIt)
{
    const auto names = declaredNames();
    ASSERT_FALSE(names.empty());
    for (const auto& [constant, text] : names) {
        const bool sided = text.contains(QLatin1String("{S}"));
        for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
            const SettingDef* d = ShopSettingKeys::lookup(text, side);
            ASSERT_NE(d, nullptr) << constant.toStdString() << " = " << text.toStdString();
            QString expected = text;
            expected.replace(QLatin1String("{S}"), QString(zt::sideLetter(side)));
            EXPECT_EQ(d->name(), expected) << constant.toStdString();
            EXPECT_EQ(d->sided, sided) << constant.toStdString();
            if (!sided)
                break;
        }
    }
}
