#pragma once

#include "ZWJSBridgeObject.h"

// The system object, installed as both "sys" and "console":
//
//   log(…), info(…), warn(…), debug(…), print(…)   one trace line of the arguments' texts
//   error(…)                                        one error trace line
//   alert(text)                                     asks the owner to show the text
//   loadData(path)                                  the file's bytes as a ByteBuffer, if the owner allows
//   hostID                                          the host application's identifier
//
// Output goes to the owner when it is a ZWJSSystemBridgeOwner, else to the trace sink (ZWJSTrace.h).
// Files are read only through the owner, which decides; without one, loadData fails.
class ZWJSBridge_System : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_System, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_System)
public:
    explicit ZWJSBridge_System(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);

    static QString staticConstructorName() { return QStringLiteral("System"); }
    QString constructorName() const override { return staticConstructorName(); }

    // The host application's identifier, for every system object of the process.
    static void setHostID(const QString& identifier);
    static QString hostID();
    QString scriptHostID() const { return hostID(); }

    // Hands a line to the owner or the trace sink.
    void printTraceString(const QString& text, bool isError = false);

    QVariant zwjsCallLog(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallError(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallAlert(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallLoadData(const ZWJSArguments& arguments, ZWJSContext& context);

    // The texts of a call's arguments joined by spaces: texts as they are, plain objects and
    // arrays as JSON, anything else as String() gives it.
    static QString lineFromArguments(const ZWJSArguments& arguments, ZWJSContext& context);

protected:
    static void defineProperties(ZWClassInfo& info);
};
