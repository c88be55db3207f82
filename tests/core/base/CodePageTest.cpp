/*
 * Checks the CodePage tables. Pages 1252, 437 and 850 must each decode and re-encode all 256 byte
 * values unchanged. Windows-1252 must refuse text it cannot hold, leave the output buffer
 * untouched and report the first bad character. Asking for page 1251 must give nullptr.
 */
#include "core/base/CodePage.h"

#include <gtest/gtest.h>

using zt::CodePage;

TEST(CodePage, RoundTripsEveryByteOfEachPage)
{
    for (int number : {1252, 437, 850}) {
        const CodePage* cp = CodePage::byNumber(number);
        ASSERT_NE(cp, nullptr);
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(static_cast<char>(b));
        QByteArray back;
        ASSERT_TRUE(cp->encode(cp->decode(all), back)) << number;
        EXPECT_EQ(back, all) << number;
    }
}

TEST(CodePage, RefusesCharactersOutsideThePage)
{
    const CodePage& cp = CodePage::windows1252();
    EXPECT_EQ(cp.decode(QByteArray("\x80\xE9", 2)), QString::fromUtf8("€é"));
    QByteArray out("keep");
    QChar bad;
    EXPECT_FALSE(cp.encode(QString::fromUtf8("abc\u0151"), out, &bad));
    EXPECT_EQ(out, QByteArray("keep"));
    EXPECT_EQ(bad, QChar(0x0151));
    EXPECT_TRUE(cp.checkText(QString::fromUtf8("Café €5")).isEmpty());
    EXPECT_FALSE(cp.checkText(QString::fromUtf8("\U0001F600")).isEmpty());
    EXPECT_EQ(CodePage::byNumber(1251), nullptr);
}
