/*
 * Writes the gate screen on top of the menu-screen writer. It adds a settings check for the web
 * service, the stored-login check run when the screen appears, and the unlock and relock actions.
 * Each action hook first asks the menu base; only an empty answer reaches actionCode. actionCode
 * returns a call line and builds the called method through iosMethodText or androidMethodText.
 * Those prefer the data-action writer of the stored login service node and otherwise write a
 * method of their own. The method then goes to exporter->writeMethods under a key per action, with
 * imports and declarations merged under one coalescing id for the gate.
 */
#include "QBTGateFragmentExport.h"

#include "QBTAppExporter.h"
#include "QBTClipContainer.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTExportWriter.h"
#include "QBTGateFragment.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTIOSExporterServices.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractionNeighbours.h"
#include "QBTLoginWebService.h"
#include "QBTScreenExportSupport.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

namespace {

// The same name goes into the data-action request and into the helper this file writes: the iOS
// block in the view-did-appear code and the Android private method. The service's stored-login
// code can therefore call it.
const QString kApplyValuesToUIFuncName = QStringLiteral("applyValuesToUI");
// The two action identifiers the gate handles; any other identifier gets only an error line from
// actionCode.
const QString kUnlock = QStringLiteral("unlock");
const QString kRelock = QStringLiteral("relock");
// The operation strings serve only as prefixes in log lines.
const QString kIOSActionOperation = QStringLiteral(
    "-[QBTGateFragment writeIOSActionMethodForFragmentSpecificInteractEvent:exporter:fromClip:importsPtr:]");
const QString kAndroidActionOperation =
    QStringLiteral("-[QBTGateFragment writeAndroidActionMethodForFragmentSpecificInteractEvent:exporter:fromClip:]");

// The method behind a gate action's call line, and the data action the web-service node writes for it.
QString methodNameForAction(const QString& identifier)
{
    // Unlock calls sendLogin and relock calls clearSavedLogin; any other identifier gets "", which
    // actionCode never uses because it returns before asking.
    if (identifier == kUnlock)
        return QStringLiteral("sendLogin");
    if (identifier == kRelock)
        return QStringLiteral("clearSavedLogin");
    return QString(QLatin1String(""));
}

qint64 dataActionForAction(const QString& identifier)
{
    // Unlock maps to the login data action and relock to logout. Any other identifier maps to a
    // plain send, although actionCode only ever passes the two known identifiers.
    if (identifier == kUnlock)
        return QBTDataActionLogin;
    if (identifier == kRelock)
        return QBTDataActionLogout;
    return QBTDataActionSend;
}

QString instanceIdOf(const QBTInteractEventDescriptor& event)
{
    // The action instance id is written without braces and in upper case, e.g. "{1234abcd-…}"
    // becomes "1234ABCD-…".
    return event.actionInstanceId().toString(QUuid::WithoutBraces).toUpper();
}

// The screen that holds the element (its container's owner), as the project object its class is written for.
QBTFragment* screenHoldingClip(QBTClipBaseElement* clip)
{
    // Answers null when there is no element, when the element is not in a QBTClipContainer, or
    // when the container's owner is not a screen.
    const auto container = clip ? std::dynamic_pointer_cast<QBTClipContainer>(clip->clipContainer()) : nullptr;
    return container ? dynamic_cast<QBTFragment*>(container->owner().get()) : nullptr;
}

QString androidStartActivityCode(const QString& activity, bool clearTop)
{
    // The clear-top flag goes between creating the intent and starting the activity. It is set for
    // relock and success, so earlier activities above the target are closed, and it is left off
    // for failure.
    return ZWFormat(QStringLiteral("Intent intent = new Intent(getActivity(), %@.class);\n%@"
                                   "getActivity().startActivity(intent);\n"),
                    activity, clearTop ? QStringLiteral("intent.addFlags(Intent.FLAG_ACTIVITY_CLEAR_TOP);\n") : QString());
}

QString iosStoredLoginApplyBlock()
{
    // The generated block looks up the property "elem" plus the key with its first letter raised,
    // e.g. key "userName" reads elemUserName. It sets the text only on objects that answer
    // setText:, and logs any exception. The text is not passed through ZWFormat, so its "%@" and
    // "%s" reach the generated code unchanged.
    return QStringLiteral("void (^") + kApplyValuesToUIFuncName +
           QStringLiteral(")(NSDictionary *) = ^(NSDictionary *dict){\n"
                          "    // Given a map of string values, apply them to text fields in the UI by property name\n"
                          "    for (NSString *key in dict) {\n"
                          "        @try {\n"
                          "            UITextField *field = [self valueForKey:[NSString stringWithFormat:@\"elem%@\", "
                          "[[[key substringToIndex:1] uppercaseString] stringByAppendingString:[key substringFromIndex:1]]]];\n"
                          "            if ([field respondsToSelector:@selector(setText:)]) {\n"
                          "                field.text = [dict objectForKey:key];\n"
                          "            }\n"
                          "        } @catch (id exc) {\n"
                          "            NSLog(@\"%s: exc %@\", __func__, exc);\n"
                          "        }\n"
                          "    }\n"
                          "};\n");
}

} // namespace

// The typed reference gives the gate's own settings; the menu base gets the same screen.
QBTGateFragmentExport::QBTGateFragmentExport(QBTGateFragment& screen) : QBTMenuFragmentExport(screen), m_screen(screen)
{
}

std::shared_ptr<QBTIOSDataActionWriting> QBTGateFragmentExport::iosLoginService(QBTAppExporter* exporter) const
{
    // The service is used only while storedLoginService is set. A node without a data-action
    // writer for the platform gives null, and that null sends both the stored-login check and the
    // actions to their no-service paths.
    const QBTProjectNodePtr node = m_screen.storedLoginService() ? m_screen.storedWebServiceInProject() : nullptr;
    return node ? QBTExportWriterFor<QBTIOSDataActionWriting>(*node, exporter) : nullptr;
}

std::shared_ptr<QBTAndroidDataActionWriting> QBTGateFragmentExport::androidLoginService(QBTAppExporter* exporter) const
{
    const QBTProjectNodePtr node = m_screen.storedLoginService() ? m_screen.storedWebServiceInProject() : nullptr;
    return node ? QBTExportWriterFor<QBTAndroidDataActionWriting>(*node, exporter) : nullptr;
}

// The base's messages count only when the base answers NO. A web-service gate without a service
// adds its own message. `messages` is replaced only when something was found, so on success the
// caller's list stays untouched.
bool QBTGateFragmentExport::validateSettingsWithExporter(QBTAppExporter* exporter, QStringList* messages)
{
    QStringList found;
    QStringList base;
    if (!QBTMenuFragmentExport::validateSettingsWithExporter(exporter, &base))
        found += base;
    if (m_screen.gateType() == QBTGateTypeWebService && !m_screen.webServiceInProject())
        found.append(ZWFormat(QStringLiteral("No web service set for Login Gate (%@)"), m_screen.name()));
    if (found.isEmpty())
        return true;
    if (messages)
        *messages = found;
    return false;
}

// --- stored-login check

QString QBTGateFragmentExport::writeIOSViewDidAppearCodeWithExporter(QBTAppExporter* exporter)
{
    // Without a service no code at all is written, not even the apply block. With one, the block
    // comes first so the service's check code can call the applyValuesToUI it defines.
    const std::shared_ptr<QBTIOSDataActionWriting> service = iosLoginService(exporter);
    if (!service)
        return QString(QLatin1String(""));
    QString code = iosStoredLoginApplyBlock();
    QBTDataActionRequest request;
    request.dataAction = QBTDataActionStoredLoginCheck;
    request.applyValuesToUIFuncName = kApplyValuesToUIFuncName;
    const QString check = service->writeIOSCodeForDataAction(request, exporter, nullptr, nullptr);
    // When the service writes nothing for the check, the apply block alone is returned.
    if (!check.isEmpty())
        code += check;
    return code;
}

QString QBTGateFragmentExport::writeAndroidOnStartCodeWithExporter(QBTAppExporter* exporter)
{
    const std::shared_ptr<QBTAndroidDataActionWriting> service = androidLoginService(exporter);
    if (!service)
        return QString(QLatin1String(""));
    QBTDataActionRequest request;
    request.dataAction = QBTDataActionStoredLoginCheck;
    request.applyValuesToUIFuncName = kApplyValuesToUIFuncName;
    const QString code = service->writeAndroidCodeForDataAction(request, exporter, nullptr);
    // A null answer from the service becomes "", so the hook never answers null.
    return code.isNull() ? QString(QLatin1String("")) : code;
}

QString QBTGateFragmentExport::writeAndroidAdditionalMethodsCodeWithExporter(QBTAppExporter*)
{
    // Depends only on the storedLoginService flag, unlike the onStart code, which also needs the
    // node's writer. The generated method maps key "userName" to the resource id "mUserName" and
    // logs any failure to find or set the field.
    if (!m_screen.storedLoginService())
        return QString(QLatin1String(""));
    return QStringLiteral(
        "private void applyValuesToUI(HashMap<String, String> values) {\n"
        "    // Given a map of string values, apply them to text fields in the UI by resource id\n"
        "    Resources resources = getResources();\n"
        "    String packageName = getActivity().getPackageName();\n"
        "    View rootView = getView();\n"
        "    for (HashMap.Entry<String, String> entry : values.entrySet()) {\n"
        "        try {\n"
        "            String key = entry.getKey();\n"
        "            int id = resources.getIdentifier(\"m\"+key.substring(0, 1).toUpperCase()+key.substring(1), \"id\", "
        "packageName);\n"
        "            TextView field = (TextView) rootView.findViewById(id);\n"
        "            field.setText(entry.getValue());\n"
        "        } catch(Exception exc) {\n"
        "            Log.d(\"\", \"applyValuesToUI: exc \"+exc);\n"
        "        }\n"
        "    }\n"
        "}\n\n");
}

// --- actions

QString QBTGateFragmentExport::writeIOSActionMethodForFragmentSpecificInteractEvent(
    const QBTInteractEventDescriptor& event, QBTAppExporter* exporter, QBTClipBaseElement* fromClip, QString* imports)
{
    // Menu actions take precedence: a non-empty answer means the base handled the step, and an
    // empty one means the action belongs to the gate.
    const QString base =
        QBTMenuFragmentExport::writeIOSActionMethodForFragmentSpecificInteractEvent(event, exporter, fromClip, imports);
    if (!base.isEmpty())
        return base;
    return actionCode(event, exporter, fromClip, Platform::IOS);
}

// Same order as the iOS hook: menu base first, then the gate's own action code.
QString QBTGateFragmentExport::writeAndroidActionMethodForFragmentSpecificInteractEvent(
    const QBTInteractEventDescriptor& event, QBTAppExporter* exporter, QBTClipBaseElement* fromClip)
{
    const QString base =
        QBTMenuFragmentExport::writeAndroidActionMethodForFragmentSpecificInteractEvent(event, exporter, fromClip);
    if (!base.isEmpty())
        return base;
    return actionCode(event, exporter, fromClip, Platform::Android);
}

// Returns only the call line for the generated action code; the method it calls is handed to the
// exporter as a side effect. Without an exporter only the call line comes back.
QString QBTGateFragmentExport::actionCode(const QBTInteractEventDescriptor& event, QBTAppExporter* exporter,
                                          QBTClipBaseElement* fromClip, Platform platform)
{
    const QString operation = platform == Platform::IOS ? kIOSActionOperation : kAndroidActionOperation;
    const ZWObjectPtr target = event.targetInProject();
    const auto action = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(target);
    if (!action)
        ZWLog(QStringLiteral("** %s: invalid action: %@"), operation, target);
    // A missing action gives an empty identifier and takes the unknown-action path, after the
    // invalid-action log line above.
    const QString identifier = action ? action->identifier() : QString();

    QString code;
    if (identifier != kUnlock && identifier != kRelock) {
        // No method is written for an unknown action, so no call line may refer to one.
        code += ZWFormat(QStringLiteral("// ** error: unknown action: %@\n"), identifier);
        ZWLog(QStringLiteral("** %s, '%@', unknown action id: '%@'"), operation, m_screen.name(), identifier);
        return code;
    }
    code += ZWFormat(QStringLiteral("// '%@' action\n"), action->name());
    const QString methodName = methodNameForAction(identifier);
    // The call line relies on the surrounding generated code: on iOS it sends "[self sendLogin];",
    // and on Android it calls "fragment.sendLogin(view);", so `fragment` and `view` must be in
    // scope there.
    code += ZWFormat(platform == Platform::IOS ? QStringLiteral("[self %@];\n") : QStringLiteral("fragment.%@(view);\n"),
                     methodName);

    // imports starts empty but non-null, while privateDecls stays null unless the iOS service path
    // sets it. Android therefore always passes null declarations on.
    QString imports(QLatin1String(""));
    QString privateDecls;
    const QString method = platform == Platform::IOS
                               ? iosMethodText(action, methodName, event, exporter, fromClip, &imports, &privateDecls)
                               : androidMethodText(action, methodName, event, exporter, &imports);

    // Each action's method has its own key, so a class that uses both actions gets both methods. Their
    // imports and declarations share the gate's coalescing id and are merged line by line: both actions
    // may need the same ones, and the class must declare them once.
    const QString coalescingId = ZWFormat(QStringLiteral("fragmentSpecificInteract_%@"), m_screen.name());
    ZWOrderedMap methods;
    // The key joins the coalescing id and the identifier, e.g. gate "Login" with unlock gives
    // "fragmentSpecificInteract_Login_unlock".
    methods.setValue(method, coalescingId + QStringLiteral("_") + identifier);
    // Methods and imports are filed under the screen that holds the tapped element, the class that
    // contains the call line. The gate itself is used when there is no such screen.
    QBTFragment* holder = screenHoldingClip(fromClip);
    const ZWObject* projectObject =
        holder ? static_cast<const ZWObject*>(holder) : static_cast<const ZWObject*>(&m_screen);
    if (exporter) {
        // With nothing written yet under the coalescing id, the new text passes through unchanged.
        // Otherwise each non-empty new line missing from the written text is appended, e.g.
        // written "#import \"A.h\"\n" plus new "#import \"A.h\"\n#import \"B.h\"\n" gives "#import
        // \"A.h\"\n#import \"B.h\"\n".
        const auto merged = [&coalescingId](const std::shared_ptr<ZWOrderedMap>& written, const QString& text) {
            if (!written || !written->allKeys().contains(coalescingId))
                return text;
            QString result = written->valueForKey(coalescingId).toString();
            const QStringList have = result.split(QLatin1Char('\n'));
            for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (!have.contains(line))
                    result += line + QLatin1Char('\n');
            }
            return result;
        };
        const QString allImports = merged(exporter->_importsWrittenInExportForProjectObject(projectObject), imports);
        const QString allDecls =
            privateDecls.isNull()
                ? privateDecls
                : merged(exporter->_privateHeaderDeclsWrittenInExportForProjectObject(projectObject), privateDecls);
        exporter->writeMethods(&methods, allImports, allDecls, coalescingId, projectObject);
    }
    return code;
}

QString QBTGateFragmentExport::iosMethodText(const std::shared_ptr<QBTCustomInteractEventAction>& action,
                                             const QString& methodName, const QBTInteractEventDescriptor& event,
                                             QBTAppExporter* exporter, QBTClipBaseElement* fromClip, QString* imports,
                                             QString* privateDecls)
{
    const QString& operation = kIOSActionOperation;
    // An empty name means there is no exporter, no element, or no name, and the callers then skip
    // that element.
    const auto varName = [exporter](const ZWObject* clip) {
        return exporter && clip ? exporter->varNameForWrittenClip(clip) : QString();
    };
    // Disabling always ends editing, so the keyboard is dismissed before the request; the progress
    // indicator, when written, animates between disable and enable.
    QString disableCode = QStringLiteral("[self.view endEditing:YES];\n");
    QString enableCode(QLatin1String(""));
    QString collectCode(QLatin1String(""));
    if (const QString v = varName(m_screen.progressIndicatorClip().get()); !v.isEmpty()) {
        disableCode += ZWFormat(QStringLiteral("[self.%@ startAnimating];\n"), v);
        enableCode += ZWFormat(QStringLiteral("[self.%@ stopAnimating];\n"), v);
    }
    // Each data-source element with a variable gets a collection line that declares a local named
    // after the sanitized element name. Unsupported types get an error comment in the generated
    // code instead. Each element is logged with its expression.
    for (const QBTClipBaseElementPtr& element : m_screen.allDataSourceClips()) {
        const QString v = varName(element.get());
        if (v.isEmpty())
            continue;
        QString expression;
        if (const auto hook = QBTExportWriterFor<QBTIOSDataCollectionHook>(*element, exporter))
            expression = hook->dataCollectionExpressionForIOSControlWithExporter(exporter, QStringLiteral("self.") + v)
                             .value_or(QString());
        if (!expression.isEmpty())
            collectCode += ZWFormat(QStringLiteral("id %@ = %@;\n"),
                                    QBTAppExporter::sanitizeNameForSourceCode(element->name()), expression);
        else
            collectCode += ZWFormat(
                QStringLiteral("// CODEGEN ERROR: should collect data from '%@', but its datatype is unsupported\n"), v);
        ZWLog(QStringLiteral("login gate, clip %@, data collection expression: %@"), v, expression);
        // Image elements still give data but are never disabled or re-enabled.
        if (!element->classInfo().isSubclassOf(QStringLiteral("QBTImageClip"))) {
            disableCode += ZWFormat(QStringLiteral("self.%@.enabled = NO;\n"), v);
            enableCode += ZWFormat(QStringLiteral("self.%@.enabled = YES;\n"), v);
        }
    }
    // The element that triggered the action is disabled as well, so it cannot be tapped twice
    // during the request.
    if (const QString t = varName(fromClip); !t.isEmpty()) {
        disableCode += ZWFormat(QStringLiteral("self.%@.enabled = NO;\n"), t);
        enableCode += ZWFormat(QStringLiteral("self.%@.enabled = YES;\n"), t);
    }
    // Transitions need an exporter that offers the iOS interaction services. Without one, or
    // without a target, the code is "", which keeps the indenting and formatting below valid.
    auto* transitions = dynamic_cast<QBTIOSInteractionExporterServices*>(exporter);
    const auto transition = [&](const ZWObjectPtr& target) {
        const QString text = target && transitions
                                 ? transitions->writeIOSTransitionCodeForFragment(target, QStringLiteral("viewCtrl"), event)
                                 : QString();
        return text.isNull() ? QString(QLatin1String("")) : text;
    };
    const QString successCode = transition(m_screen.targetInProject_onSuccess());
    const QString failureCode = transition(m_screen.targetInProject_onFailure());
    // The defaults key is the class prefix, the gate name and "ViewController_loginAuthenticated",
    // e.g. prefix "AB" and gate "Login" give "ABLoginViewController_loginAuthenticated". The
    // password unlock sets it, and the password relock removes it.
    const QString flagKey = ZWFormat(QStringLiteral("%@%@ViewController_loginAuthenticated"),
                                     QBTIOSClassPrefixOfExporter(exporter), m_screen.name());

    // Return-to-login code: back to the gate's controller on the navigation stack.
    QString returnToLogin;
    if (action->identifier() == kRelock) {
        returnToLogin = QStringLiteral("// Return to login screen\n");
        const QString gateClass = exporter ? exporter->classNameForFragment(&m_screen) : QString();
        // Without a class name only the header comment line remains, and no import is added.
        if (gateClass.isEmpty()) {
            ZWLog(QStringLiteral("** %s: no target class for %@"), operation, &m_screen);
        } else {
            auto* holder = dynamic_cast<QBTMenuFragment*>(screenHoldingClip(fromClip));
            // In a drawer menu the navigation stack is reached through the delegate, otherwise
            // through the controller itself. The search walks from the innermost navigation
            // controller outward and checks each stack newest first for the gate's class.
            const QString navOwner = holder && holder->menuFormat() == QBTMenuFormatDrawer
                                         ? QStringLiteral("(id)self.delegate")
                                         : QStringLiteral("self");
            // The doubled percent signs come out as single ones, so the generated NSLog keeps its
            // own %s and %@.
            const QString search = ZWFormat(
                QStringLiteral(
                    "Class cls = [%@ class];\n%@ *viewCtrl = nil;\nUINavigationController *nav = [%@ "
                    "parentNavigationController];\nwhile (nav && !viewCtrl) {\n    for (viewCtrl in "
                    "nav.viewControllers.reverseObjectEnumerator) {\n        if ([viewCtrl isKindOfClass:cls]) {\n"
                    "            break;\n        }\n    }\n    if ( !viewCtrl) nav = (id)nav.parentViewController;\n}\n\n"
                    "if (viewCtrl) {\n    viewCtrl.modalTransitionStyle = UIModalTransitionStyleCoverVertical;\n    \n"
                    "    [nav popToViewController:viewCtrl animated:YES];\n} else {\n    NSLog(@\"** %%s: unable to "
                    "find login screen (%%@) in the navigation stack\", __func__, NSStringFromClass(cls));\n}\n"),
                gateClass, gateClass, navOwner);
            // The braces keep the search's locals (cls, viewCtrl, nav) from clashing with the rest
            // of the generated method.
            returnToLogin += QStringLiteral("{\n") + VivuIndentedString(search, 4) + QStringLiteral("}");
            *imports += ZWFormat(QStringLiteral("#import \"%@.h\"\n"), gateClass);
        }
    }

    // With a service, every code piece goes in indented by 4. A non-empty answer adds the
    // service's imports and replaces the declarations with its private properties. An empty answer
    // falls through to the method written here.
    if (const std::shared_ptr<QBTIOSDataActionWriting> service = iosLoginService(exporter)) {
        QBTDataActionRequest request;
        request.dataAction = dataActionForAction(action->identifier());
        request.methodName = methodName;
        request.instanceId = instanceIdOf(event);
        request.postSendSuccessCode = VivuIndentedString(successCode, 4);
        request.postSendFailedCode = VivuIndentedString(failureCode, 4);
        request.disableUICode = VivuIndentedString(disableCode, 4);
        request.enableUICode = VivuIndentedString(enableCode, 4);
        request.collectDataCode = VivuIndentedString(collectCode, 4);
        request.returnToLoginCode = VivuIndentedString(returnToLogin, 4);
        QString serviceImports(QLatin1String(""));
        QString privateProperties;
        const QString text = service->writeIOSCodeForDataAction(request, exporter, &serviceImports, &privateProperties);
        if (!text.isEmpty()) {
            *imports += serviceImports;
            *privateDecls = privateProperties;
            return text;
        }
    }

    QString method = ZWFormat(QStringLiteral("- (void)%@\n{\n"), methodName);
    // A password gate's unlock compares the password element's text with the escaped stored
    // password. A match sets the defaults flag and calls _tryLogin, which runs the success code
    // only while the flag is set; a mismatch runs the failure code.
    if (m_screen.gateType() == QBTGateTypePassword && action->identifier() == kUnlock) {
        const QString password =
            m_screen.passwordProvidingClip() ? varName(m_screen.passwordProvidingClip().get()) : QString();
        method += ZWFormat(QStringLiteral("    // This is the 'simple password' unlock from Gorvane Zavira.\n"
                                          "    // You probably don't want to use this in production code.\n"
                                          "    NSString *pass = self.%@.text;\n"
                                          "    if ([pass isEqualToString:@\"%@\"]) {\n"
                                          "        [[NSUserDefaults standardUserDefaults] setBool:YES forKey:@\"%@\"];\n"
                                          "        [self _tryLogin];\n"
                                          "    } else {\n%@\n    }\n"),
                           password, QBTAppExporter::escapeStringForSourceCode(m_screen.singlePassword()), flagKey,
                           VivuIndentedString(failureCode, 8));
        // Closes the unlock method; _tryLogin follows as a second method in the same text, so both
        // are filed under one key.
        method += QStringLiteral("}\n\n");
        method += ZWFormat(QStringLiteral("- (void)_tryLogin\n{\n    if ([[NSUserDefaults standardUserDefaults] "
                                          "boolForKey:@\"%@\"]) {\n%@    }\n}\n"),
                           flagKey, VivuIndentedString(successCode, 8));
        return method;
    }
    // Every call line has its method: without a node's text, signing in can only fail, and signing out
    // forgets a stored password login and returns to the gate.
    if (action->identifier() == kUnlock) {
        // Without a service an unlock can only run the failure code.
        method += VivuIndentedString(failureCode, 4);
    } else {
        // Relocking a password gate first removes the defaults flag, so _tryLogin no longer
        // passes, and then returns to the gate.
        if (m_screen.gateType() == QBTGateTypePassword)
            method += ZWFormat(QStringLiteral("    [[NSUserDefaults standardUserDefaults] removeObjectForKey:@\"%@\"];\n"),
                               flagKey);
        method += VivuIndentedString(returnToLogin, 4) + QStringLiteral("\n");
    }
    method += QStringLiteral("}\n");
    return method;
}

QString QBTGateFragmentExport::androidMethodText(const std::shared_ptr<QBTCustomInteractEventAction>& action,
                                                 const QString& methodName, const QBTInteractEventDescriptor& event,
                                                 QBTAppExporter* exporter, QString* imports)
{
    const QString& operation = kAndroidActionOperation;
    // Activity names come only from an exporter that offers the Android screen services; otherwise
    // every activity is empty.
    auto* services = dynamic_cast<QBTAndroidScreenExportServices*>(exporter);
    // Every screen is named before any is written, so a target written later in the run has its name.
    const auto activityOf = [services](const ZWObjectPtr& node) {
        const auto* screen = dynamic_cast<const TBNNode*>(node.get());
        return services && screen ? services->activityClassNameForFragment(screen) : QString();
    };

    QString returnToLogin(QLatin1String(""));
    if (action->identifier() == kRelock) {
        // The gate's own activity is found through its shared owner; when that cannot be locked,
        // or has no name, the failure is logged and relock gets no return code.
        const QString activity = activityOf(std::const_pointer_cast<ZWObject>(m_screen.weak_from_this().lock()));
        if (activity.isEmpty())
            ZWLog(QStringLiteral("** %s: no target class for %@"), operation, &m_screen);
        else
            returnToLogin = QStringLiteral("{\n") + VivuIndentedString(androidStartActivityCode(activity, true), 4) +
                            QStringLiteral("}");
    }
    ZWLog(QStringLiteral("%s, type %ld, webservice %@"), operation, qint64(m_screen.gateType()),
          m_screen.storedWebServiceInProject());

    // A single-password gate only adds a warning here. The Android path has no password check of
    // its own, and without a service the unlock method written below does nothing.
    if (m_screen.gateType() == QBTGateTypePassword && action->identifier() == kUnlock && exporter)
        exporter->warnings().append(ZWFormat(
            QStringLiteral("Login Gate (%@) checks a single password, which the Android app cannot do: the Android "
                           "app cannot unlock it"),
            m_screen.name()));

    // The service path disables the data-source elements and shows the progress view while the
    // request runs. It collects each element's text into a String named after the sanitized
    // element name.
    if (const std::shared_ptr<QBTAndroidDataActionWriting> service = androidLoginService(exporter)) {
        const auto varName = [exporter](const ZWObject* clip) {
            return exporter && clip ? exporter->varNameForWrittenClip(clip) : QString();
        };
        QString disableCode(QLatin1String(""));
        QString enableCode(QLatin1String(""));
        QString collectCode(QLatin1String(""));
        if (const QString v = varName(m_screen.progressIndicatorClip().get()); !v.isEmpty()) {
            disableCode += ZWFormat(QStringLiteral("%@.setVisibility(View.VISIBLE);\n"), v);
            enableCode += ZWFormat(QStringLiteral("%@.setVisibility(View.INVISIBLE);\n"), v);
        }
        for (const QBTClipBaseElementPtr& element : m_screen.allDataSourceClips()) {
            const QString v = varName(element.get());
            if (v.isEmpty())
                continue;
            disableCode += ZWFormat(QStringLiteral("%@.setEnabled(false);\n"), v);
            enableCode += ZWFormat(QStringLiteral("%@.setEnabled(true);\n"), v);
            collectCode += ZWFormat(QStringLiteral("String %@ = %@.getText().toString();\n"),
                                    QBTAppExporter::sanitizeNameForSourceCode(element->name()), v);
        }
        const QString success = activityOf(m_screen.targetInProject_onSuccess());
        const QString failure = activityOf(m_screen.targetInProject_onFailure());
        QBTDataActionRequest request;
        request.dataAction = dataActionForAction(action->identifier());
        request.methodName = methodName;
        request.instanceId = instanceIdOf(event);
        // Success starts its activity with clear-top, failure without. A missing target gives
        // empty code; these pieces are indented by 8 and the return code by 4.
        request.postSendSuccessCode =
            VivuIndentedString(success.isEmpty() ? QString() : androidStartActivityCode(success, true), 8);
        request.postSendFailedCode =
            VivuIndentedString(failure.isEmpty() ? QString() : androidStartActivityCode(failure, false), 8);
        request.disableUICode = VivuIndentedString(disableCode, 8);
        request.enableUICode = VivuIndentedString(enableCode, 8);
        request.collectDataCode = VivuIndentedString(collectCode, 8);
        request.returnToLoginCode = VivuIndentedString(returnToLogin, 4);
        QString serviceImports(QLatin1String(""));
        const QString text = service->writeAndroidCodeForDataAction(request, exporter, &serviceImports);
        if (!text.isEmpty()) {
            *imports = serviceImports;
            return text;
        }
    }
    // The fallback method has only a comment, so the call line written by actionCode still
    // compiles.
    return ZWFormat(QStringLiteral("private void %@(View view) {\n    // this is the login action\n}\n"), methodName);
}
