#include "QBTIOSAppDelegateFile.h"

#include <gtest/gtest.h>

namespace {

TEST(IOSAppDelegateDeclarations, ParsesNameResultParametersAndSelector)
{
    const struct {
        const char* declaration;
        const char* name;
        const char* returnValue; // null: absent
        const char* parameters;  // null: absent
        const char* identifier;
    } cases[] = {
        {"- (BOOL)application:(UIApplication *)app openURL:(NSURL *)url options:(NSDictionary<NSString *, id> *)options;",
         "application", "BOOL", "(UIApplication *)app openURL:(NSURL *)url options:(NSDictionary<NSString *, id> *)options",
         "application:openURL:options:"},
        {"- (void) applicationDidBecomeActive ;", "applicationDidBecomeActive", "void", nullptr, "applicationDidBecomeActive"},
        {"- (void)session:(WCSession *)s didReceiveMessage:(NSDictionary *)m replyHandler:(void (^)(NSDictionary *reply))handler;",
         "session", "void", "(WCSession *)s didReceiveMessage:(NSDictionary *)m replyHandler:(void (^)(NSDictionary *reply))handler",
         "session:didReceiveMessage:replyHandler:"},
        {"- (UIInterfaceOrientationMask)application:(UIApplication *)application supportedInterfaceOrientationsForWindow:(UIWindow *)window",
         "application", "UIInterfaceOrientationMask",
         "(UIApplication *)application supportedInterfaceOrientationsForWindow:(UIWindow *)window",
         "application:supportedInterfaceOrientationsForWindow:"},
        {"- refresh;", "refresh", nullptr, nullptr, "refresh"},
    };
    for (const auto& c : cases) {
        QString identifier;
        const QVariantMap parsed = QBTIOSAppDelegateFile::_parseMethodDeclarationString(QString::fromUtf8(c.declaration), &identifier);
        EXPECT_EQ(parsed.value("name").toString(), QString::fromUtf8(c.name)) << c.declaration;
        EXPECT_EQ(parsed.contains("returnValue"), c.returnValue != nullptr) << c.declaration;
        if (c.returnValue) {
            EXPECT_EQ(parsed.value("returnValue").toString(), QString::fromUtf8(c.returnValue)) << c.declaration;
        }
        EXPECT_EQ(parsed.contains("parameters"), c.parameters != nullptr) << c.declaration;
        if (c.parameters) {
            EXPECT_EQ(parsed.value("parameters").toString(), QString::fromUtf8(c.parameters)) << c.declaration;
        }
        EXPECT_EQ(identifier, QString::fromUtf8(c.identifier)) << c.declaration;
    }
}

} // namespace
