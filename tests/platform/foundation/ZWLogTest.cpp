/*
 * Checks that each log line starts with the session identifier in brackets, upper-case and without
 * braces, or "<no uuid>" while the identifier is null, followed by two spaces. It also checks that
 * a message holding "%" and passed as an argument prints literally. Signatures are turned into
 * bracketed method names, "-" for members and "+" for static functions. The session identifier is
 * process-wide state, so the first test saves it and restores it at the end.
 */
#include "ZWLog.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(QBTLog, PrefixesTheSessionIdentifier)
{
    // Saved so later tests see the identifier as it was before this one.
    const QUuid saved = QBTLogSessionIdentifier();
    ZWLogCapture capture;

    QBTLogSetSessionIdentifier(QUuid());
    QBTLog(QStringLiteral("before %@"), QStringLiteral("start"));

    const QUuid id = QUuid::createUuid();
    QBTLogSetSessionIdentifier(id);
    QBTLog(QStringLiteral("first"));
    QBTLog(QStringLiteral("second %d"), 2);
    // A message that holds "%" travels as an argument and is never read as a format.
    QBTLog(QStringLiteral("%@"), QStringLiteral("100% of %d %@"));

    const QStringList lines = capture.lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("[<no uuid>]  before start"));
    const QString idText = id.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(lines[1], QStringLiteral("[%1]  first").arg(idText));
    EXPECT_EQ(lines[2], QStringLiteral("[%1]  second 2").arg(idText));
    EXPECT_EQ(lines[3], QStringLiteral("[%1]  100% of %d %@").arg(idText));
    // The identifier text must be exactly 36 hex digits and dashes, then two spaces.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[[0-9A-F-]{36}\\]  ")).match(lines[1]).hasMatch());

    QBTLogSetSessionIdentifier(saved);
}

TEST(ZWLog, PlainLinesAndMethodNames)
{
    ZWLogCapture capture;
    ZWLog(QStringLiteral("** %s: could not write file (%i, %s)"), "-[A b:]", 5, "No space");
    EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("** -[A b:]: could not write file (5, No space)")});

    // Return type, parameter list and qualifiers are dropped, and "::" becomes a space inside the
    // brackets.
    EXPECT_EQ(ZWMethodName("bool QBTDocument::readFromURL(const QString&, ZWError*)"),
              QStringLiteral("-[QBTDocument readFromURL]"));
    EXPECT_EQ(ZWMethodName("static QBTPluginController& QBTPluginController::sharedController()"),
              QStringLiteral("+[QBTPluginController sharedController]"));
}
