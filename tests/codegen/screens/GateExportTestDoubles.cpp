/*
 * Implements the export side of the gate test doubles: it registers their writers and gives the
 * login service its answers to data-action requests. Each platform entry point first appends the
 * request to its list. It then returns empty text when writesNothing is set. Otherwise it adds one
 * import line, and on iOS one property line, to whichever out-strings were given, and formats the
 * request through iosText or androidText. Tests can then read both what the gate writer handed
 * over and what it placed in the output.
 */
#include "GateExportTestDoubles.h"

#include "PlinthExportWriters.h"
#include "QBTExportRegistration.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(GateFieldTestClip, LayoutTestClip)
ZW_DEFINE_CLASS(RecordingLoginService, QBTProjectNode)

void RegisterGateExportTestWriters()
{
    // The model's writers are registered first, so the two double writers below are added after
    // them.
    QBTExportRegisterWriters();
    QBTExportWriterRegistry::shared().registerWriter<GateFieldTestClipExport>();
    PlinthRegisterSelfWriter<RecordingLoginService>();
}

QString RecordingLoginService::writeIOSCodeForDataAction(const QBTIOSDataActionRequest& request, QBTAppExporter*,
                                                         QString* imports, QString* privateProperties)
{
    // The request is recorded before the writesNothing check, so tests still see every request
    // when no text is returned.
    iosRequests.append(request);
    if (writesNothing)
        return QString();
    // Both out-strings may be null. When given, each is only appended to, so whatever the caller
    // put there stays.
    if (imports)
        *imports += QStringLiteral("#import \"QZLogin.h\"\n");
    if (privateProperties)
        *privateProperties += QStringLiteral("@property (nonatomic) QZLogin *login;\n");
    return iosText(request);
}

QString RecordingLoginService::writeAndroidCodeForDataAction(const QBTDataActionRequest& request, QBTAppExporter*,
                                                             QString* imports)
{
    androidRequests.append(request);
    if (writesNothing)
        return QString();
    if (imports)
        *imports += QStringLiteral("import java.util.HashMap;\n");
    return androidText(request);
}

QString RecordingLoginService::iosText(const QBTDataActionRequest& r)
{
    // A stored-login check only calls the apply function with a fixed dictionary. Every other
    // action gets a whole method that places each code piece of the request: the disable, collect
    // and enable code first, postSendSuccessCode in the if branch, postSendFailedCode in the else
    // branch and returnToLoginCode last.
    if (r.dataAction == QBTDataActionStoredLoginCheck)
        return ZWFormat(QStringLiteral("// stored login check, %@\n%@(@{@\"user\": @\"someone\"});\n"),
                        r.applyValuesToUIFuncName, r.applyValuesToUIFuncName);
    return ZWFormat(QStringLiteral("- (void)%@\n{\n    // action %ld, instance %@\n%@%@%@    if (self.login) {\n%@    "
                                   "} else {\n%@    }\n%@\n}\n"),
                    r.methodName, r.dataAction, r.instanceId, r.disableUICode, r.collectDataCode, r.enableUICode,
                    r.postSendSuccessCode, r.postSendFailedCode, r.returnToLoginCode);
}

QString RecordingLoginService::androidText(const QBTDataActionRequest& r)
{
    // The Android shape matches iOS. A stored-login check hands a new map to the apply function,
    // and other actions wrap their pieces in a method taking a View, with success and failure code
    // split on view.isEnabled().
    if (r.dataAction == QBTDataActionStoredLoginCheck)
        return ZWFormat(QStringLiteral("HashMap<String, String> stored = new HashMap<String, String>();\n%@(stored);\n"),
                        r.applyValuesToUIFuncName);
    return ZWFormat(QStringLiteral("private void %@(View view) {\n    // action %ld, instance %@\n    if (view != null) "
                                   "{\n%@%@%@        if (view.isEnabled()) {\n%@        } else {\n%@        }\n    }\n%@\n}\n"),
                    r.methodName, r.dataAction, r.instanceId, r.disableUICode, r.collectDataCode, r.enableUICode,
                    r.postSendSuccessCode, r.postSendFailedCode, r.returnToLoginCode);
}
