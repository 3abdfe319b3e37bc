#pragma once

#include <QString>
#include <QVariantMap>

// Pieces of the app delegate that the iOS export writes.
class QBTIOSAppDelegateFile {
public:
    // Reads an Objective-C method declaration such as
    //   "- (BOOL)application:(UIApplication *)app openURL:(NSURL *)url options:(NSDictionary *)options;"
    // into "name" ("application"), "returnValue" (the result type without spaces, "BOOL"; absent without
    // parentheses) and "parameters" (the text after the first ":" up to ";", trimmed; absent without ":").
    // `identifier`, when given, receives the selector: the name, then the label of every argument followed
    // by ":" ("application:openURL:options:"; the bare name for a method without arguments). Parentheses
    // inside an argument's type are counted, so block types keep their arguments.
    static QVariantMap _parseMethodDeclarationString(const QString& declaration, QString* identifier = nullptr);
};
