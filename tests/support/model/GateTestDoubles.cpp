/*
 * Writes the login block's text for a data-action request, once for iOS and once for Android. A
 * stored-login check gets a short call of the request's apply-values function. Every other action
 * gets a whole method whose body splices the request's code pieces in a fixed order.
 */
#include "GateTestDoubles.h"

#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(GateFieldTestClip, LayoutTestClip)

QString FakeLoginService::iosText(const QBTDataActionRequest& r)
{
    if (r.dataAction == QBTDataActionStoredLoginCheck)
        return ZWFormat(QStringLiteral("// stored login check, %@\n%@(@{@\"user\": @\"someone\"});\n"),
                        r.applyValuesToUIFuncName, r.applyValuesToUIFuncName);
    // The arguments fill the %@ and %ld slots in order: method name, action number, instance id,
    // then the disable, collect, enable, success, failure and return-to-login code.
    return ZWFormat(QStringLiteral("- (void)%@\n{\n    // action %ld, instance %@\n%@%@%@    if (self.login) {\n%@    "
                                   "} else {\n%@    }\n%@\n}\n"),
                    r.methodName, r.dataAction, r.instanceId, r.disableUICode, r.collectDataCode, r.enableUICode,
                    r.postSendSuccessCode, r.postSendFailedCode, r.returnToLoginCode);
}

QString FakeLoginService::androidText(const QBTDataActionRequest& r)
{
    if (r.dataAction == QBTDataActionStoredLoginCheck)
        return ZWFormat(QStringLiteral("HashMap<String, String> stored = new HashMap<String, String>();\n%@(stored);\n"),
                        r.applyValuesToUIFuncName);
    return ZWFormat(QStringLiteral("private void %@(View view) {\n    // action %ld, instance %@\n    if (view != null) "
                                   "{\n%@%@%@        if (view.isEnabled()) {\n%@        } else {\n%@        }\n    }\n%@\n}\n"),
                    r.methodName, r.dataAction, r.instanceId, r.disableUICode, r.collectDataCode, r.enableUICode,
                    r.postSendSuccessCode, r.postSendFailedCode, r.returnToLoginCode);
}
