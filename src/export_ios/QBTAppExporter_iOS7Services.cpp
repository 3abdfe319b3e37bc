// The iOS exporter's services to screen writers, element hooks and project nodes: names, data access,
// localized texts, navigation code and the utility classes.

#include "QBTAppExporter_iOS7.h"
#include "QBTExportWriter.h"
#include "QBTFragmentWriter_iOS7.h"

#include "QBTAppPatchTraits.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetSaveCodeWriting.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTMenuFragment.h"
#include "QBTSwitchNode.h"
#include "TBNMutablePatch.h"
#include "ZWStringFormat.h"

namespace {

// These are the screen-type codes passed as targetScreenType to
// writeIOSTransitionCodeForViewControllerClassName, which only tests them for equality.
enum : qint64 {
    kScreenTypePlain = 0,
    kScreenTypeNavBar = 1,
    kScreenTypeTabBar = 2,
    kScreenTypeSwitch = 3,
};

// Gives a format only for objects that implement QBTMenuFormatting. Any other object, null
// included, gives nullopt, which compares unequal to every format tested below.
std::optional<quint64> menuFormatOf(const ZWObject* object)
{
    if (const auto* menu = dynamic_cast<const QBTMenuFormatting*>(object))
        return menu->menuFormat();
    return std::nullopt;
}

// Produces the Objective-C BOOL literal used in the generated code.
QString yesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

} // namespace

// --- names

QString QBTAppExporter_iOS7::varNameForDataSheet(const TBNNode* dataSheet)
{
    // Null gives an empty name, and class names shorter than 5 characters fall back to the node's
    // own name. Otherwise the first three characters are dropped and the fourth is lowercased, so
    // "ABCPeopleSheet" gives "peopleSheet".
    if (!dataSheet)
        return QString();
    const QString className = classNameForWrittenFragment(dataSheet);
    if (className.size() < 5)
        return dataSheet->name();
    return className.mid(3, 1).toLower() + className.mid(4);
}

QString QBTAppExporter_iOS7::_writeObjCPropertyNamed(const QString& name, qint64)
{
    // Emits one property line; the name "header" gives @property (nonatomic) UIView *header;.
    return ZWFormat(QStringLiteral("@property (nonatomic) UIView *%@;\n"), name);
}

QString QBTAppExporter_iOS7::_writePropertyDeclNamed(const QString& name)
{
    return _writeObjCPropertyNamed(name, -1);
}

// --- data access

QString QBTAppExporter_iOS7::appDelegateClassName() const
{
    // With prefix "XY" this gives XYAppDelegate; the data-access expressions below cast the shared
    // application delegate to this class.
    return ZWFormat(QStringLiteral("%@AppDelegate"), m_classPrefix);
}

QString QBTAppExporter_iOS7::_writeImportsForDataSlotAccess()
{
    // The delegate's header is imported so generated code can use the class that the accessors
    // below cast to.
    return ZWFormat(QStringLiteral("#import \"%@.h\"\n"), appDelegateClassName());
}

QString QBTAppExporter_iOS7::_writeDataAccessForDataSlotNamed(const QString& slotName)
{
    const QString variable = _varNameForDataSlotNamed(slotName);
    // An unknown slot gives an empty variable name, and the method then returns an empty
    // expression instead of a property access on nothing.
    if (variable.isEmpty())
        return QString();
    // With prefix XY and variable score this gives ((XYAppDelegate
    // *)UIApplication.sharedApplication.delegate).score.
    return ZWFormat(QStringLiteral("((%@ *)UIApplication.sharedApplication.delegate).%@"), appDelegateClassName(), variable);
}

QString QBTAppExporter_iOS7::_writeDataAccessForDataSlotsAsMap()
{
    // Uses message-send syntax for the shared application instead of the dot syntax used
    // elsewhere; both forms reach the same delegate.
    return ZWFormat(QStringLiteral("((%@ *)[UIApplication sharedApplication].delegate).dataSlotValues"),
                    appDelegateClassName());
}

QString QBTAppExporter_iOS7::_writeDataAccessForDataSheetNamed(const QString& sheetName)
{
    const QString variable = _varNameForDataSheetNamed(sheetName);
    // As with data slots, an unknown sheet gives an empty expression.
    if (variable.isEmpty())
        return QString();
    return ZWFormat(QStringLiteral("((%@ *)UIApplication.sharedApplication.delegate).%@"), appDelegateClassName(), variable);
}

QString QBTAppExporter_iOS7::localizedStringExpressionForKey(const QString& key, const QString& value)
{
    // The fragment currently being exported decides. Only when its owner has a localization sheet
    // and the key is non-empty does the code call the prefixed lookup, for example
    // XYLocalizedString(@"title", @""). Otherwise the value is written as an Objective-C literal.
    const auto fragment = topmostExportingProjectObjectOfClass<QBTFragment>();
    const auto* graph = fragment ? dynamic_cast<const QBTAppPatchTraits*>(fragment->owner()) : nullptr;
    if (graph && graph->localizationSheet() && !key.isEmpty())
        return ZWFormat(QStringLiteral("%@LocalizedString(@\"%@\", @\"\")"), m_classPrefix, key);
    return ZWFormat(QStringLiteral("@\"%@\""), value);
}

// --- transitions

QString QBTAppExporter_iOS7::writeIOSTransitionCodeForFragment(const TBNNode* target, const QString& varName,
                                                               const QBTInteractEventDescriptor& interactEventDesc)
{
    if (!target)
        return QString();
    // Switch targets take their name from their data slot, which is resolved to a class at run
    // time; other targets use classNameForFragment. A missing name yields no code.
    const auto* switchNode = dynamic_cast<const QBTSwitchNode*>(target);
    const QString className = switchNode ? (switchNode->dataSlot() ? switchNode->dataSlot()->name() : QString())
                                         : classNameForFragment(target);
    if (className.isEmpty())
        return QString();

    // Page indices from the event descriptor are reduced by 1, so storypoint 3 becomes page 2.
    // Without a matching subtarget, pageIndex stays -1, and then no page code is generated.
    const QVariantMap subtargets = interactEventDesc.subtargetInfo();
    qint64 pageIndex = -1;
    const auto* multiPage = dynamic_cast<const QBTMultiPageScreenExporting*>(target);
    if (multiPage && multiPage->exportsAsMultiPageScreen() &&
        subtargets.contains(kQBTInteractEventSubtarget_StorypointIndex))
        pageIndex = subtargets.value(kQBTInteractEventSubtarget_StorypointIndex).toLongLong() - 1;
    else if (dynamic_cast<const QBTMenuFragment*>(target) && menuFormatOf(target) == QBTMenuFormatTabBar &&
             subtargets.contains(kQBTInteractEventSubtarget_TabIndex))
        pageIndex = subtargets.value(kQBTInteractEventSubtarget_TabIndex).toLongLong() - 1;

    const auto* screen = dynamic_cast<const QBTFragment*>(target);
    // Later checks win: a nav bar overrides a tab bar, and a switch overrides both.
    qint64 screenType = kScreenTypePlain;
    if (menuFormatOf(target) == QBTMenuFormatTabBar)
        screenType = kScreenTypeTabBar;
    if (screen && screen->hasNavBar())
        screenType = kScreenTypeNavBar;
    if (switchNode)
        screenType = kScreenTypeSwitch;
    const auto* menu = dynamic_cast<const QBTMenuFragment*>(target);
    // Back navigation comes from the menu fragment if the target is one, otherwise from the
    // multi-page interface, and otherwise it is false.
    const bool allowBack = menu ? menu->allowsBackNavigationInNavBar()
                                : multiPage ? multiPage->allowsBackNavigationInNavBar() : false;
    // The stack operation is passed on as a number: 1 pushes, 0 pops back to the controller, and
    // any other value adds no stack code.
    return writeIOSTransitionCodeForViewControllerClassName(className, varName, screenType, pageIndex, allowBack,
                                                            qint64(interactEventDesc.screenStackOperation()),
                                                            interactEventDesc.animationId(),
                                                            interactEventDesc.animationProperties());
}

QString QBTAppExporter_iOS7::writeIOSTransitionCodeForFragment(const ZWObjectPtr& target, const QString& varName,
                                                               const QBTInteractEventDescriptor& interactEventDesc)
{
    // A target that is not a node casts to null and so produces an empty string.
    return writeIOSTransitionCodeForFragment(dynamic_cast<const TBNNode*>(target.get()), varName, interactEventDesc);
}

QString QBTAppExporter_iOS7::writeIOSTransitionCodeForViewControllerClassName(
    const QString& className, const QString& varName, qint64 targetScreenType, qint64 goToPageIndex,
    bool allowBackNavigation, qint64 screenStackOperation, const QString& animationId,
    const QVariantMap& animationProperties)
{
    // The fragment being exported, not the target, chooses the path. Its menu format selects the
    // drawer or custom-tab code; otherwise the go-to template is used, shaped by nesting and by
    // the fragment's nav bar.
    const auto current = topmostExportingProjectObjectOfClass<QBTFragment>();
    const bool isNested = current && dynamic_cast<const QBTNestableFragmentTraits*>(current.get());
    const bool currentHasNavBar = current && current->hasNavBar();
    // Any animation id means animated. Only fade-in, or a custom transition of type flip or curl,
    // changes the style from cover-vertical.
    const bool animated = !animationId.isEmpty();

    QString style = QStringLiteral("UIModalTransitionStyleCoverVertical");
    if (animationId == kQBTAnimateAction_FadeIn) {
        style = QStringLiteral("UIModalTransitionStyleCrossDissolve");
    } else if (animationId == kQBTAnimateAction_Custom) {
        const QString type = animationProperties.value(QStringLiteral("customTransitionType")).toString();
        if (type == QLatin1String("flip"))
            style = QStringLiteral("UIModalTransitionStyleFlipHorizontal");
        else if (type == QLatin1String("curl"))
            style = QStringLiteral("UIModalTransitionStylePartialCurl");
    }

    QString pageCode;
    // A tab-bar target selects its page by index, so index 2 gives [vc setSelectedIndex:2];. Other
    // targets call goToPage: only if they respond to it at run time.
    if (goToPageIndex >= 0) {
        pageCode = targetScreenType == kScreenTypeTabBar
                       ? ZWFormat(QStringLiteral("[%@ setSelectedIndex:%ld];\n"), varName, goToPageIndex)
                       : ZWFormat(QStringLiteral("if ([%@ respondsToSelector:@selector(goToPage:)]) [(id)%@ goToPage:%ld];\n"),
                                  varName, varName, goToPageIndex);
    }

    QString classCode;
    // For a switch, className holds the data-slot name. The class is looked up through the
    // delegate at run time, and the generated code throws if none is found.
    if (targetScreenType == kScreenTypeSwitch) {
        classCode = ZWFormat(
            QStringLiteral("%@ *appDelegate = (%@ *)UIApplication.sharedApplication.delegate;\n"
                           "Class cls = [appDelegate viewControllerClassByScreenName:appDelegate.%@];\n"
                           "if ( !cls) {\n"
                           "    @throw [NSException exceptionWithName:NSGenericException reason:@\"Unable to determine Go "
                           "to target\" userInfo:nil];\n"
                           "}"),
            appDelegateClassName(), appDelegateClassName(), _varNameForDataSlotNamed(className));
    } else {
        classCode = ZWFormat(QStringLiteral("Class cls = [%@ class];"), className);
    }

    const std::optional<quint64> currentMenuFormat = menuFormatOf(current.get());
    // Inside a drawer, the drawer's delegate presents the controller, so the go-to template is not
    // used. The page index is passed as is, -1 when there is none.
    if (currentMenuFormat == QBTMenuFormatDrawer) {
        return ZWFormat(
            QStringLiteral("if ([self.delegate respondsToSelector:@selector(drawer:shouldPresentViewControllerOfClass:"
                           "animated:transitionStyle:pageIndex:addToNav:addOnTopOfNavStack:)]) {\n%@\n"
                           "    [self.delegate drawer:self shouldPresentViewControllerOfClass:cls animated:%@ "
                           "transitionStyle:%@ pageIndex:%ld addToNav:%@ addOnTopOfNavStack:%@];\n}\n"),
            VivuIndentedString(classCode, 4), yesNo(animated), style, goToPageIndex, yesNo(true),
            yesNo(screenStackOperation == 1));
    }

    // Both custom-tab branches share this presentation. If a controller is already presented, it
    // is dismissed without animation and the new one is presented in the completion block;
    // otherwise the current superview is kept as containerView first.
    const QString presentation = ZWFormat(
        QStringLiteral("%@.modalPresentationStyle = UIModalPresentationCustom;\n%@.transitioningDelegate = (id)self;\n"
                       "if (self.presentedViewController) {\n"
                       "    [self dismissViewControllerAnimated:NO\n"
                       "                             completion:^{\n"
                       "                                 [self.containerView addSubview:self.view];\n"
                       "                                 [self presentViewController:%@ animated:YES completion:NULL];\n"
                       "                             }];\n"
                       "} else {\n"
                       "    self.containerView = self.view.superview;\n"
                       "    [self presentViewController:%@ animated:YES completion:NULL];\n"
                       "}\n"),
        varName, varName, varName, varName);
    // A custom-tab target that is not a switch has a known class, so it is allocated directly by
    // name.
    if (currentMenuFormat == QBTMenuFormatCustomTab && targetScreenType != kScreenTypeSwitch)
        return ZWFormat(QStringLiteral("%@ *%@ = [[%@ alloc] init];\n"), className, varName, className) + pageCode +
               presentation;
    if (currentMenuFormat == QBTMenuFormatCustomTab) {
        // A switch target: the class is looked up at run time as the go-to template does, then the new
        // controller is presented as the custom tab presents its screens.
        return classCode + QStringLiteral("\n") +
               ZWFormat(QStringLiteral("UIViewController *%@ = [[cls alloc] init];\n"), varName) + pageCode + presentation;
    }

    // The data-sheet row hand-over is included only for nested fragments or for fragments that
    // generate data-sheet methods. It goes into DYNAMIC_UPDATE for a push, and indented into
    // DYNAMIC_UPDATE_NEW for any other operation.
    const QString handOver =
        isNested || (current && current->generatesDataSheetMethods())
            ? QStringLiteral("\nif ([viewCtrl respondsToSelector:@selector(takeValuesFromDataSheet:atRow:)] && _dataSheet) {\n"
                             "    [(id)viewCtrl takeValuesFromDataSheet:_dataSheet atRow:_dataSheetRowIndex];\n}\n")
            : QStringLiteral("");
    QString popCode;
    if (screenStackOperation == 1)
        popCode = QStringLiteral("[viewCtrl removeFromParentViewController];\n[nav pushViewController:viewCtrl animated:{{ANIMATED}}];");
    else if (screenStackOperation == 0)
        popCode = QStringLiteral("[nav popToViewController:viewCtrl animated:{{ANIMATED}}];");
    QString hideBackButton;
    // The back button is always hidden when back navigation is not allowed. Nested screens follow
    // the nav bar's hidden state at run time. Otherwise it is hidden only when going to a nav-bar
    // screen from a screen without one.
    if (!allowBackNavigation)
        hideBackButton = QStringLiteral("YES");
    else if (isNested)
        hideBackButton = QStringLiteral("nav.isNavigationBarHidden");
    else
        hideBackButton = yesNo(targetScreenType == kScreenTypeNavBar && !currentHasNavBar);

    // A switch target is declared as UIViewController because its real class is known only at run
    // time.
    return fillCodeTemplate(
        readCodeTemplate(QStringLiteral("ios_viewcontroller_goto")),
        {
            {QStringLiteral("{{TARGETCLASS}}"),
             targetScreenType == kScreenTypeSwitch ? QStringLiteral("UIViewController") : className},
            {QStringLiteral("{{DETERMINE_CLASS_TYPE}}"), classCode},
            {QStringLiteral("{{POP_TO_VIEW_CONTROLLER}}"), VivuIndentedString(popCode, 4)},
            {QStringLiteral("{{GOTO_PAGE}}"), pageCode},
            {QStringLiteral("{{MODALTRANSITIONSTYLE}}"), style},
            {QStringLiteral("{{SHOW_VIEW_CONTROLLER_WITH_NAV}}"),
             QStringLiteral("[nav pushViewController:viewCtrl animated:{{ANIMATED}}];")},
            {QStringLiteral("{{ANIMATED}}"), yesNo(animated)},
            {QStringLiteral("{{ADDTONAV}}"), yesNo(true)},
            {QStringLiteral("{{HIDE_BACK_BUTTON}}"), hideBackButton},
            {QStringLiteral("{{DYNAMIC_UPDATE}}"), screenStackOperation == 1 ? handOver : QString(QLatin1String(""))},
            {QStringLiteral("{{DYNAMIC_UPDATE_NEW}}"),
             screenStackOperation != 1 ? VivuIndentedString(handOver, 4) : QString(QLatin1String(""))},
            {QStringLiteral("{{MASTER_VIEW_CONTROLLER}}"),
             isNested ? QStringLiteral("self.containerViewController") : QStringLiteral("self")},
        });
}

// --- utility classes

void QBTAppExporter_iOS7::_writeUtilClassWithName(const QString& className, const QString& templatePrefix,
                                                  const QString& fileName, const QVariantMap& templateValues)
{
    // CLASS_NAME and CLASS_FILE_NAME come first, followed by the caller's values as strings in key
    // order. The same list fills both the header and the implementation templates.
    QList<std::pair<QString, QString>> values = {{QStringLiteral("{{CLASS_NAME}}"), className},
                                                 {QStringLiteral("{{CLASS_FILE_NAME}}"), fileName}};
    for (auto it = templateValues.cbegin(); it != templateValues.cend(); ++it)
        values.append({it.key(), it.value().toString()});
    // Template names are the prefix plus _h or _m, for example ios_alertview_h and
    // ios_alertview_m.
    const QString header = fillCodeTemplate(readCodeTemplate(templatePrefix + QStringLiteral("_h")), values);
    const QString implementation = fillCodeTemplate(readCodeTemplate(templatePrefix + QStringLiteral("_m")), values);
    // A template that cannot be read leaves its file unwritten; the run answers its error.
    if (!header.isNull())
        writeSourceCode(header, fileName + QStringLiteral(".h"), nullptr);
    if (!implementation.isNull())
        writeSourceCode(implementation, fileName + QStringLiteral(".m"), nullptr);
}

void QBTAppExporter_iOS7::_writeProjectUtilClassWithName(const QString& name, const QString& templatePrefix,
                                                         const QVariantMap& templateValues)
{
    // The prefixed name serves as both class name and file name, so DataSheet with prefix XY gives
    // XYDataSheet.h and XYDataSheet.m.
    const QString className = m_classPrefix + name;
    _writeUtilClassWithName(className, templatePrefix, className, templateValues);
}

namespace {

// Writes a utility class once per run: `write` runs only when the class is not in `written` yet.
template <class F> QString writeOnce(std::set<QString>& written, const QString& className, F&& write)
{
    // The name is recorded after write runs, even if write skipped a file, so later calls do not
    // retry. The name is returned either way so callers can refer to the class.
    if (!written.count(className)) {
        write();
        written.insert(className);
    }
    return className;
}

} // namespace

QString QBTAppExporter_iOS7::writeTappableViewUtilityClass()
{
    const QString className = ZWFormat(QStringLiteral("%@TappableView"), m_classPrefix);
    return writeOnce(writtenUtilityClasses(), className, [&] {
        // Only the implementation comes from a template. The header is built inline, so it is
        // written even when the template cannot be read.
        const QString implementation = fillCodeTemplate(readCodeTemplate(QStringLiteral("ios_tappableview_m")),
                                                        {{QStringLiteral("{{CLASSNAME}}"), className}});
        if (!implementation.isNull())
            writeSourceCode(implementation, className + QStringLiteral(".m"), nullptr);
        writeSourceCode(ZWFormat(QStringLiteral("#import <UIKit/UIKit.h>\n\n@interface %@ : UIView\n\n"
                                                "@property (nonatomic, weak) id tapTarget;\n"
                                                "@property (nonatomic) SEL tapAction;\n\n@end\n"),
                                 className),
                        className + QStringLiteral(".h"), nullptr);
    });
}

QString QBTAppExporter_iOS7::writeAlertViewUtilityClass()
{
    const QString className = ZWFormat(QStringLiteral("%@AlertView"), m_classPrefix);
    return writeOnce(writtenUtilityClasses(), className,
                     [&] { _writeUtilClassWithName(className, QStringLiteral("ios_alertview"), className, {}); });
}

QString QBTAppExporter_iOS7::writeActionSequencerUtilityClass()
{
    const QString className = ZWFormat(QStringLiteral("%@ActionSequencer"), m_classPrefix);
    return writeOnce(writtenUtilityClasses(), className,
                     [&] { _writeUtilClassWithName(className, QStringLiteral("ios_action_sequencer"), className, {}); });
}

QString QBTAppExporter_iOS7::writeTextViewPlaceholderUtilityClass()
{
    // A category: the class name has the category form "UITextView (Placeholder)", while the file
    // name, which differs from it, serves as the key for writing once.
    const QString fileName = QStringLiteral("UITextView+Placeholder");
    return writeOnce(writtenUtilityClasses(), fileName, [&] {
        _writeUtilClassWithName(QStringLiteral("UITextView (Placeholder)"), QStringLiteral("ios_uitextview_placeholder"),
                                fileName, {});
    });
}

void QBTAppExporter_iOS7::writeDataSheetBaseClass()
{
    QString imports, privateProperties, initCode, finishCode, saveCode;
    // The cloud login service is held weakly. If it is gone or has no save-code hooks, all five
    // plug-in placeholders are filled with empty strings.
    const ZWObjectPtr login = m_cloudLoginService.lock();
    if (const auto service = login ? QBTExportWriterFor<QBTDataSheetSaveCodeWriting>(*login, this) : nullptr)
        saveCode = service->writeIOSCodeForDataSheetSaveOverrides(this, nullptr, &imports, &privateProperties, &initCode,
                                                                  &finishCode);
    _writeProjectUtilClassWithName(
        QStringLiteral("DataSheet"), QStringLiteral("ios_datasheet_baseclass"),
        {{QStringLiteral("{{HEADER_COMMENT}}"),
          ZWFormat(QStringLiteral("/*\n%@\n\n  This is a base class for data sheets exported from Gorvane Zavira.\n"
                                  "  It provides basic functionality for updating data and loading images.\n  \n*/\n\n"),
                   _headerCommentText())},
         {QStringLiteral("{{PLUGIN_IMPORTS}}"), imports},
         {QStringLiteral("{{PLUGIN_PRIVATE_PROPERTIES}}"), privateProperties},
         {QStringLiteral("{{PLUGIN_SHEET_INIT}}"), initCode},
         {QStringLiteral("{{PLUGIN_SHEET_FINISH}}"), finishCode},
         {QStringLiteral("{{PLUGIN_SAVE_CODE}}"), saveCode}});
}

// --- screen writers

std::unique_ptr<QBTIOSViewControllerWriting> QBTAppExporter_iOS7::makeIOSViewControllerWriter()
{
    // Without a content factory, the writer is given a null content writer.
    return std::make_unique<QBTFragmentWriter_iOS7>(
        m_viewControllerContentFactory ? m_viewControllerContentFactory->makeViewControllerContentWriter() : nullptr);
}
