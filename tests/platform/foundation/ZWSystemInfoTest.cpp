#include "ZWSHA1.h"
#include "ZWSystemInfo.h"
#include "ZWUUID.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(ZWSystemInfo, ClockAndVersionText)
{
    const double a = ZWReferenceTimeGetCurrent();
    const double b = ZWReferenceTimeGetCurrent();
    EXPECT_GE(b, a);

    const QString version = ZWGetSystemOSVersion();
    EXPECT_FALSE(version.isEmpty());
    // Numbers when the system gives numbers (it does on the Debian systems we build on).
    if (version.front().isDigit()) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch())
            << version.toStdString();
    }
    const QString model = ZWGetSystemModel();
    EXPECT_EQ(model, model.trimmed());
}

TEST(ZWSystemInfo, IdentifiersAndDigests)
{
    const QString a = ZWCreateUUIDString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"))
                    .match(a)
                    .hasMatch())
        << a.toStdString();
    EXPECT_NE(a, ZWCreateUUIDString());
    EXPECT_EQ(ZWUUIDString(ZWUUIDFromString(a.toLower())), a);
    EXPECT_TRUE(ZWUUIDFromString(QStringLiteral("not a uuid")).isNull());

    // The digest is of the UTF-8 bytes: "é" is C3 A9, not a Latin-1 E9.
    EXPECT_EQ(ZWSHA1HexOfUTF8(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(ZWSHA1HexOfUTF8(QStringLiteral("é"), true), QStringLiteral("BF15BE717AC1B080B4F1C456692825891FF5073D"));
    EXPECT_EQ(ZWSHA1OfUTF8(QString()).size(), 20);
}
