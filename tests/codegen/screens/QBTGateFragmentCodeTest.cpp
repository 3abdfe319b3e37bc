/*
 * Tests the login gate's code writer. The fixture builds one graph holding a gate with a button
 * and a data-source field, its success and failure screens, a drawer and a recording login
 * service. It then writes gate actions such as unlock and relock for iOS or Android and collects
 * the returned call lines together with the methods, imports and declarations the exporter stored
 * for the holding screen. The results are compared with golden files, compiled as Objective-C or
 * Java inside small host classes built here, and checked against the requests the service
 * received. Each write makes a new exporter, and gateWriter always looks the writer up against the
 * latest one.
 */
#include "GateExportTestDoubles.h"
#include "LayoutTestDoubles.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTElementTypes.h"
#include "QBTExportWriter.h"
#include "QBTGateFragment.h"
#include "QBTGateFragmentExport.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTScreenElements.h"
#include "QBTScreenTypes.h"
#include "ScreenExportTestDoubles.h"
#include "TBNMutablePatch.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Shows the target in a new controller, naming it so the golden code tells targets apart.
class GateCodeExporter : public ScreenExportTestExporter {
public:
    using ScreenExportTestExporter::ScreenExportTestExporter;
    using ScreenExportTestExporter::writeIOSTransitionCodeForFragment;
    // Returns an empty string when the target is not a graph node or has no name in classNames.
    // The name goes into a trailing comment, so golden code shows which screen each transition
    // opens.
    QString writeIOSTransitionCodeForFragment(const ZWObjectPtr& target, const QString& varName,
                                              const QBTInteractEventDescriptor&) override
    {
        const auto* node = dynamic_cast<const TBNNode*>(target.get());
        const QString name = node ? classNames.value(node) : QString();
        if (name.isEmpty())
            return QString();
        return QStringLiteral("UIViewController *%1 = [[UIViewController alloc] init]; // %2\n"
                              "[self presentViewController:%1 animated:YES completion:nil];\n")
            .arg(varName, name);
    }
};

// What one action wrote: the call lines, and the methods, imports and declarations handed to the class.
struct Written {
    // The concatenated texts the writer returned, in the order the identifiers were written.
    QString callLines;
    // The keys of the methods map, in map order, so goldens also show the key each method was
    // stored under.
    QStringList methodKeys;
    QString methods;
    QString imports;
    QString privateDecls;

    // Every section header is always written, even for an empty section, so a golden file also
    // pins down that nothing was imported or declared.
    QString golden() const
    {
        return QStringLiteral("=== call lines\n") + callLines + QStringLiteral("=== method keys\n") +
               methodKeys.join('\n') + QStringLiteral("\n=== methods\n") + methods + QStringLiteral("=== imports\n") +
               imports + QStringLiteral("=== private declarations\n") + privateDecls;
    }
};

// Concatenates the map's values in key order and appends each key to keys when given. A null map,
// which is what a screen with nothing written yields, gives an empty string.
QString joined(const std::shared_ptr<ZWOrderedMap>& map, QStringList* keys = nullptr)
{
    QString text;
    if (!map)
        return text;
    for (const QString& key : map->allKeys()) {
        if (keys)
            keys->append(key);
        text += map->valueForKey(key).toString();
    }
    return text;
}

class GateCode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Types are registered before any model is built. The gate writers come last, so the
        // double writers follow the model's own writers.
        RegisterLayoutTestTypes();
        PlinthRegisterArchiveTestTypes();
        QBTElementsRegisterTypes();
        QBTScreensRegisterTypes();
        ZWClassRegistry::shared().registerClass<GateFieldTestClip>();
        RegisterGateExportTestWriters();
        ASSERT_TRUE(folder.isValid());

        // The gate holds a 'Log in' button and a 'User name' field, which is a data source.
        // 'Inside' and 'Sorry' become the success and failure targets below.
        gate = std::make_shared<QBTGateFragment>(QStringLiteral("Members"));
        gate->makeDefaultClipContainers();
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Log in"),
                                                                          &LayoutTestClip::staticClassInfo());
        gate->addClipContainer(container);
        button = container->clip();
        auto user = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("User name"),
                                                                     &GateFieldTestClip::staticClassInfo());
        gate->addClipContainer(user);
        userField = user->clip();
        // 'Inside' holds a sign-out button of its own. It is used to check where methods go when a
        // screen other than the gate runs a gate action.
        inside = std::make_shared<QBTMenuFragment>(QStringLiteral("Inside"));
        sorry = std::make_shared<QBTMenuFragment>(QStringLiteral("Sorry"));
        inside->makeDefaultClipContainers();
        auto insideContainer = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Sign out"),
                                                                                &LayoutTestClip::staticClassInfo());
        inside->addClipContainer(insideContainer);
        insideButton = insideContainer->clip();
        // A drawer-format menu, whose sign-out code must reach the navigation controller through
        // its delegate.
        drawer = std::make_shared<QBTMenuFragment>(QStringLiteral("Side"));
        drawer->setMenuFormat(QBTMenuFormatDrawer);
        drawer->makeDefaultClipContainers();
        auto drawerContainer = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Sign out"),
                                                                                &LayoutTestClip::staticClassInfo());
        drawer->addClipContainer(drawerContainer);
        drawerButton = drawerContainer->clip();
        service = std::make_shared<RecordingLoginService>(true);
        // Every screen and the service are placed in one graph. The validation test at the end
        // passes for a web-service gate once a service node is only added to the graph.
        for (const TBNNodePtr& node : QList<TBNNodePtr>{gate, inside, sorry, drawer, service})
            graph.addNode(node);
        gate->setTargetInProject_onSuccess(inside);
        gate->setTargetInProject_onFailure(sorry);
        // This password holds quotes and a trailing backslash. The first test expects each of them
        // escaped with a backslash inside the written Objective-C string literal.
        gate->setSinglePassword(QStringLiteral("open \"sesame\"\\"));
    }

    std::unique_ptr<GateCodeExporter> makeExporter(bool android)
    {
        // The exporter writes into the fixture's temporary folder. Its bool selects the platform.
        auto exporter = std::make_unique<GateCodeExporter>(folder.path(), android);
        // Android names are the screen name plus Fragment, and iOS names are XYZ plus the name
        // plus ViewController. For example, 'Members' becomes MembersFragment or
        // XYZMembersViewController.
        const QString suffix = android ? QStringLiteral("Fragment") : QStringLiteral("ViewController");
        const QString prefix = android ? QString() : QStringLiteral("XYZ");
        for (const auto& screen : QList<QBTFragmentPtr>{gate, inside, sorry, drawer})
            exporter->classNames.insert(screen.get(), prefix + screen->name() + suffix);
        return exporter;
    }

    // The screen's elements by variable, as its writer names them.
    static std::shared_ptr<ZWOrderedMap> variables(const QList<std::pair<QString, QBTClipBaseElementPtr>>& elements)
    {
        // Insertion order is kept, so the variables appear in the order the list gives them.
        auto map = std::make_shared<ZWOrderedMap>();
        for (const auto& [name, element] : elements)
            map->setValue(ZWVariant(element), name);
        return map;
    }

    std::shared_ptr<QBTCustomInteractEventAction> action(const QString& identifier) const
    {
        // Searches the gate's published actions only. It returns null when none has the
        // identifier.
        for (const auto& candidate : gate->publishedCustomInteractEventActions())
            if (candidate->identifier() == identifier)
                return candidate;
        return nullptr;
    }

    static std::shared_ptr<QBTInteractEventDescriptor> step(const ZWObjectPtr& target)
    {
        // Every step carries the same fixed action instance id, so the id that reaches requests
        // and goldens is the same on each run.
        auto event = std::make_shared<QBTInteractEventDescriptor>();
        event->setTargetInProject(target);
        event->setActionInstanceId(QUuid(QStringLiteral("{6f1c2a3b-0d4e-4f5a-8b6c-7d8e9fa0b1c2}")));
        return event;
    }

    // Writes the actions' code as the screen `holder` would with `clip` running them.
    Written write(bool android, const QBTFragmentPtr& holder, QBTClipBaseElement* clip,
                  const std::shared_ptr<ZWOrderedMap>& vars, const QStringList& identifiers,
                  GateCodeExporter** exporterOut = nullptr)
    {
        // A fresh exporter is made for each call and stored in the fixture, so gateWriter and any
        // checks after write use this run.
        exporter = makeExporter(android);
        // Entering the holder's contents export gives the writer the holder's variable names. It
        // also makes the holder the screen whose maps receive the methods, imports and
        // declarations read below.
        exporter->enterContentsExportForProjectObject(holder, vars);
        Written written;
        for (const QString& identifier : identifiers) {
            // An identifier the gate does not publish falls back to the gate itself as the target.
            const ZWObjectPtr target = action(identifier) ? ZWObjectPtr(action(identifier)) : ZWObjectPtr(gate);
            const auto eventPtr = step(target);
            const QBTInteractEventDescriptor& event = *eventPtr;
            if (android) {
                written.callLines +=
                    gateWriter()->writeAndroidActionMethodForFragmentSpecificInteractEvent(event, exporter.get(), clip);
            } else {
                // Seeded with a marker, because the gate's iOS writer must leave the caller's
                // imports argument as it was. Its imports are read from the exporter's map
                // instead.
                QString imports(QStringLiteral("untouched"));
                written.callLines += gateWriter()->writeIOSActionMethodForFragmentSpecificInteractEvent(
                    event, exporter.get(), clip, &imports);
                EXPECT_EQ(imports, QStringLiteral("untouched"));
            }
        }
        // The per-screen maps are read once, after all identifiers have been written, so one
        // Written holds the output of every action.
        written.methods = joined(exporter->_methodsWrittenInExportForProjectObject(holder.get()), &written.methodKeys);
        written.imports = joined(exporter->_importsWrittenInExportForProjectObject(holder.get()));
        written.privateDecls = joined(exporter->_privateHeaderDeclsWrittenInExportForProjectObject(holder.get()));
        if (exporterOut)
            *exporterOut = exporter.get();
        return written;
    }

    Written writeOnGate(bool android, const QStringList& identifiers)
    {
        // The prefixes follow each platform's field names, m on Android and elem on iOS. They
        // match the fields that iosClass and androidSources declare.
        const QString prefix = android ? QStringLiteral("m") : QStringLiteral("elem");
        return write(android, gate, button.get(),
                     variables({{prefix + QStringLiteral("Password"), gate->passwordProvidingClip()},
                                {prefix + QStringLiteral("LogIn"), button},
                                {prefix + QStringLiteral("UserName"), userField}}),
                     identifiers);
    }

    // An iOS class holding the call lines in a tap handler, with the written methods, imports reduced to
    // classes declared here.
    static QString iosClass(const QString& className, const Written& w)
    {
        QString imports = w.imports;
        // Removes each quoted #import line and keeps only angle-bracket ones. The headers those
        // lines name do not exist on disk, so the classes the code needs are declared in the text
        // below.
        imports.remove(QRegularExpression(QStringLiteral("^#import \"[^\"]*\"\\n"), QRegularExpression::MultilineOption));
        // %2 declares XYZMembersViewController only when another class is being written. For
        // example, the drawer's XYZSideViewController still refers to the gate's class in its
        // sign-out code.
        return QStringLiteral("#import <UIKit/UIKit.h>\n") + imports +
               QStringLiteral("@interface UIView (GateTest)\n@property (nonatomic) BOOL enabled;\n@end\n"
                              "@interface QZLogin : NSObject\n@end\n"
                              "%2"
                              "@interface %1 : UIViewController\n"
                              "@property (nonatomic) UITextField *elemPassword;\n"
                              "@property (nonatomic) UIView *elemLogIn;\n"
                              "@property (nonatomic) UITextField *elemUserName;\n"
                              "@property (nonatomic) UIView *elemSignOut;\n"
                              "@property (nonatomic, weak) id delegate;\n"
                              "- (UINavigationController *)parentNavigationController;\n@end\n"
                              "@interface %1 ()\n")
                   .arg(className, className == QStringLiteral("XYZMembersViewController")
                                       ? QString()
                                       : QStringLiteral("@interface XYZMembersViewController : UIViewController\n@end\n")) +
               w.privateDecls +
               QStringLiteral("@end\n@implementation %1\n- (UINavigationController *)parentNavigationController\n{\n"
                              "    return nil;\n}\n- (void)tapped\n{\n")
                   .arg(className) +
               w.callLines + QStringLiteral("}\n") + w.methods + QStringLiteral("@end\n");
    }

    // A fragment holding the call lines in a click handler, with the methods, stored-login code and the
    // activities the code opens.
    static QMap<QString, QString> androidSources(const QString& className, const Written& w, const QString& onStart,
                                                 const QString& extraMethods)
    {
        // The fragment's fields match the variables given by writeOnGate, and onStart and
        // extraMethods carry the gate's stored-login code.
        QMap<QString, QString> sources;
        sources.insert(QStringLiteral("generated/") + className + QStringLiteral(".java"),
                       QStringLiteral("package generated;\n\nimport android.app.Fragment;\nimport android.content.Intent;\n"
                                      "import android.content.res.Resources;\nimport android.util.Log;\n"
                                      "import android.view.View;\nimport android.widget.TextView;\n") +
                           w.imports +
                           QStringLiteral("\npublic class %1 extends Fragment {\n    private TextView mPassword;\n"
                                          "    private View mLogIn;\n    private View mSignOut;\n    private TextView mUserName;\n"
                                          "    private final %1 fragment = this;\n\n    @Override\n"
                                          "    public void onStart() {\n        super.onStart();\n")
                               .arg(className) +
                           onStart + QStringLiteral("    }\n\n    void clicked(View view) {\n") + w.callLines +
                           QStringLiteral("    }\n\n") + w.methods + extraMethods + QStringLiteral("}\n"));
        // Stub activities for the three screens, so code that opens them with an Intent compiles.
        for (const char* activity : {"MembersActivity", "InsideActivity", "SorryActivity"})
            sources.insert(QStringLiteral("generated/%1.java").arg(QLatin1String(activity)),
                           QStringLiteral("package generated;\n\npublic class %1 extends android.app.Activity {\n}\n")
                               .arg(QLatin1String(activity)));
        return sources;
    }

    // The gate's writer in the current exporter's run.
    std::shared_ptr<QBTGateFragmentExport> gateWriter() const
    {
        // The writer is looked up against the current exporter, so this must only be called after
        // the run's exporter has been made.
        return QBTExportWriterFor<QBTGateFragmentExport>(*gate, exporter.get());
    }

    // The export folder of every exporter, and the parent of the Java compile folders.
    QTemporaryDir folder;
    TBNMutablePatch graph;
    QBTGateFragmentPtr gate;
    QBTClipBaseElementPtr button;
    QBTMenuFragmentPtr inside;
    QBTMenuFragmentPtr sorry;
    QBTMenuFragmentPtr drawer;
    QBTClipBaseElementPtr drawerButton;
    QBTClipBaseElementPtr insideButton;
    QBTClipBaseElementPtr userField;
    std::shared_ptr<RecordingLoginService> service;
    // Replaced by every call to write and by the tests that call makeExporter themselves.
    std::unique_ptr<GateCodeExporter> exporter;
};

TEST_F(GateCode, APasswordGateChecksThePasswordAndSignsOut)
{
    // No gate type or service is set here. unlock and relock are written for iOS, then checked
    // against the golden file, the escaped password and a key built from the class name, and
    // compiled.
    const Written ios = writeOnGate(false, {QStringLiteral("unlock"), QStringLiteral("relock")});
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("screens/gate/password_ios.txt"), ios.golden().toUtf8()), QString());
    EXPECT_TRUE(ios.methods.contains(QStringLiteral("@\"XYZMembersViewController_loginAuthenticated\"")));
    EXPECT_TRUE(ios.methods.contains(QStringLiteral("@\"open \\\"sesame\\\"\\\\\"")));
    EXPECT_TRUE(PlinthObjectiveCCompiles(iosClass(QStringLiteral("XYZMembersViewController"), ios)));

    // The log is captured only around the Android run. That run must give exactly one warning
    // naming the gate and log its type.
    ZWLogCapture log;
    const Written android = writeOnGate(true, {QStringLiteral("unlock"), QStringLiteral("relock")});
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("screens/gate/password_android.txt"), android.golden().toUtf8()),
              QString());
    EXPECT_EQ(exporter->warnings().filter(QStringLiteral("Login Gate (Members)")).size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral(", type 0, webservice ")));
    EXPECT_TRUE(PlinthJavaCompiles(folder.filePath(QStringLiteral("java-password")),
                                   androidSources(QStringLiteral("MembersFragment"), android, QString(), QString())));
    // No stored-login check for password and URL gates.
    for (const quint64 type : {0, 2}) {
        // Neither of these types writes viewDidAppear, onStart or extra-method code, even with a
        // service set.
        gate->setGateType(type);
        gate->setWebServiceInProject(service);
        EXPECT_EQ(gateWriter()->writeIOSViewDidAppearCodeWithExporter(exporter.get()), QString());
        EXPECT_EQ(gateWriter()->writeAndroidOnStartCodeWithExporter(exporter.get()), QString());
        EXPECT_EQ(gateWriter()->writeAndroidAdditionalMethodsCodeWithExporter(exporter.get()), QString());
    }
}

TEST_F(GateCode, AWebServiceGateHandsItsCodeToTheNode)
{
    // With a web-service gate, the written code comes from the service node, which records each
    // request.
    gate->setGateType(QBTGateTypeWebService);
    gate->setWebServiceInProject(service);
    const Written ios = writeOnGate(false, {QStringLiteral("unlock"), QStringLiteral("relock")});
    // unlock reaches the service as a login action named sendLogin, and relock as a logout named
    // clearSavedLogin. Each carries the step's instance id in the form this test expects.
    ASSERT_EQ(service->iosRequests.size(), 2);
    EXPECT_EQ(service->iosRequests[0].dataAction, QBTDataActionLogin);
    EXPECT_EQ(service->iosRequests[0].methodName, QStringLiteral("sendLogin"));
    EXPECT_EQ(service->iosRequests[0].instanceId, QStringLiteral("6F1C2A3B-0D4E-4F5A-8B6C-7D8E9FA0B1C2"));
    EXPECT_EQ(service->iosRequests[1].dataAction, QBTDataActionLogout);
    EXPECT_EQ(service->iosRequests[1].methodName, QStringLiteral("clearSavedLogin"));
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("screens/gate/webservice_ios.txt"), ios.golden().toUtf8()), QString());

    // A fresh exporter with no variables, for the code run when the gate appears. That code holds
    // the stored-login check.
    exporter = makeExporter(false);
    exporter->enterContentsExportForProjectObject(gate, nullptr);
    const QString viewDidAppear = gateWriter()->writeIOSViewDidAppearCodeWithExporter(exporter.get());
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("screens/gate/webservice_viewdidappear.txt"), viewDidAppear.toUtf8()),
              QString());
    // The check is appended to the tap handler only so that it compiles together with the rest.
    // -Wno-unused-variable allows its unused dictionary.
    Written withCheck = ios;
    withCheck.callLines += viewDidAppear;
    EXPECT_TRUE(PlinthObjectiveCCompiles(iosClass(QStringLiteral("XYZMembersViewController"), withCheck),
                                         {QStringLiteral("-Wno-unused-variable")}));

    // writeOnGate replaces the exporter, so onStart and the extra methods below come from the
    // Android run.
    const Written android = writeOnGate(true, {QStringLiteral("unlock"), QStringLiteral("relock")});
    const QString onStart = gateWriter()->writeAndroidOnStartCodeWithExporter(exporter.get());
    const QString apply = gateWriter()->writeAndroidAdditionalMethodsCodeWithExporter(exporter.get());
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("screens/gate/webservice_android.txt"),
                                  (android.golden() + QStringLiteral("=== onStart\n") + onStart +
                                   QStringLiteral("=== additional methods\n") + apply)
                                      .toUtf8()),
              QString());
    // With a service set, the Android run warns about nothing, unlike the password gate in the
    // first test.
    EXPECT_TRUE(exporter->warnings().isEmpty());
    EXPECT_TRUE(PlinthJavaCompiles(folder.filePath(QStringLiteral("java-webservice")),
                                   androidSources(QStringLiteral("MembersFragment"), android, onStart, apply)));
}

TEST_F(GateCode, SigningOutFromADrawerFindsTheNavigationThroughTheDelegate)
{
    gate->setGateType(QBTGateTypeWebService);
    gate->setWebServiceInProject(service);
    struct Case {
        QBTFragmentPtr holder;
        QBTClipBaseElementPtr clip;
        QString owner;
    };
    // From the drawer, the navigation controller is reached through the delegate. From a plain
    // screen it is reached through self.
    const QList<Case> cases = {{drawer, drawerButton, QStringLiteral("[(id)self.delegate parentNavigationController]")},
                               {inside, insideButton, QStringLiteral("[self parentNavigationController]")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder->name().toStdString());
        const Written w =
            write(false, c.holder, c.clip.get(), variables({{QStringLiteral("elemSignOut"), c.clip}}), {QStringLiteral("relock")});
        EXPECT_TRUE(w.methods.contains(c.owner)) << w.methods.toStdString();
        // Sign-out code refers to the gate's class, so that class's header is imported into the
        // holder's class.
        EXPECT_TRUE(w.imports.contains(QStringLiteral("#import \"XYZMembersViewController.h\"")));
        // The methods go to the class of the screen that holds the element, not the gate's.
        EXPECT_FALSE(exporter->_methodsWrittenInExportForProjectObject(c.holder.get()) == nullptr);
        const QString name = QStringLiteral("XYZ") + c.holder->name() + QStringLiteral("ViewController");
        EXPECT_TRUE(PlinthObjectiveCCompiles(iosClass(name, w), {QStringLiteral("-Wno-unused-variable")}));
    }
}

TEST_F(GateCode, AndroidNamesTargetsWrittenLaterInTheExport)
{
    gate->setGateType(QBTGateTypeWebService);
    gate->setWebServiceInProject(service);
    writeOnGate(true, {QStringLiteral("unlock")});
    ASSERT_EQ(service->androidRequests.size(), 1);
    EXPECT_TRUE(exporter->activities.isEmpty()); // no screen written yet
    // No activity has been recorded yet, but the request's success and failure code already name
    // InsideActivity and SorryActivity.
    EXPECT_TRUE(service->androidRequests[0].postSendSuccessCode.contains(QStringLiteral("InsideActivity.class")));
    EXPECT_TRUE(service->androidRequests[0].postSendFailedCode.contains(QStringLiteral("SorryActivity.class")));
}

TEST_F(GateCode, ScreenActionsAndUnknownActionsWriteNoGateMethod)
{
    // A base screen action on a gate: exactly the base screen's code.
    std::shared_ptr<QBTCustomInteractEventAction> clear;
    // The base screen's clear action, looked up among the gate's published actions.
    for (const auto& candidate : gate->publishedCustomInteractEventActions())
        if (candidate->identifier() == QStringLiteral("clearDataSourceClips"))
            clear = candidate;
    ASSERT_TRUE(clear);
    exporter = makeExporter(false);
    exporter->enterContentsExportForProjectObject(gate, variables({{QStringLiteral("elemUserName"), userField}}));
    const auto event = step(clear);
    // The gate writer hands a screen-level action on to the menu writer. It returns the same text
    // as calling QBTMenuFragmentExport's version directly and stores no method for the gate.
    const QString gateText = gateWriter()->writeIOSActionMethodForFragmentSpecificInteractEvent(*event, exporter.get(),
                                                                                                button.get(), nullptr);
    EXPECT_TRUE(gateText.startsWith(QStringLiteral("// 'Clear input fields' action\n"))) << gateText.toStdString();
    EXPECT_EQ(gateText, gateWriter()->QBTMenuFragmentExport::writeIOSActionMethodForFragmentSpecificInteractEvent(
                            *event, exporter.get(), button.get(), nullptr));
    EXPECT_EQ(exporter->_methodsWrittenInExportForProjectObject(gate.get()), nullptr);

    // An action the gate does not know: its error comment, no call line and no method, on both platforms.
    auto unknown = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("teleport"), gate);
    for (const bool android : {false, true}) {
        SCOPED_TRACE(android);
        ZWLogCapture log;
        exporter = makeExporter(android);
        exporter->enterContentsExportForProjectObject(gate, nullptr);
        const auto unknownPtr = step(unknown);
        const QBTInteractEventDescriptor& unknownStep = *unknownPtr;
        const QString text = android
            ? gateWriter()->writeAndroidActionMethodForFragmentSpecificInteractEvent(unknownStep, exporter.get(),
                                                                                     button.get())
            : gateWriter()->writeIOSActionMethodForFragmentSpecificInteractEvent(unknownStep, exporter.get(),
                                                                                 button.get(), nullptr);
        // Both platforms answer with the same one-line error comment and log the gate's name and
        // the action id.
        EXPECT_EQ(text, QStringLiteral("// ** error: unknown action: teleport\n"));
        EXPECT_TRUE(log.contains(QStringLiteral(", 'Members', unknown action id: 'teleport'")));
        EXPECT_EQ(exporter->_methodsWrittenInExportForProjectObject(gate.get()), nullptr);
    }
}

} // namespace

// This test runs outside the fixture. Each case gets a fresh graph, and the writer is looked up
// with no exporter.
TEST(GateFragmentExport, ValidationAsksForAServiceOnlyOnWebServiceGates)
{
    RegisterGateExportTestWriters();
    struct Case {
        quint64 type;
        bool withService;
        bool valid;
    };
    // Only type 1 without a service is invalid. A service node that was only added to the graph
    // makes type 1 valid.
    const QList<Case> cases = {{0, false, true}, {2, false, true}, {1, true, true}, {1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TBNMutablePatch graph;
        auto gate = std::make_shared<QBTGateFragment>(QStringLiteral("Members"));
        gate->makeDefaultClipContainers();
        gate->setGateType(c.type);
        graph.addNode(gate);
        if (c.withService)
            graph.addNode(std::make_shared<FakeLoginService>(true));
        // Seeded so the expectations show both outcomes: valid settings leave the list as it was,
        // and invalid ones leave it holding only the one message.
        QStringList messages{QStringLiteral("untouched")};
        const auto writer = QBTExportWriterFor<QBTGateFragmentExport>(*gate, nullptr);
        ASSERT_TRUE(writer);
        EXPECT_EQ(writer->validateSettingsWithExporter(nullptr, &messages), c.valid);
        EXPECT_EQ(messages, c.valid ? QStringList{QStringLiteral("untouched")}
                                    : QStringList{QStringLiteral("No web service set for Login Gate (Members)")});
    }
}
