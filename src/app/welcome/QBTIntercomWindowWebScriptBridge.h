#pragma once

#include <QObject>
#include <QVariant>

// The object the support chat page's scripts reach as window.TavrinIntercom. Its one operation is
// "log", which the page's console calls with the message and the list of all the console call's
// arguments (passed as they are, not gathered again).
class QBTIntercomWindowWebScriptBridge : public QObject {
    Q_OBJECT
    Q_CLASSINFO("logArguments", "asPassed")
public:
    explicit QBTIntercomWindowWebScriptBridge(QObject* parent = nullptr) : QObject(parent) {}

    // Logs the message, then one line for each element 1 … n − 1 of `args`, n being its "length"
    // rounded (a list's size; a dictionary's "length" member; anything else has none). A page never
    // gets more than kMaxLoggedArguments lines out of one call.
    Q_INVOKABLE void log(const QVariant& message, const QVariant& args);

    static constexpr qint64 kMaxLoggedArguments = 1000;
};
