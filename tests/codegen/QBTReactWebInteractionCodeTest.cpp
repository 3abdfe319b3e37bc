/*
 * Tests the React web code that export writers produce for element interactions. It covers action
 * methods built from interact-event sequences, tap listeners and their JSX attributes, and
 * send-data methods handed over to the screen. It also covers entering animations written as CSS
 * keyframes, and names with quotes, line breaks and other awkward characters. Doubles for an
 * element, a screen and a web-service node are registered as writers. WebStage builds a graph with
 * the screens Home and Detail and the slot "query", places elements on Home, and enter() starts
 * Home's export so each placed element gets a variable name. Tests call the writers and compare
 * the text exactly or by fragment, then check that it parses as JavaScript or CSS. Elements must
 * be added before enter(), and the stage's destructor ends the export that enter() began.
 */
#include "InteractionTestDoubles.h"
#include "PlinthExportWriters.h"
#include "PlinthOracles.h"
#include "PlinthWebExporterDouble.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSourceLinkage.h"
#include "QBTExportContext.h"
#include "QBTFragmentWriter.h"
#include "QBTScrollTriggerGuide.h"
#include "QBTSwitchNode.h"
#include "QBTWebElementExportHooks.h"
#include "QBTWebExportServices.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

#include <gtest/gtest.h>

// --- doubles of the web side of elements, screens and web-service nodes

// An element whose writer answers the web value hook ("this.state.<name as identifier>") and writes its
// published actions' web code ("<varName>.showPage('<argument>');").
class WebTestClip : public ActionTestClip {
    ZW_OBJECT(WebTestClip, ActionTestClip)
};

// Writer for WebTestClip, registered in registerWebTestWriters. It also implements the
// data-collection hook, so only elements of this type give a web value. Plain ActionTestClip
// elements have no hook, which is what the "element without a value" case relies on.
class WebTestClipExport : public ActionTestClipExport, public QBTWebDataCollectionHook {
public:
    using Model = WebTestClip;
    explicit WebTestClipExport(WebTestClip& clip) : ActionTestClipExport(clip), m_webClip(clip) {}
    // Builds the value from the sanitized name, so "Name Field" yields "this.state.nameField" as
    // the expected outputs show. The exporter argument is not used.
    std::optional<QString> dataCollectionExpressionForReactWebWithExporter(QBTAppExporter*) override
    {
        return ZWFormat(QStringLiteral("this.state.%@"), QBTAppExporter::sanitizeNameForSourceCode(m_webClip.name()));
    }
    QString writeReactWebActionMethodForPublishedCustomInteractEventAction(const QBTCustomInteractEventActionPtr&,
                                                                           const QVariant& argument,
                                                                           const QBTClipBaseElementPtr& caller,
                                                                           QBTAppExporter*, const QString& varName) override
    {
        // Recorded so ActionMethods can check that the button writing the action was passed as the
        // caller.
        m_webClip.lastCaller = caller.get();
        // The argument goes through QBTJavaScriptStringLiteralText before it is put between single
        // quotes. This keeps an argument such as "it's" inside the literal, as the awkward-names
        // test counts.
        return ZWFormat(QStringLiteral("%@.showPage('%@');\n"), varName, QBTJavaScriptStringLiteralText(argument.toString()));
    }

private:
    // Held by reference, so the writer must not outlive the element it was made for.
    WebTestClip& m_webClip;
};

// A screen with or without a navigation bar whose writer writes its own actions' web code from its table.
class WebTestScreen : public ActionTestScreen {
    ZW_OBJECT(WebTestScreen, ActionTestScreen)
public:
    using ActionTestScreen::ActionTestScreen;
    // Defaults to no navigation bar. With a bar, EnteringAnimationsAsCSS expects the fade-in to
    // run 0.45s with a hold to 44% instead of 0.25s.
    bool navBar = false;
    bool hasNavBar() const override { return navBar; }
};

// Writer for WebTestScreen that supplies the screen-level action code from the screen's actionCode
// table.
class WebTestScreenExport : public ActionTestScreenExport, public QBTReactWebFragmentActionWriting {
public:
    using Model = WebTestScreen;
    explicit WebTestScreenExport(WebTestScreen& screen) : ActionTestScreenExport(screen), m_webScreen(screen) {}
    // Only custom actions are looked up, by their identifier. Any other target type, or an
    // identifier missing from the table, yields an empty string.
    QString writeReactWebJSForFragmentSpecificInteractEvent(const QBTInteractEventDescriptor& event, QBTAppExporter*,
                                                            QBTClipBaseElement*) override
    {
        const auto action = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(event.targetInProject());
        return action ? m_webScreen.actionCode.value(action->identifier()) : QString();
    }

private:
    WebTestScreen& m_webScreen;
};

// A web-service node that records what it was asked: statements that post the collected data, or, for a
// data sheet's service (a method name that begins "sendDataToWebService_"), a method that posts a row.
class WebServiceWebTestNode : public WebServiceTestNode, public QBTReactWebDataActionWriting {
    ZW_OBJECT(WebServiceWebTestNode, WebServiceTestNode)
public:
    using WebServiceTestNode::WebServiceTestNode;
    // One entry per call, formatted "<dataAction> <methodName> <instanceId> <servicePath>
    // imports|no-imports". An empty instance id leaves two spaces, as in "1
    // sendDataToWebService_orders  /orders no-imports".
    QStringList asked;
    QString writeReactWebCodeForDataAction(qint64 dataAction, const QVariantMap& options, const QString& methodName,
                                           const QString& instanceId, QBTAppExporter*, QString* imports) override
    {
        // The "imports" flag only records whether the caller passed a pointer. Nothing is ever
        // appended through it.
        asked.append(ZWFormat(QStringLiteral("%ld %@ %@ %@ %@"), dataAction, methodName, instanceId,
                              options.value(QStringLiteral("servicePath")).toString(),
                              imports ? QStringLiteral("imports") : QStringLiteral("no-imports")));
        // The method-name prefix separates the sheet's per-row service method, which must be a
        // class method taking a row, from a direct send, which is a statement inside the send
        // method.
        if (methodName.startsWith(QLatin1String("sendDataToWebService_")))
            return ZWFormat(QStringLiteral("%@ = (row) => {\n  fetch('/rows', { method: 'POST', body: JSON.stringify(row) });\n}\n"),
                            methodName);
        return QStringLiteral("fetch('/send', { method: 'POST', body: JSON.stringify(dataFromElements) }).then(endCb);\n");
    }
};

ZW_DEFINE_CLASS(WebTestClip, ActionTestClip)
ZW_DEFINE_CLASS(WebTestScreen, ActionTestScreen)
ZW_DEFINE_CLASS(WebServiceWebTestNode, WebServiceTestNode)

namespace {

// Called by every WebStage constructor. It adds the shared interaction writers first, then the web
// doubles, so the doubles' hooks are found for their model types.
void registerWebTestWriters()
{
    RegisterInteractionTestWriters();
    auto& registry = QBTExportWriterRegistry::shared();
    registry.registerWriter<WebTestClipExport>();
    registry.registerWriter<WebTestScreenExport>();
    PlinthRegisterSelfWriter<WebServiceWebTestNode>();
}

// A value from the source into the slot.
QBTInteractEventDescriptorPtr intoSlot(const ZWObjectPtr& slot, quint64 source, const QString& value = {})
{
    auto event = InteractionTestStep(QBTInteractEventActionSendData);
    event->setSendDataTarget(QBTSendDataTargetDataSlot);
    event->setTargetDataSlot(slot);
    event->setDataSlotSourceFromElement(source);
    event->setDataSlotValue(value);
    return event;
}

// Builds a send-data step to a target. It defaults to a data-sheet send, and other tests pass a
// web-service kind.
QBTInteractEventDescriptorPtr sendTo(const ZWObjectPtr& target, quint64 kind = QBTSendDataTargetDataSheet)
{
    auto event = InteractionTestStep(QBTInteractEventActionSendData, target);
    event->setSendDataTarget(kind);
    return event;
}

// The project graph with the screens "Home" (being written) and "Detail", the slot "query" and the
// elements placed on Home (web variable names "elem<Name>").
struct WebStage {
    // Members are initialized in declaration order. graph must come before query, because addSlot
    // adds the slot to graph.
    std::shared_ptr<QBTAppPatch> graph = std::make_shared<QBTAppPatch>();
    std::shared_ptr<WebTestScreen> home = std::make_shared<WebTestScreen>(QStringLiteral("Home"));
    std::shared_ptr<WebTestScreen> detail = std::make_shared<WebTestScreen>(QStringLiteral("Detail"));
    PlinthWebExporterDouble exporter;
    QList<ZWObjectPtr> elements;
    QBTFragmentPtr written;
    std::shared_ptr<QBTDataSlotNode> query = addSlot(QStringLiteral("query"));

    WebStage()
    {
        registerWebTestWriters();
        graph->addNode(home);
        graph->addNode(detail);
    }
    // Exits only if enter() was called, so a stage that never entered Home leaves the exporter
    // untouched.
    ~WebStage()
    {
        if (written)
            exporter.exitContentsExportForProjectObject(written);
    }
    // Places the element on Home and records it for variable naming. Elements added after enter()
    // get no variable name.
    template <class T = WebTestClip> std::shared_ptr<T> add(const QString& name)
    {
        auto element = VivuLayer::create<T>(name);
        home->place(element);
        elements.append(element);
        return element;
    }
    std::shared_ptr<QBTDataSlotNode> addSlot(const QString& name)
    {
        auto slot = std::make_shared<QBTDataSlotNode>(name);
        graph->addNode(slot);
        return slot;
    }
    void enter()
    {
        // Kept so the destructor and handedOver know which screen's export is open.
        written = home;
        exporter.enterContentsExportForProjectObject(written,
                                                     QBTFragmentWriter::_assignVarNamesToClips(elements, home.get(), exporter));
    }
    // Asks the exporter for the name assigned in enter(). An element that was never added has
    // none.
    QString varName(const QBTClipBaseElementPtr& element) const { return exporter.varNameForWrittenClip(element.get()); }
    // Writes an action method named "act" for the element's sequence, under the element's variable
    // name, through the element's registered writer.
    QString action(const QBTClipBaseElementPtr& element, const QBTInteractEventSequencePtr& events)
    {
        return QBTElementExportWriter(*element, &exporter)
            ->writeReactWebActionMethodForInteractEvents(events, QStringLiteral("act"), &exporter, varName(element));
    }
    // The further methods handed over for the screen, in order.
    QString handedOver() const
    {
        // Concatenates the extra methods the writers handed over for the written screen, in the
        // map's key order. The result is empty when no map exists yet.
        QString text;
        if (const auto map = exporter._methodsWrittenInExportForProjectObject(written.get())) {
            for (const QString& key : map->allKeys())
                text += map->valueForKey(key).toString();
        }
        return text;
    }
};

} // namespace

// --- the action method

TEST(QBTReactWebInteractionCode, ActionMethods)
{
    WebStage stage;
    auto button = stage.add(QStringLiteral("Send"));
    auto badge = stage.add(QStringLiteral("Badge"));
    auto field = stage.add(QStringLiteral("Name Field"));
    auto plain = stage.add<ActionTestClip>(QStringLiteral("Plain"));
    auto pager = stage.add(QStringLiteral("Pager"));
    // The router reads the query slot. Going to it calls a handed-over screenForSwitch_router
    // method, as checked after the loop.
    auto router = std::make_shared<QBTSwitchNode>(QStringLiteral("Router"));
    router->setDataSlot(stage.query);
    stage.graph->addNode(router);
    // Gives Home's table the code for the "refresh" identifier, which the screen-level action step
    // looks up.
    stage.home->actionCode.insert(QStringLiteral("refresh"), QStringLiteral("this.props.appActions.reload();\n"));
    stage.enter();

    auto goToDetail = InteractionTestStep(QBTInteractEventActionGoToTarget, stage.detail);
    auto animated = InteractionTestStep(QBTInteractEventActionGoToTarget, stage.detail);
    // A left direction with the default animation makes the transition id 'fadeIn_left'.
    animated->setAnimationId(kQBTAnimateAction_Default);
    animated->setAnimationProperties({{kQBTAnimateActionPropertyKey_Direction, kQBTAnimateActionPropertyValueId_Left}});
    // With linkage 1, the options start with "...this.props", as the "transition options" case
    // expects.
    animated->setReactPropertiesLinkage(1);
    auto toggle = InteractionTestStep(QBTInteractEventActionShowHide, badge->clipContainer());
    toggle->setChangeLayoutMode(QBTChangeLayoutModeToggle);
    auto fromField = intoSlot(stage.query, QBTDataSlotValueSourceElementValue);
    fromField->setDataCollectionSources({field});
    auto fromPlain = intoSlot(stage.query, QBTDataSlotValueSourceElementValue);
    fromPlain->setDataCollectionSources({plain});
    // Never placed on Home, so it has no variable name. The published action on it is left out of
    // the method.
    auto stray = VivuLayer::create<WebTestClip>(QStringLiteral("Elsewhere"));
    auto strayAction = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("x"), stray);
    auto nextPage = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("nextPage"), pager);
    nextPage->setName(QStringLiteral("Next page"));
    auto perform = InteractionTestStep(QBTInteractEventActionElementAction, nextPage);
    perform->setArgumentObject(QStringLiteral("page 2"));
    auto code = InteractionTestStep(QBTInteractEventActionCode);
    code->setArgumentObject(QStringLiteral("console.log(ev);"));
    auto url = InteractionTestStep(QBTInteractEventActionOpenURL);
    url->setExternalTargetId(QStringLiteral("https://example.org"));
    auto refresh = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("refresh"), stage.home);

    struct Case {
        const char* what;
        QList<QBTInteractEventDescriptorPtr> steps;
        QString expected;
    };
    // Expected after every slot assignment, so the cases append it once per slot step.
    const QString update = QStringLiteral("  this.props.appActions.updateDataSlot('query', newVal);\n\n");
    const QList<Case> cases = {
        {"go-to runs last, with the default animation", {goToDetail, intoSlot(stage.query, QBTDataSlotValueSourceFixedText, QStringLiteral("v"))},
         QStringLiteral("act = (ev) => {\n  let newVal = \"v\";\n") + update +
             QStringLiteral("  // Go to screen 'Detail'\n"
                            "  this.props.appActions.goToScreen('DetailScreen', { transitionId: 'fadeIn' });\n\n}\n")},
        {"newVal declared once",
         {intoSlot(stage.query, QBTDataSlotValueSourceFixedText, QStringLiteral("a")),
          intoSlot(stage.query, QBTDataSlotValueSourceFixedText, QStringLiteral("b"))},
         QStringLiteral("act = (ev) => {\n  let newVal = \"a\";\n") + update + QStringLiteral("  newVal = \"b\";\n") + update +
             QStringLiteral("}\n")},
        {"toggle", {toggle}, QStringLiteral("act = (ev) => {\n  this.setState({elemBadge_visible: !this.state.elemBadge_visible});\n\n}\n")},
        {"transition options", {animated},
         QStringLiteral("act = (ev) => {\n  // Go to screen 'Detail'\n"
                        "  this.props.appActions.goToScreen('DetailScreen', { ...this.props, transitionId: 'fadeIn_left' });\n\n}\n")},
        {"source 0: the element's name", {intoSlot(stage.query, QBTDataSlotValueSourceElementName)},
         QStringLiteral("act = (ev) => {\n  let newVal = \"Send\";\n") + update + QStringLiteral("}\n")},
        {"source 1: an element's value", {fromField},
         QStringLiteral("act = (ev) => {\n  let newVal = this.state.nameField;\n") + update + QStringLiteral("}\n")},
        {"source 1: an element without a value", {fromPlain},
         QStringLiteral("act = (ev) => {\n  // Warning: data source element not set or doesn't provide data (Plain)\n"
                        "  let newVal = '';\n") +
             update + QStringLiteral("}\n")},
        {"source 2: a property", {intoSlot(stage.query, QBTDataSlotValueSourceSheetColumn, QStringLiteral(" title\n"))},
         QStringLiteral("act = (ev) => {\n  let newVal = this.props.title;\n") + update + QStringLiteral("}\n")},
        {"published action of an owner without variable skipped",
         {InteractionTestStep(QBTInteractEventActionElementAction, strayAction), perform},
         QStringLiteral("act = (ev) => {\n\n  // Perform action 'Next page' on element 'Pager'\n"
                        "  this._elemPager.showPage('page 2');\n\n}\n")},
        {"screen action and code", {InteractionTestStep(QBTInteractEventActionScreenLevelAction, refresh), code},
         QStringLiteral("act = (ev) => {\n  this.props.appActions.reload();\n\n  console.log(ev);\n\n}\n")},
        {"switch target", {InteractionTestStep(QBTInteractEventActionGoToTarget, router)},
         QStringLiteral("act = (ev) => {\n  // Go to screen based on value in data slot 'query'\n"
                        "  this.props.appActions.goToScreen(this.screenForSwitch_router(), { transitionId: 'fadeIn' });\n\n}\n")},
        {"URL writes nothing", {url}, QStringLiteral("act = (ev) => {\n\n}\n")},
    };
    // All cases share one stage, so the handed-over methods build up across cases. Each parse
    // check includes them, and with them the router's switch method.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString method = stage.action(button, InteractionTestSequence(c.steps));
        EXPECT_EQ(method.toStdString(), c.expected.toStdString());
        EXPECT_TRUE(PlinthJavaScriptParses(method + stage.handedOver(), PlinthJavaScriptHarness::ClassMethods));
    }
    // Set during the published-action case, where Pager's writer receives the button as the
    // caller.
    EXPECT_EQ(pager->lastCaller, button.get());
    EXPECT_TRUE(stage.handedOver().contains(QStringLiteral("screenForSwitch_router = () => {")));
}

TEST(QBTReactWebInteractionCode, FailuresAreLoggedAndGoToWithoutComponentGoesBack)
{
    WebStage stage;
    auto button = stage.add(QStringLiteral("Send"));
    stage.enter();
    // Listing Detail as having no component turns its go-to into a goBack, with no goToScreen
    // written.
    stage.exporter.withoutComponent.insert(stage.detail.get());
    // No collection sources are set. The method's warning then names "(null)" as the element.
    auto fromNothing = intoSlot(stage.query, QBTDataSlotValueSourceElementValue);
    auto stray = VivuLayer::create<WebTestClip>(QStringLiteral("Elsewhere"));

    ZWLogCapture log;
    const QString method = stage.action(
        button, InteractionTestSequence({InteractionTestStep(QBTInteractEventActionGoToTarget, stage.detail), fromNothing,
                          InteractionTestStep(QBTInteractEventActionElementAction,
                               std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("x"), stray)),
                          sendTo(stage.query, QBTSendDataTargetWebService)}));
    EXPECT_TRUE(method.contains(QStringLiteral("  // Go back in screen navigation history\n  this.props.appActions.goBack();\n")));
    EXPECT_FALSE(method.contains(QStringLiteral("goToScreen")));
    EXPECT_TRUE(method.contains(QStringLiteral("doesn't provide data ((null))")));
    // Both the go-to and the stray published action log "no class for interact target", but only
    // one warning reaches the exporter.
    ASSERT_EQ(stage.exporter.warnings().size(), 1);
    EXPECT_TRUE(stage.exporter.warnings().first().contains(QStringLiteral("'Send': no class for interact target")));
    EXPECT_EQ(log.count(QStringLiteral("no suitable data collection source")), 1);
    EXPECT_EQ(log.count(QStringLiteral("no class for interact target")), 2); // the go-to and the published action
    EXPECT_EQ(log.count(QStringLiteral("invalid target for 'sendData'")), 1);
    EXPECT_TRUE(PlinthJavaScriptParses(method, PlinthJavaScriptHarness::ClassMethods));
}

TEST(QBTReactWebInteractionCode, TransformerScriptsOfSevenCharactersOrMore)
{
    WebStage stage;
    auto button = stage.add(QStringLiteral("Send"));
    stage.enter();
    // "input;" has 6 characters and "input;\n" has 7. Only the second reaches the 7-character
    // threshold, so only it writes transformValue.
    for (const QString& script : {QStringLiteral("input;"), QStringLiteral("input;\n")}) {
        auto event = intoSlot(stage.query, QBTDataSlotValueSourceFixedText, QStringLiteral("v"));
        event->setSendDataValueTransformerScript(script);
        auto second = intoSlot(stage.query, QBTDataSlotValueSourceFixedText, QStringLiteral("w"));
        second->setSendDataValueTransformerScript(script);
        const QString method = stage.action(button, InteractionTestSequence({event, second}));
        const bool written = script.size() >= 7;
        // The first slot step declares transformValue with "let" and the second reassigns it. This
        // gives one declaration, two definitions and two calls.
        EXPECT_EQ(method.count(QStringLiteral("let transformValue = (input) => {\n    input;\n  }\n")), written ? 1 : 0);
        EXPECT_EQ(method.count(QStringLiteral("transformValue = (input) => {")), written ? 2 : 0);
        EXPECT_EQ(method.count(QStringLiteral("newVal = transformValue(newVal);")), written ? 2 : 0);
        EXPECT_TRUE(PlinthJavaScriptParses(method, PlinthJavaScriptHarness::ClassMethods));
    }
}

// --- the listener

TEST(QBTReactWebInteractionCode, TapListener)
{
    WebStage stage;
    auto button = stage.add(QStringLiteral("Button"));
    button->setInteractEvents(InteractionTestSequence({InteractionTestStep(QBTInteractEventActionGoBack)}), QBTTouchInteractionTap);
    stage.enter();
    // One writer is reused for every call below while the enabled interactions change.
    const auto writer = QBTElementExportWriter(*button, &stage.exporter);
    QString methods = QStringLiteral("untouched");
    QString attributes = QStringLiteral("untouched");
    // Interactions off, or only the element-specific flag, answer false and leave both outputs as
    // they were.
    for (const quint64 enabled : {quint64(0), quint64(QBTTouchInteractionElementSpecific)}) {
        button->setEnabledInteractions(enabled);
        EXPECT_FALSE(writer->writeReactWebInteractionMethodsPtr(&methods, &attributes, &stage.exporter, QStringLiteral("elemButton")));
    }
    EXPECT_EQ(methods, QStringLiteral("untouched"));
    EXPECT_EQ(attributes, QStringLiteral("untouched"));

    // Tap together with element-specific writes an onClick method named from the variable name,
    // plus the attribute that binds it.
    button->setEnabledInteractions(QBTTouchInteractionTap | QBTTouchInteractionElementSpecific);
    ASSERT_TRUE(writer->writeReactWebInteractionMethodsPtr(&methods, &attributes, &stage.exporter, QStringLiteral("elemButton")));
    EXPECT_EQ(methods, QStringLiteral("onClick_elemButton = (ev) => {\n  // Go back in screen navigation history\n"
                                      "  this.props.appActions.goBack();\n\n}\n\n"));
    EXPECT_EQ(attributes, QStringLiteral("onClick={this.onClick_elemButton} "));
    EXPECT_TRUE(PlinthJavaScriptParses(methods, PlinthJavaScriptHarness::ClassMethods));
    EXPECT_TRUE(PlinthJavaScriptParses(attributes, PlinthJavaScriptHarness::JSXAttributes));

    // Long press alone: answered, with nothing to write.
    button->setEnabledInteractions(QBTTouchInteractionLongPress);
    EXPECT_TRUE(writer->writeReactWebInteractionMethodsPtr(&methods, &attributes, &stage.exporter, QStringLiteral("elemButton")));
    EXPECT_EQ(methods, QString());
    EXPECT_EQ(attributes, QString());

    // An exporter without the web operations writes no web code.
    QBTAppExporter other;
    // A plain QBTAppExporter lacks the web operations, so the call answers false.
    EXPECT_FALSE(writer->writeReactWebInteractionMethodsPtr(&methods, &attributes, &other, QStringLiteral("elemButton")));
}

// --- send methods

namespace {

// Home with the button "Send", the data-source elements "Name Field" (with a web value) and "Plain"
// (without), the nested block "Block", the data sheet "Orders" and the web service "Orders API".
struct SendStage : WebStage {
    // Added in declaration order as members initialize, all before any enter() call, so each gets
    // a variable name.
    std::shared_ptr<WebTestClip> button = add(QStringLiteral("Send"));
    std::shared_ptr<WebTestClip> field = add(QStringLiteral("Name Field"));
    std::shared_ptr<ActionTestClip> plain = add<ActionTestClip>(QStringLiteral("Plain"));
    std::shared_ptr<WebTestClip> block = add(QStringLiteral("Block"));
    std::shared_ptr<QBTDataSheetNode> orders = std::make_shared<QBTDataSheetNode>(QStringLiteral("Orders"));
    std::shared_ptr<WebServiceWebTestNode> service = std::make_shared<WebServiceWebTestNode>(QStringLiteral("Orders API"));

    SendStage()
    {
        graph->addNode(orders);
        graph->addNode(service);
        // Both are marked as data sources, but only field has a web value. So a send with no
        // chosen sources collects only nameField.
        field->dataSource = true;
        plain->dataSource = true;
        // The default row in SendToDataSheet lists only "title" of these two properties.
        home->setInferredPropertiesFromClips({QStringLiteral("title"), QStringLiteral("ds_price")});
    }
    // The send's method, handed over for the screen under its name, and the call in the action method.
    QString sendMethod(const QBTInteractEventDescriptorPtr& event, const QString& name)
    {
        // The send step must produce a call to this.<name>() in the action method, while the body
        // is handed over to the screen under that name.
        const QString method = action(button, InteractionTestSequence({event}));
        EXPECT_TRUE(method.contains(ZWFormat(QStringLiteral("  this.%@();\n"), name))) << method.toStdString();
        const auto methods = exporter._methodsWrittenInExportForProjectObject(written.get());
        // Empty when nothing was handed over, which makes the caller's comparison fail visibly.
        const QString text = methods ? methods->valueForKey(name).toString() : QString();
        EXPECT_TRUE(PlinthJavaScriptParses(method + text, PlinthJavaScriptHarness::ClassMethods));
        return text;
    }
};

} // namespace

TEST(QBTReactWebInteractionCode, SendToWebService)
{
    SendStage stage;
    stage.enter();
    auto event = sendTo(stage.service, QBTSendDataTargetWebService);
    // The instance id reaches the service without braces and in upper case, as asked shows.
    event->setActionInstanceId(QUuid(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}")));
    EXPECT_EQ(stage.sendMethod(event, QStringLiteral("sendData_send_to_ordersAPI")),
              QStringLiteral("sendData_send_to_ordersAPI = () => {\n  let endCb = () => {}\n\n"
                             "  // This object contains the data collected from the UI\n  let dataFromElements = {\n"
                             "    nameField: this.state.nameField,\n  };\n  \n"
                             "  fetch('/send', { method: 'POST', body: JSON.stringify(dataFromElements) }).then(endCb);\n}\n\n"));
    // The event has no service path and the writer passes no imports pointer, so both fields are
    // empty or "no-imports".
    EXPECT_EQ(stage.service->asked,
              QStringList({QStringLiteral("1 sendData_send_to_ordersAPI 0F8FAD5B-D9CB-469F-A165-70867728950E  no-imports")}));

    // Chosen sources only; a transformer script is applied to the collected object.
    event->setDataCollectionSources({stage.block});
    // Unlike the 7-character threshold for slot values, a script here wraps the whole collected
    // object in transformData.
    event->setSendDataValueTransformerScript(QStringLiteral("return input;\n"));
    const QString method = stage.sendMethod(event, QStringLiteral("sendData_send_to_ordersAPI"));
    EXPECT_TRUE(method.contains(QStringLiteral("    block: this.state.block,\n  };\n")));
    EXPECT_FALSE(method.contains(QStringLiteral("nameField")));
    EXPECT_TRUE(method.contains(QStringLiteral("  let transformData = (input) => {\n    return input;\n  }\n"
                                               "  dataFromElements = transformData(dataFromElements);\n")));
}

TEST(QBTReactWebInteractionCode, SendToDataSheet)
{
    SendStage stage;
    // A name of a single space gives no usable key. Its linkage is logged as nameless and left out
    // of the row.
    auto nameless = stage.add(QStringLiteral(" "));
    stage.enter();
    auto event = sendTo(stage.orders);
    // Each linkage kind reads differently. A slot reads appActions.dataSlots, a linkage reads the
    // picked element's state through the owning block's variable, and an element reads its own
    // state. The expected row lists the keys sorted, not in the order given here.
    event->setDataCollectionSourceLinkages(
        {{QStringLiteral("slot key"), ZWVariant(stage.query)},
         {QStringLiteral("picked"), ZWVariant(std::make_shared<QBTDataSourceLinkage>(stage.field, stage.block))},
         {QStringLiteral("by element"), ZWVariant(stage.button)},
         {QStringLiteral("nameless"), ZWVariant(nameless)}});
    const QString row = QStringLiteral("sendData_send_to_orders = () => {\n"
                                       "  const dataSheet = this.props.appActions.dataSheets['Orders'];\n\n"
                                       "  let row = this.props.dataSheetRow || {\n    \"title\": this.props.title,\n  };\n"
                                       "  row = { ...row, \n    \"by element\": this.state.send,\n"
                                       "    \"picked\": this._elemBlock.state.nameField,\n"
                                       "    \"slot key\": this.props.appActions.dataSlots['query'],\n  };\n");
    ZWLogCapture log;
    EXPECT_EQ(stage.sendMethod(event, QStringLiteral("sendData_send_to_orders")),
              row + QStringLiteral("  this.props.appActions.addToDataSheet('orders', row);\n}\n\n"));
    EXPECT_EQ(log.count(QStringLiteral("unable to determine name for data collection source, target: nameless")), 1);

    // A screen that shows a row updates it; the sheet's web service writes its own method after the send's.
    stage.home->sheetMethods = true;
    // Attaching the service makes it write sendDataToWebService_orders after the send's method,
    // with the path passed as servicePath.
    stage.orders->setWebServiceNode(stage.service);
    stage.orders->setWebServicePath(QStringLiteral("/orders"));
    EXPECT_EQ(stage.sendMethod(event, QStringLiteral("sendData_send_to_orders")),
              row + QStringLiteral("  if (this.props.dataSheetId === dataSheet.id) {\n"
                                   "    this.props.appActions.updateInDataSheet('orders', row);\n  } else {\n"
                                   "    this.props.appActions.addToDataSheet('orders', row);\n  }\n}\n\n"
                                   "sendDataToWebService_orders = (row) => {\n"
                                   "  fetch('/rows', { method: 'POST', body: JSON.stringify(row) });\n}\n"));
    EXPECT_EQ(stage.service->asked, QStringList({QStringLiteral("1 sendDataToWebService_orders  /orders no-imports")}));

    // The sheet itself writes no web data action.
    const auto sheetWriter = QBTExportWriterFor<QBTReactWebDataActionWriting>(*stage.orders, &stage.exporter);
    ASSERT_TRUE(sheetWriter);
    EXPECT_EQ(sheetWriter->writeReactWebCodeForDataAction(1, {}, QStringLiteral("m"), QString(), &stage.exporter, nullptr),
              QStringLiteral("// Data action not implemented on this platform\n"));
}

// --- triggers

TEST(QBTReactWebInteractionCode, EnteringAnimationsAsCSS)
{
    const QString fadeIn = kQBTAnimateAction_FadeIn;
    struct Case {
        const char* what;
        bool navBar;
        QList<QBTInteractEventDescriptorPtr> steps;
        QString expected;
    };
    // Durations add any start delay to the base. The custom case gives 0.25 + 0.5 = 0.75s, and the
    // delayed fade-out gives 0.25 + 1 = 1.25s, held at full opacity to 1/1.25 = 80%. Slow runs
    // 1.00s, and the nav-bar fade reads as a 0.2s hold in 0.45s, which is about 44%.
    const QList<Case> cases = {
        {"fade-in below a nav bar", true, {InteractionTestAnimation(fadeIn)},
         QStringLiteral("@keyframes fadeIn_HomeScreen_elemHero {\n  0% { opacity: 0.0; }\n  44% { opacity: 0.0; }\n"
                        "  100% { opacity: 1.0; }\n}\n#hero {\n  animation: 0.45s fadeIn_HomeScreen_elemHero;\n}\n")},
        {"fade-in", false, {InteractionTestAnimation(fadeIn)},
         QStringLiteral("@keyframes fadeIn_HomeScreen_elemHero {\n  from { opacity: 0.0; }\n  to   { opacity: 1.0; }\n}\n"
                        "#hero {\n  animation: 0.25s fadeIn_HomeScreen_elemHero;\n}\n")},
        {"fade-out, slow", false,
         {InteractionTestAnimation(kQBTAnimateAction_FadeOut, {{kQBTAnimateActionPropertyKey_Duration, kQBTAnimateActionPropertyValueId_Slow}})},
         QStringLiteral("@keyframes fadeOut_HomeScreen_elemHero {\n  from { opacity: 1.0; }\n  to   { opacity: 0.0; }\n}\n"
                        "#hero {\n  animation: 1.00s fadeOut_HomeScreen_elemHero;\n}\n")},
        {"custom declarations", false,
         {InteractionTestAnimation(kQBTAnimateAction_Custom,
                    {{kQBTAnimateActionPropertyKey_CSSKeyframeDecl, QStringLiteral("from { transform: scale(0); }\nto { transform: scale(1); }\n")},
                     {kQBTAnimateActionPropertyKey_CSSAnimationDecl, QStringLiteral("$KEYFRAMES 2s ease-in")}})},
         QStringLiteral("@keyframes custom_HomeScreen_elemHero {\n  from { transform: scale(0); }\n  to { transform: scale(1); }\n}\n"
                        "#hero {\n  animation: custom_HomeScreen_elemHero 2s ease-in;\n}\n")},
        {"custom keyframes alone", false,
         {InteractionTestAnimation(kQBTAnimateAction_Custom, {{kQBTAnimateActionPropertyKey_CSSKeyframeDecl, QStringLiteral("to { opacity: 0.5; }\n")},
                                               {kQBTAnimateActionPropertyKey_StartDelay, 0.5}})},
         QStringLiteral("@keyframes custom_HomeScreen_elemHero {\n  to { opacity: 0.5; }\n}\n"
                        "#hero {\n  animation: 0.75s custom_HomeScreen_elemHero;\n}\n")},
        {"slides have no web form", true, {InteractionTestAnimation(kQBTAnimateAction_SlideIn)}, QString()},
        {"two fades share one list", false,
         {InteractionTestAnimation(fadeIn), InteractionTestAnimation(kQBTAnimateAction_FadeOut, {{kQBTAnimateActionPropertyKey_StartDelay, 1}}), InteractionTestAnimation(fadeIn)},
         QStringLiteral("@keyframes fadeIn_HomeScreen_elemHero {\n  from { opacity: 0.0; }\n  to   { opacity: 1.0; }\n}\n"
                        "@keyframes fadeOut_HomeScreen_elemHero {\n  0% { opacity: 1.0; }\n  80% { opacity: 1.0; }\n"
                        "  100% { opacity: 0.0; }\n}\n"
                        "@keyframes fadeIn_HomeScreen_elemHero_2 {\n  from { opacity: 0.0; }\n  to   { opacity: 1.0; }\n}\n"
                        "#hero {\n  animation: 0.25s fadeIn_HomeScreen_elemHero, 1.25s fadeOut_HomeScreen_elemHero, "
                        "0.25s fadeIn_HomeScreen_elemHero_2;\n}\n")},
        {"no sequences", true, {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebStage stage;
        stage.home->navBar = c.navBar;
        auto hero = stage.add(QStringLiteral("Hero"));
        if (!c.steps.isEmpty())
            hero->addTriggeredInteractEvents(InteractionTestSequence(c.steps));
        stage.enter();
        // Seeded with stale text to show that the writer overwrites both outputs, even when it
        // writes nothing.
        QString onScroll = QStringLiteral("stale");
        QString css = QStringLiteral("stale");
        EXPECT_TRUE(QBTElementExportWriter(*hero, &stage.exporter)
                        ->writeReactWebTriggersWithOnScrollPtr(&onScroll, &css, stage.home.get(), &stage.exporter,
                                                               QStringLiteral("elemHero"), QStringLiteral("#hero")));
        EXPECT_EQ(css.toStdString(), c.expected.toStdString());
        EXPECT_EQ(onScroll, QString());
        // Empty CSS is skipped, since there is nothing to parse.
        if (!css.isEmpty()) {
            EXPECT_TRUE(PlinthCSSParses(css));
        }
    }
}

TEST(QBTReactWebInteractionCode, ReversedFadesAndScrollTriggers)
{
    WebStage stage;
    auto hero = stage.add(QStringLiteral("Hero"));
    // Tag 7 ties this guide to the first animation below. No guide carries tag 99.
    auto guide = QBTScrollTriggerGuide::screenGuideParallelToXAxisAtPosition(300, 18);
    guide->setTag(7);
    stage.home->addScreenGuide(guide);
    hero->addTriggeredInteractEvents(InteractionTestSequence({InteractionTestAnimation(kQBTAnimateAction_FadeIn, {}, 7), InteractionTestAnimation(kQBTAnimateAction_FadeIn, {}, 99)}));
    stage.enter();
    const auto writer = QBTElementExportWriter(*hero, &stage.exporter);

    // The reversed flag swaps the opacities, so a fade-in runs from 1.0 to 0.0.
    const QString reversed = writer->_writeReactWebAnimationCSSForEventDesc(*InteractionTestAnimation(kQBTAnimateAction_FadeIn), true, 0,
                                                                            stage.home.get(), &stage.exporter,
                                                                            QStringLiteral("elemHero"), QStringLiteral(".hero"));
    EXPECT_TRUE(reversed.contains(QStringLiteral("  from { opacity: 1.0; }\n  to   { opacity: 0.0; }\n")));
    EXPECT_TRUE(PlinthCSSParses(reversed));

    ZWLogCapture log;
    QString onScroll;
    QString css;
    EXPECT_TRUE(writer->writeReactWebTriggersWithOnScrollPtr(&onScroll, &css, stage.home.get(), &stage.exporter,
                                                             QStringLiteral("elemHero"), QStringLiteral(".hero")));
    // Both animations are scroll-triggered, and neither adds entering CSS or onScroll text here.
    // The tag without a guide is only logged.
    EXPECT_EQ(css, QString());
    EXPECT_EQ(onScroll, QString());
    EXPECT_EQ(log.count(QStringLiteral("no scrolltrigger for evdesc with tag 99")), 1);
    EXPECT_EQ(log.count(QStringLiteral("no scrolltrigger for evdesc with tag 7")), 0);
}

// --- hostile names

TEST(QBTReactWebInteractionCode, HostileNamesStayInsideTheirLiterals)
{
    // The names cover quotes, a backslash, LF and CRLF breaks, a comment terminator, a closing
    // script tag, a lone brace and the U+2028 line separator.
    const QStringList names = {QStringLiteral("it's"),        QStringLiteral("say \"hi\""),  QStringLiteral("back\\slash"),
                               QStringLiteral("line\nbreak"), QStringLiteral("cr\r\nlf"),    QStringLiteral("end */ here"),
                               QStringLiteral("</script>"),   QStringLiteral("{"),           QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        SendStage stage;
        auto element = stage.add(name);
        auto slot = stage.addSlot(name);
        auto sheet = std::make_shared<QBTDataSheetNode>(name);
        stage.graph->addNode(sheet);
        auto screen = std::make_shared<WebTestScreen>(name);
        stage.graph->addNode(screen);
        // Added after the named element. It owns the linkage that reads the named element through
        // the container's variable.
        auto container = stage.add(QStringLiteral("Container"));
        stage.enter();

        auto clear = InteractionTestStep(QBTInteractEventActionSendData);
        clear->setSendDataTarget(QBTSendDataTargetDataSlot);
        // A clearing step on the slot adds further occurrences of the name in the generated text.
        clear->setDataClearingTargets({slot});
        auto toSheet = sendTo(sheet);
        toSheet->setDataCollectionSourceLinkages({{name, ZWVariant(slot)},
                                                  {QStringLiteral("linked"), ZWVariant(std::make_shared<QBTDataSourceLinkage>(element, container))}});
        auto published = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("nextPage"), element);
        published->setName(name);
        auto perform = InteractionTestStep(QBTInteractEventActionElementAction, published);
        perform->setArgumentObject(name);
        auto fixed = intoSlot(slot, QBTDataSlotValueSourceFixedText, name);
        fixed->setSendDataValueTransformerScript(QStringLiteral("return input;\n"));
        const QString method = QBTElementExportWriter(*element, &stage.exporter)
                                   ->writeReactWebActionMethodForInteractEvents(
                                       InteractionTestSequence({intoSlot(slot, QBTDataSlotValueSourceElementName), fixed, clear, toSheet, perform,
                                                 InteractionTestStep(QBTInteractEventActionGoToTarget, screen)}),
                                       QStringLiteral("act"), &stage.exporter, stage.varName(element));
        QStringList strings;
        // The parser fills strings with the values of every string literal. The name must come
        // back intact from each literal.
        ASSERT_TRUE(PlinthJavaScriptParses(method + stage.handedOver(), PlinthJavaScriptHarness::ClassMethods, &strings));
        // The element's name and the fixed value (newVal), the slot three times, the sheet's access, the
        // linkage key and the slot it reads, the published action's argument.
        EXPECT_EQ(strings.count(name), 9) << strings.join(QStringLiteral(" | ")).toStdString();

        // The tap listener for an element with such a name must also produce a method and
        // attributes that parse.
        element->setEnabledInteractions(QBTTouchInteractionTap);
        element->setInteractEvents(InteractionTestSequence({InteractionTestStep(QBTInteractEventActionGoBack)}), QBTTouchInteractionTap);
        QString methods;
        QString attributes;
        ASSERT_TRUE(QBTElementExportWriter(*element, &stage.exporter)
                        ->writeReactWebInteractionMethodsPtr(&methods, &attributes, &stage.exporter, stage.varName(element)));
        EXPECT_TRUE(PlinthJavaScriptParses(methods, PlinthJavaScriptHarness::ClassMethods));
        EXPECT_TRUE(PlinthJavaScriptParses(attributes, PlinthJavaScriptHarness::JSXAttributes));
    }
}
