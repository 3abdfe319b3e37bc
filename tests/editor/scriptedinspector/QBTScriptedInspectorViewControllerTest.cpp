/*
 * These tests drive the scripted inspector, which builds a panel of controls from a plug-in
 * instance's script and writes the controls' changes back into that instance. Each test makes an
 * owner whose container runs a script and is bound to the staged document's graph under a root
 * name. The test hands that owner to the inspector and then reads the built controls by index from
 * its list controller. Controls are driven by mouse and key, or through the script presenters got
 * from getUI().getControl(). The tests check the instance's persisted data, undo steps, log lines,
 * the pane's callbacks, and the pixels drawn against plain Qt widgets. TearDown shows nothing, so
 * the inspector lets go of the last owner before the fixture's owners are freed.
 */
#include "../../plugins/ScriptedPluginTestStage.h"

#include "QBTAppPatch.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTElementTypes.h"
#include "QBTFragment.h"
#include "TBNNode.h"
#include "QBTImageClip.h"
#include "QBTMapViewClip.h"
#include "QBTPluginKinds.h"
#include "QBTScriptedInspectorDelegate.h"
#include "QBTScriptedInspectorViewController.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedPluginInstanceOwner.h"
#include "QBTSwitchClip.h"
#include "ZWBatchPrompter.h"
#include "ZWGButtonWithDetailController_cocoa.h"
#include "ZWGListController.h"
#include "ZWGSelectorButtonController_cocoa.h"
#include "ZWJSBridge_ScriptedUIPresenter.h"
#include "ZWLog.h"
#include "ZWPrompter.h"
#include "ZWUndoManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace scriptedinspector_test {

// A project object owning one plug-in instance.
class InspectorTestOwner : public ZWObject,
                           public QBTScriptedPluginInstanceOwner,
                           public QBTScriptedPluginInstanceOwnerRefreshing {
    ZW_OBJECT(InspectorTestOwner, ZWObject)
public:
    // Hands the inspector the container it reads the script and data from.
    QBTScriptedPluginInstanceContainer* scriptedPluginInstanceContainer() override { return container.get(); }
    // Counts refresh requests; no test in this file checks the count.
    void refreshUIAndInteractActions() override { ++refreshes; }
    QBTScriptedPluginInstanceContainerPtr container;
    int refreshes = 0;
};
ZW_DEFINE_CLASS(InspectorTestOwner, ZWObject)

// The pane standing in for the hosts: offers elements and records what it was told.
class InspectorTestPane : public QBTScriptedInspectorDelegate {
public:
    // Gives out raw pointers to the elements, which `elements` keeps alive for the whole test.
    QList<QBTClipBaseElement*> linkableClipsForScriptedInspector(QObject*) override
    {
        QList<QBTClipBaseElement*> clips;
        for (const auto& element : elements)
            clips.append(element.get());
        return clips;
    }
    // Counted so a test can check the inspector handed a script bridge out at least once.
    void scriptedInspectorWillReturnJSBridge(QObject*, ZWObject*, QObject*) override { ++bridgesReturned; }
    // Counted per pick that may change fragment links; choosing a screen must raise it by exactly
    // one.
    void scriptedInspectorMayHaveModifiedFragmentLinks(QObject*) override { ++linkChanges; }
    // Collects the names of actions run without error, so a failing action shows up as a name that
    // is missing.
    void scriptedInspectorDidPerformJSActionNamed(QObject*, const QString& name) override { performed.append(name); }
    QList<std::shared_ptr<QBTClipBaseElement>> elements;
    int bridgesReturned = 0;
    int linkChanges = 0;
    QStringList performed;
};

class ScriptedInspectorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Element types are registered before any element or control is made.
        QBTElementsRegisterTypes();
        inspector.setDelegate(&pane, nullptr);
    }
    // The inspector holds a raw pointer to the owner it shows. `owners` is destroyed before the
    // inspector (reverse declaration order), so the inspector is emptied first.
    void TearDown() override { inspector.inspectScriptForPluginInstanceOwner(nullptr); }

    // An owner whose instance runs `script`, bound to the document's graph as `root`.
    std::shared_ptr<InspectorTestOwner> owner(const QByteArray& script, const QString& root = QStringLiteral("inst1"))
    {
        // The plug-in is compiled from the script for the element host class.
        return ownerOf(stage.plugin(script, kQBTElementPluginHostClassId), root);
    }
    std::shared_ptr<InspectorTestOwner> ownerOf(const QBTScriptedPluginPtr& plugin, const QString& root)
    {
        auto made = std::make_shared<InspectorTestOwner>();
        made->container = QBTScriptedPluginInstanceContainer::makeWithPlugin(plugin);
        // The container gets a back pointer to its owner, a root name, and the staged document's
        // graph. Screen, sheet and slot pickers list that graph's nodes.
        made->container->setOwner(made.get());
        made->container->setNameInJSRoot(root);
        made->container->setAppPatch(stage.document.appPatch());
        // Kept in `owners` so the raw pointer given to the inspector stays valid until the end of
        // the test.
        owners.append(made);
        return made;
    }
    QString eval(const QString& expression) { return stage.eval(expression); }
    // The index-th built control. Callers check first that a list exists, because with no controls
    // scriptUIListCtrl() is null.
    ZWGCommonUIController* control(qsizetype index) { return inspector.scriptUIListCtrl()->viewControllerAtIndex(index); }

    ScriptedPluginTestStage stage;
    InspectorTestPane pane;
    QBTScriptedInspectorViewController inspector;
    QList<std::shared_ptr<InspectorTestOwner>> owners;
};

// Every test plug-in built this way reports the display name "Meter", which becomes the box's
// title. `controls` is inserted as a JavaScript array literal.
QByteArray definitionScript(const QByteArray& controls)
{
    return "this.describePlugin = function(id) { if (id == 'displayName') return 'Meter'; };\n"
           "this.inspectorUIDefinition = " + controls + ";\n";
}

// A grab as plain ARGB pixels, so that grabs of widgets shown in different windows compare by what they show.
QImage pixelsOf(const QPixmap& grab)
{
    return grab.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace scriptedinspector_test

using scriptedinspector_test::ScriptedInspectorTest;
using scriptedinspector_test::definitionScript;

// The pickers' choices: "(None)" first, names as the project has them, "(untitled)" for none, elements
// once each and only of the allowed data types.
TEST_F(ScriptedInspectorTest, PickerChoicesFollowTheProject)
{
    // The expected screen titles are the sample document's fragments, taken before an unnamed
    // screen is added. That new screen is expected last, as "(untitled)".
    QBTAppPatch* graph = stage.document.appPatch();
    QStringList screens{QStringLiteral("(None)")};
    for (const TBNNodePtr& screen : graph->fragments())
        screens.append(screen->name().isEmpty() ? QStringLiteral("(untitled)") : screen->name());
    screens.append(QStringLiteral("(untitled)"));
    graph->addNode(std::make_shared<QBTFragment>(QString()));
    // The same rule for sheets: the existing ones, then "Products", then the unnamed sheet added
    // below.
    QStringList sheets{QStringLiteral("(None)")};
    for (const auto& sheet : graph->dataSheets())
        sheets.append(sheet->name().isEmpty() ? QStringLiteral("(untitled)") : sheet->name());
    sheets << QStringLiteral("Products") << QStringLiteral("(untitled)");
    graph->addNode(std::make_shared<QBTDataSheetNode>(QStringLiteral("Products")));
    graph->addNode(std::make_shared<QBTDataSheetNode>(QString()));
    // Two switches share the name "Toggle", plus a map and an image. The unfiltered picker must
    // show "Toggle" once.
    for (auto [name, kind] : {std::pair{"Toggle", 0}, std::pair{"Toggle", 0}, std::pair{"Map", 1}, std::pair{"Photo", 2}}) {
        const QString text = QString::fromLatin1(name);
        if (kind == 0)
            pane.elements.append(VivuLayer::create<QBTSwitchClip>(text));
        else if (kind == 1)
            pane.elements.append(VivuLayer::create<QBTMapViewClip>(text));
        else
            pane.elements.append(VivuLayer::create<QBTImageClip>(text));
    }
    auto meter = owner(definitionScript("[{type: 'dataslot-picker'}, {type: 'screen-picker'}, {type: 'datasheet-picker'},"
                                        " {type: 'element-picker'},"
                                        " {type: 'element-picker', allowedDataCollectionTypeIds: ['text', 'image']}]"));
    inspector.inspectScriptForPluginInstanceOwner(meter.get());
    ASSERT_TRUE(inspector.scriptUIListCtrl());
    // One list item per entry in the definition, in its order.
    ASSERT_EQ(inspector.scriptUIListCtrl()->numberOfItems(), 5);
    const QString none = QStringLiteral("(None)");
    const QString untitled = QStringLiteral("(untitled)");
    const struct {
        const char* what;
        QStringList titles;
        QString label;
    } cases[] = {
        {"slots in a project without any", {none}, QStringLiteral("Data Slot:")},
        {"screens, one unnamed", screens, QStringLiteral("Screen:")},
        {"sheets, one unnamed", sheets, QStringLiteral("Data Sheet:")},
        {"elements, a name once", {none, QStringLiteral("Toggle"), QStringLiteral("Map"), QStringLiteral("Photo")},
         QStringLiteral("Element:")},
        {"elements of allowed types", {none, QStringLiteral("Toggle"), QStringLiteral("Photo")}, QStringLiteral("Element:")},
    };
    // Each picker starts with its first item, "(None)", selected.
    for (int i = 0; i < 5; ++i) {
        auto* picker = qobject_cast<ZWGSelectorButtonController_cocoa*>(control(i));
        ASSERT_TRUE(picker) << cases[i].what;
        EXPECT_EQ(picker->itemTitles(), cases[i].titles) << cases[i].what;
        EXPECT_EQ(picker->label(), cases[i].label) << cases[i].what;
        EXPECT_EQ(picker->indexOfSelectedItem(), 0) << cases[i].what;
    }
}

// The panel's height: 47 with no controls (box and information field hidden); with controls of total
// height h, ceil((h + 67) / 2) * 2 + 15; the list's view sits in the box at (46, 0), 200 wide.
TEST_F(ScriptedInspectorTest, HeightFollowsTheControls)
{
    // A script with no inspectorUIDefinition gives no controls, so no list is made, and the box
    // and information field stay hidden.
    auto bare = owner("this.x = 1;\n", QStringLiteral("bare"));
    inspector.inspectScriptForPluginInstanceOwner(bare.get());
    inspector.view()->show();
    EXPECT_EQ(inspector.view()->height(), 47);
    EXPECT_FALSE(inspector.scriptUIBox()->isVisible());
    EXPECT_FALSE(inspector.informationField()->isVisible());
    EXPECT_FALSE(inspector.scriptUIListCtrl());

    // Five entries, one of an unknown type. That one is logged and dropped, which leaves four
    // controls.
    auto meter = owner(definitionScript("[{type: 'label', label: 'Hello'}, {type: 'textinput', name: 't'},"
                                        " {type: 'no-such-kind'}, {type: 'file-picker'}, {type: 'checkbox', label: 'On'}]"));
    ZWLogCapture log;
    inspector.inspectScriptForPluginInstanceOwner(meter.get());
    EXPECT_TRUE(log.contains(QStringLiteral("unknown control type 'no-such-kind'")));
    ZWGListController* list = inspector.scriptUIListCtrl();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->numberOfItems(), 4);
    const int h = list->view()->height();
    EXPECT_GT(h, 0);
    // The height is rounded up to an even number. For example, h = 100 gives ceil(167 / 2) = 84,
    // then 84 × 2 + 15 = 183. h = 101 gives the same 183.
    EXPECT_EQ(inspector.view()->height(), int(std::ceil((h + 67) / 2.0)) * 2 + 15);
    EXPECT_EQ(inspector.scriptUIBox()->height(), h + 35);
    EXPECT_TRUE(inspector.scriptUIBox()->isVisible());
    EXPECT_TRUE(inspector.informationField()->isVisible());
    EXPECT_EQ(list->view()->pos(), QPoint(46, 0));
    EXPECT_EQ(list->view()->width(), 200);
    // Each control is 190 wide within the 200-wide list.
    EXPECT_EQ(control(0)->view()->width(), 190);
    EXPECT_EQ(inspector.scriptUIBox()->title(), QStringLiteral("Meter"));
}

// A bound function runs with the control's name and an info object ("this." left out), the instance
// persists, the pane hears of it; a missing function logs and still persists; a throwing one logs,
// reports and the pane hears nothing.
TEST_F(ScriptedInspectorTest, ActionsRunTheBoundFunctionAndPersist)
{
    // The first button's action is bound with "this.", the second names no existing function, and
    // the third sets count to 100 and then throws. persist stores count in the instance's data.
    auto meter = owner(definitionScript(
        "[{type: 'button', name: 'go', label: 'Go', action: 'this.doIt'},"
        " {type: 'button', name: 'lost', label: 'Lost', action: 'nothingHere'},"
        " {type: 'button', name: 'bad', label: 'Bad', action: 'this.fails'}]")
        + "this.count = 0;\n"
          "this.doIt = function(name, info) { this.count++; app.args = [name, typeof info, arguments.length]; };\n"
          "this.fails = function() { this.count = 100; throw new Error('boom'); };\n"
          "this.persist = function() { return {count: this.count}; };\n");
    inspector.inspectScriptForPluginInstanceOwner(meter.get());
    inspector.view()->show();
    const struct {
        const char* what;
        int index;
        QString log;
        QVariant count;
        QStringList performed;
    } cases[] = {
        {"bound", 0, QString(), 1, {QStringLiteral("doIt")}},
        {"missing", 1, QStringLiteral("** scripted UI: no such callback function 'nothingHere' for plugin Meter"), 1,
         {QStringLiteral("doIt")}},
        {"throwing", 2, QStringLiteral("Scripted inspector: action 'fails' failed:"), 100, {QStringLiteral("doIt")}},
    };
    // The cases run in order on the same instance, so each expected count builds on the previous
    // click.
    for (const auto& c : cases) {
        ZWLogCapture log;
        // The button is looked up inside the control's view, so the click goes through Qt like a
        // user's.
        auto* button = qobject_cast<QPushButton*>(control(c.index)->view()->findChild<QPushButton*>());
        ASSERT_TRUE(button) << c.what;
        QTest::mouseClick(button, Qt::LeftButton);
        if (!c.log.isEmpty()) {
            EXPECT_TRUE(log.contains(c.log)) << c.what << ": " << log.lines().join(QLatin1Char('\n')).toStdString();
        }
        // The 100 expected after the throwing click shows the assignment made before the throw
        // reaches the instance's data.
        EXPECT_EQ(meter->container->scriptData().value(QStringLiteral("count")).toInt(), c.count.toInt()) << c.what;
        EXPECT_EQ(pane.performed, c.performed) << c.what;
    }
    // Set by the first click: the control's name "go", an object as info, and exactly two
    // arguments.
    EXPECT_EQ(eval(QStringLiteral("app.args")), QStringLiteral("[\"go\",\"object\",2]"));
}

// getUI answers one presenter until the controls are rebuilt, also after the instance's script object
// was made anew; showing an owner runs onDestroyUI and onCreateUI once each, on its own instance only.
TEST_F(ScriptedInspectorTest, GetUIAndTheUIHooks)
{
    // The hooks count create and destroy calls per tag, so both owners' hooks can be told apart in
    // `app`.
    const QByteArray hooks = definitionScript("[{type: 'textinput', name: 'title', value: 'abc'}]")
                             + "this.onCreateUI = function() { app[this.tagName + 'Created'] = (app[this.tagName + 'Created'] || 0) + 1; };\n"
                               "this.onDestroyUI = function() { app[this.tagName + 'Destroyed'] = (app[this.tagName + 'Destroyed'] || 0) + 1; };\n";
    auto first = owner(hooks + "this.tagName = 'a';\n", QStringLiteral("first"));
    auto second = owner(hooks + "this.tagName = 'b';\n", QStringLiteral("second"));
    inspector.inspectScriptForPluginInstanceOwner(first.get());
    // Showing an owner runs onDestroyUI and then onCreateUI on its instance, giving one each.
    EXPECT_EQ(eval(QStringLiteral("[app.aCreated, app.aDestroyed]")), QStringLiteral("[1,1]"));
    // getUI returns the same presenter object on every call while the controls stand.
    EXPECT_EQ(eval(QStringLiteral("this.first.getUI() === this.first.getUI()")), QStringLiteral("true"));
    // The presenter is kept in app.kept so identity can be checked after the rebuild below. The
    // try returns the error text instead of failing if getControl throws.
    EXPECT_EQ(eval(QStringLiteral("(function(ui) { try { app.kept = ui; return ui.getControl('title').value; } catch (e) { return String(e); } })(this.first.getUI())")),
              QStringLiteral("\"abc\""));
    EXPECT_EQ(eval(QStringLiteral("this.first.getUI().getControl('title') === this.first.getUI().getControl('title')")),
              QStringLiteral("true"));
    // A name no control has gives undefined, not an error.
    EXPECT_EQ(eval(QStringLiteral("this.first.getUI().getControl('nothing')")), QStringLiteral("undefined"));
    EXPECT_EQ(eval(QStringLiteral("this.first.getUI().getControl('title').name")), QStringLiteral("\"title\""));

    // Showing the same owner again rebuilds the controls, runs both hooks again, and hands out a
    // new presenter.
    inspector.inspectScriptForPluginInstanceOwner(first.get());
    EXPECT_EQ(eval(QStringLiteral("[app.aCreated, app.aDestroyed]")), QStringLiteral("[2,2]"));
    EXPECT_EQ(eval(QStringLiteral("app.kept === this.first.getUI()")), QStringLiteral("false"));

    // The container remakes the instance's script object; getUI must still answer on the new one.
    first->container->refresh();
    EXPECT_EQ(eval(QStringLiteral("typeof this.first.getUI()")), QStringLiteral("\"object\"")) << "after the object was made anew";

    // Showing another owner leaves the first's counts at 2 and runs the second's hooks once each.
    inspector.inspectScriptForPluginInstanceOwner(second.get());
    EXPECT_EQ(eval(QStringLiteral("[app.aCreated, app.aDestroyed, app.bCreated, app.bDestroyed]")), QStringLiteral("[2,2,1,1]"));
    EXPECT_EQ(eval(QStringLiteral("this.first.getUI()")), QStringLiteral("undefined")) << "the first was let go";
}

// The presenters' properties, read and written by a script.
TEST_F(ScriptedInspectorTest, PresentersReadAndWriteTheControls)
{
    // The tags are set so that the id properties can be matched by tag number.
    QBTAppPatch* graph = stage.document.appPatch();
    graph->addNode(std::make_shared<QBTFragment>(QStringLiteral("Lobby")));
    graph->addNode(std::make_shared<QBTFragment>(QStringLiteral("Settings")));
    auto products = std::make_shared<QBTDataSheetNode>(QStringLiteral("Products"));
    products->setTag(24680);
    graph->addNode(products);
    auto score = std::make_shared<QBTDataSlotNode>(QStringLiteral("Score"));
    score->setTag(13579);
    graph->addNode(score);
    auto meter = owner(definitionScript("[{type: 'screen-picker', name: 's'}, {type: 'datasheet-picker', name: 'd'},"
                                        " {type: 'element-picker', name: 'e'}, {type: 'file-picker', name: 'f'},"
                                        " {type: 'textinput', name: 't'}, {type: 'dataslot-picker', name: 'l'}]"));
    inspector.inspectScriptForPluginInstanceOwner(meter.get());
    auto* screens = qobject_cast<ZWGSelectorButtonController_cocoa*>(control(0));
    ASSERT_TRUE(screens);
    // Both screens follow "(None)" at index 0, in the order they were added.
    const int settings = screens->itemTitles().indexOf(QStringLiteral("Settings"));
    const int lobby = screens->itemTitles().indexOf(QStringLiteral("Lobby"));
    ASSERT_GT(lobby, 0);
    ASSERT_EQ(settings, lobby + 1);
    // Chooses "Settings" through the controller, so the first case reads it back through the
    // presenter.
    screens->setIndexOfSelectedItem(settings);
    const QString ui = QStringLiteral("this.inst1.getUI().getControl");
    ZWLogCapture log;
    const struct {
        const char* what;
        QString script;
        QString expected;
    } cases[] = {
        {"the third title", ui + "('s').screenName", QStringLiteral("\"Settings\"")},
        {"an unknown name selects none", "(function(c){ c.screenName = 'Nowhere'; return c.screenName; })(" + ui + "('s'))",
         QStringLiteral("undefined")},
        {"a known name", "(function(c){ c.screenName = 'Lobby'; return c.value; })(" + ui + "('s'))",
         QString::number(lobby)},
        {"a sheet by name", "(function(c){ c.dataSheetName = 'Products'; return [c.value > 0, c.dataSheetName]; })(" + ui + "('d'))",
         QStringLiteral("[true,\"Products\"]")},
        {"a sheet id no sheet has", "(function(c){ c.dataSheetId = '4711'; return [c.value, c.dataSheetId]; })(" + ui + "('d'))",
         QStringLiteral("[0,null]")},
        {"a sheet's tag reads back", "(function(c){ c.dataSheetId = '24680'; return [c.dataSheetName, c.dataSheetId]; })(" + ui + "('d'))",
         QStringLiteral("[\"Products\",\"24680\"]")},
        {"a slot's tag reads back", "(function(c){ c.dataSlotId = '13579'; return [c.dataSlotName, c.dataSlotId]; })(" + ui + "('l'))",
         QStringLiteral("[\"Score\",\"13579\"]")},
        {"a slot id no slot has", "(function(c){ c.dataSlotId = '4712'; return [c.value, c.dataSlotId]; })(" + ui + "('l'))",
         QStringLiteral("[0,null]")},
        {"an empty id selects none silently", "(function(c){ c.dataSlotName = 'Score'; c.dataSlotId = ''; return c.value; })(" + ui + "('l'))",
         QStringLiteral("0")},
        {"a number selects none silently", "(function(c){ c.dataSheetName = 'Products'; c.dataSheetId = 4711; return c.value; })(" + ui + "('d'))",
         QStringLiteral("0")},
        {"an unknown element", "(function(c){ c.elementId = '999'; return [c.value, c.elementId]; })(" + ui + "('e'))",
         QStringLiteral("[0,null]")},
        {"no context", ui + "('s').instanceId", QStringLiteral("\"\"")},
        {"a file path", "(function(c){ var was = c.filePath; c.filePath = '/tmp/x.json'; return [was, c.filePath]; })(" + ui + "('f'))",
         QStringLiteral("[\"No file selected.\",\"/tmp/x.json\"]")},
        {"a plain control's value", "(function(c){ c.value = 'typed'; return [c.value, c.enabled, c.hidden]; })(" + ui + "('t'))",
         QStringLiteral("[\"typed\",true,false]")},
        {"the name is read-only", "(function(c){ try { c.name = 'x'; } catch (e) {} return c.name; })(" + ui + "('t'))",
         QStringLiteral("\"t\"")},
    };
    // The cases run in order against the same controls, so a case sees what the one before it
    // left.
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.script), c.expected) << c.what;
    EXPECT_EQ(log.count(QStringLiteral("can't choose element id '999', no such tag")), 1);
    EXPECT_EQ(log.count(QStringLiteral("can't choose data sheet id '4711', no such tag")), 1);
    EXPECT_EQ(log.count(QStringLiteral("can't choose data slot id '4712', no such tag")), 1);
    // Only the three unmatched text ids log; the empty text and the number select none silently.
    EXPECT_EQ(log.count(QStringLiteral("no such tag")), 3) << "a number or an empty text logs nothing";
    // The path written through the presenter also shows in the file control's detail text.
    auto* file = qobject_cast<ZWGButtonWithDetailController_cocoa*>(control(3));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->detailString(), QStringLiteral("/tmp/x.json"));
}

// With a context the definition, the hooks and the presenters' "instanceId" are the context's.
TEST_F(ScriptedInspectorTest, AContextChoosesItsOwnDefinitionAndHooks)
{
    // The script offers both a plain definition and a per-context one, with plain and per-context
    // hooks, and records every hook call in app.calls.
    auto meter = owner("this.describePlugin = function(id) { if (id == 'displayName') return 'Meter'; };\n"
                       "this.inspectorUIDefinition = [{type: 'textinput', name: 'plain'}];\n"
                       "this.getInspectorUIDefinitionForContext = function(context) {\n"
                       "  return [{type: 'label', label: context}, {type: 'screen-picker', name: 'target'}];\n"
                       "};\n"
                       "app.calls = [];\n"
                       "this.onCreateUI = function() { app.calls.push('create'); };\n"
                       "this.onDestroyUI = function() { app.calls.push('destroy'); };\n"
                       "this.onCreateUIForContext = function(context, id) { app.calls.push('create ' + context + ' ' + id); };\n"
                       "this.onDestroyUIForContext = function(context) { app.calls.push('destroy ' + context); };\n");
    // Inspects with the context "onTap" and the instance id "row-3". The per-context definition
    // gives two controls: a label and a screen picker.
    inspector.inspectScriptForPluginInstanceOwner(meter.get(), QStringLiteral("onTap"), QStringLiteral("row-3"));
    ASSERT_TRUE(inspector.scriptUIListCtrl());
    ASSERT_EQ(inspector.scriptUIListCtrl()->numberOfItems(), 2);
    EXPECT_TRUE(qobject_cast<ZWGSelectorButtonController_cocoa*>(control(1)));
    // Only the per-context hooks run: destroy with the context, then create with the context and
    // the id.
    EXPECT_EQ(eval(QStringLiteral("app.calls")), QStringLiteral("[\"destroy onTap\",\"create onTap row-3\"]"));
    EXPECT_EQ(eval(QStringLiteral("[this.inst1.getUI().getControl('target').instanceId, this.inst1.getUI().instanceId]")),
              QStringLiteral("[\"row-3\",\"row-3\"]"));
    // The plain definition's control is not built while a context is shown.
    EXPECT_EQ(eval(QStringLiteral("this.inst1.getUI().getControl('plain')")), QStringLiteral("undefined"));

    // Back to the plain inspector: the plain definition and hooks, and no instance identifier.
    eval(QStringLiteral("app.calls = []"));
    inspector.inspectScriptForPluginInstanceOwner(meter.get());
    EXPECT_EQ(eval(QStringLiteral("app.calls")), QStringLiteral("[\"destroy\",\"create\"]"));
    EXPECT_EQ(eval(QStringLiteral("this.inst1.getUI().getControl('plain').instanceId")), QStringLiteral("\"\""));
}

// Without an interpreter no presenter is made: a log line, not a failure.
TEST_F(ScriptedInspectorTest, NoPresenterWithoutAnInterpreter)
{
    // Unlike ownerOf, this container is never given the document's graph or a root name. The test
    // expects no presenter, only the "no JS interpreter" log line.
    auto loose = std::make_shared<scriptedinspector_test::InspectorTestOwner>();
    loose->container = QBTScriptedPluginInstanceContainer::makeWithPlugin(
        stage.plugin(definitionScript("[{type: 'textinput', name: 't'}]"), kQBTElementPluginHostClassId));
    loose->container->setOwner(loose.get());
    inspector.inspectScriptForPluginInstanceOwner(loose.get());
    ZWLogCapture log;
    // The log capture starts after inspecting, so only the bridge request's lines are checked.
    EXPECT_FALSE(inspector.bridgeForViewController(inspector.view()));
    EXPECT_TRUE(log.contains(QStringLiteral("no JS interpreter")));
    EXPECT_FALSE(inspector.jsBridgeForCustomUI().isValid());
}

// Driven as a user: choosing a screen in the gauge's picker changes the instance's data, one undo step
// gives the earlier data and title back, redo the chosen; the box shows the plug-in's name and the
// picker the chosen title.
TEST_F(ScriptedInspectorTest, ChoosingAScreenIsOneUndoStep)
{
    QBTAppPatch* graph = stage.document.appPatch();
    graph->addNode(std::make_shared<QBTFragment>(QStringLiteral("Results")));
    // A plug-in shipped with the stage, shown under the root "gauge".
    auto gauge = ownerOf(stage.defaultPlugin(QStringLiteral("Dial Gauge")), QStringLiteral("gauge"));
    // Persists once first, so `before` holds the instance's data before any pick.
    gauge->container->_runPersist();
    const QVariantMap before = gauge->container->scriptData();
    inspector.inspectScriptForPluginInstanceOwner(gauge.get());
    inspector.view()->show();
    // The view must be on screen for the key press below to reach the picker.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(inspector.view()));
    EXPECT_EQ(inspector.scriptUIBox()->title(), QStringLiteral("Dial Gauge"));

    ZWGSelectorButtonController_cocoa* picker = nullptr;
    // The gauge's controls are not known by index, so the screen picker is found by its label.
    for (qsizetype i = 0; i < inspector.scriptUIListCtrl()->numberOfItems() && !picker; ++i) {
        auto* candidate = qobject_cast<ZWGSelectorButtonController_cocoa*>(control(i));
        if (candidate && candidate->label() == QLatin1String("Screen:"))
            picker = candidate;
    }
    ASSERT_TRUE(picker);
    const int results = picker->itemTitles().indexOf(QStringLiteral("Results"));
    ASSERT_EQ(results, picker->itemTitles().size() - 1) << "the screen added last";
    picker->popUpButton()->setFocus();
    // End moves the pop-up to its last item, the "Results" screen added above.
    QTest::keyClick(picker->popUpButton(), Qt::Key_End);
    EXPECT_EQ(picker->indexOfSelectedItem(), results);
    const QVariantMap after = gauge->container->scriptData();
    EXPECT_EQ(after.value(QStringLiteral("targetScreen")).toString(), QStringLiteral("Results"));
    EXPECT_EQ(pane.linkChanges, 1);
    EXPECT_GT(pane.bridgesReturned, 0);
    EXPECT_EQ(before.value(QStringLiteral("targetScreen")).toString(), QString());

    ZWUndoManager* undo = stage.document.undoManager();
    // Waits until the undo group has closed and an undo step exists before reading it. The step is
    // named after the control's label.
    ASSERT_TRUE(QTest::qWaitFor([&] { return undo->groupingLevel() == 0 && undo->canUndo(); }));
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Screen:"));
    ASSERT_TRUE(undo->undo());
    EXPECT_EQ(gauge->container->scriptData(), before);
    // Undo and redo rebuild the controls, so the picker is looked up anew each time instead of
    // reusing `picker`.
    auto shownPicker = [&]() -> ZWGSelectorButtonController_cocoa* {
        for (qsizetype i = 0; i < inspector.scriptUIListCtrl()->numberOfItems(); ++i) {
            auto* candidate = qobject_cast<ZWGSelectorButtonController_cocoa*>(control(i));
            if (candidate && candidate->label() == QLatin1String("Screen:"))
                return candidate;
        }
        return nullptr;
    };
    ASSERT_TRUE(shownPicker());
    EXPECT_EQ(shownPicker()->indexOfSelectedItem(), 0) << "rebuilt with the earlier choice";
    ASSERT_TRUE(undo->redo());
    EXPECT_EQ(gauge->container->scriptData(), after);

    // The picker as shown against a pop-up button drawn from nothing with the same title.
    ZWGSelectorButtonController_cocoa* shown = shownPicker();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->indexOfSelectedItem(), results) << "rebuilt with the chosen screen";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->popUpButton()->isVisible() && !shown->popUpButton()->size().isEmpty(); }));
    // A plain combo box with the same titles, choice and size must draw the same pixels as the
    // shown picker.
    QComboBox reference;
    reference.addItems(shown->itemTitles());
    reference.setCurrentIndex(results);
    reference.resize(shown->popUpButton()->size());
    EXPECT_EQ(scriptedinspector_test::pixelsOf(shown->popUpButton()->grab()), scriptedinspector_test::pixelsOf(reference.grab()));

    // The box's title strip against a box drawn from nothing with the plug-in's name.
    QGroupBox box(QStringLiteral("Dial Gauge"));
    box.resize(inspector.scriptUIBox()->size());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // The box's contents start below its title, so everything above that top edge is the title
    // strip.
    const int strip = inspector.scriptUIBox()->contentsRect().top();
    ASSERT_GT(strip, 0);
    const QRect title(0, 0, box.width(), strip);
    EXPECT_EQ(scriptedinspector_test::pixelsOf(inspector.scriptUIBox()->grab(title)),
              scriptedinspector_test::pixelsOf(box.grab(title)));
}

// The shipped plug-ins show their values when the controls are built and read a changed control back
// through its presenter; driven by key on the rating, undone as one step.
TEST_F(ScriptedInspectorTest, ShippedPluginsReadTheirControlsThroughPresenters)
{
    // Finds a control by its name. This returns null while no list exists, instead of calling into
    // a null list.
    auto controlNamed = [&](const QString& name) -> ZWGCommonUIController* {
        for (qsizetype i = 0; inspector.scriptUIListCtrl() && i < inspector.scriptUIListCtrl()->numberOfItems(); ++i) {
            if (control(i)->name() == name)
                return control(i);
        }
        return nullptr;
    };
    const struct {
        const char* plugin;
        QString control;
        QVariant written;
    } cases[] = {
        {"Hatched Fill", QStringLiteral("spacing"), 12.0},
        {"Hatched Fill", QStringLiteral("color"), QStringLiteral("#ff0000")},
        {"Interval Timer", QStringLiteral("interval"), 2.5},
        {"JSON Feed", QStringLiteral("servicePath"), QStringLiteral("https://example.org/feed")},
        {"Progress Ring", QStringLiteral("progress"), 0.25},
        {"Star Rating", QStringLiteral("stars"), 7.0},
        {"Table Service", QStringLiteral("servicePath"), QStringLiteral("https://example.org/table")},
        {"Text Feed", QStringLiteral("servicePath"), QStringLiteral("https://example.org/text")},
        {"Vignette", QStringLiteral("strength"), 0.75},
    };
    // Each shipped plug-in gets its own root, "shipped1", "shipped2", …, so instances shown one
    // after another do not share a name.
    int root = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        auto shipped = ownerOf(stage.defaultPlugin(QString::fromLatin1(c.plugin)), QStringLiteral("shipped%1").arg(++root));
        shipped->container->_runPersist();
        inspector.inspectScriptForPluginInstanceOwner(shipped.get());
        ZWGCommonUIController* field = controlNamed(c.control);
        ASSERT_TRUE(field) << c.control.toStdString();
        // The value shown when the control is built must equal what the instance persisted.
        EXPECT_EQ(field->value(), shipped->container->scriptData().value(c.control)) << "shown when built";
        field->setValue(c.written);
        // Sends the action the same way a user's change would. The written value must then be in
        // the instance's data.
        inspector.actionInViewController(field, QVariant(), QVariantMap());
        EXPECT_EQ(shipped->container->scriptData().value(c.control), c.written) << c.control.toStdString();
    }

    // The rating is driven by key on a shown view, to check the real spin box and its undo step.
    auto rating = ownerOf(stage.defaultPlugin(QStringLiteral("Star Rating")), QStringLiteral("rating"));
    rating->container->_runPersist();
    const QVariantMap before = rating->container->scriptData();
    inspector.inspectScriptForPluginInstanceOwner(rating.get());
    inspector.view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(inspector.view()));
    ZWGCommonUIController* field = controlNamed(QStringLiteral("rating"));
    ASSERT_TRUE(field);
    auto* spin = field->view()->findChild<QDoubleSpinBox*>();
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->value(), before.value(QStringLiteral("rating")).toDouble());
    spin->setFocus();
    // One Up press raises the rating by 1; the test expects a step of 1.
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(rating->container->scriptData().value(QStringLiteral("rating")).toDouble(),
              before.value(QStringLiteral("rating")).toDouble() + 1);
    ZWUndoManager* undo = stage.document.undoManager();
    // The undo group closes asynchronously, so the test waits before undoing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return undo->groupingLevel() == 0 && undo->canUndo(); }));
    ASSERT_TRUE(undo->undo());
    EXPECT_EQ(rating->container->scriptData(), before);
}

// The file picker asks the open panel; the chosen path shows and the project's scripts may load it.
TEST_F(ScriptedInspectorTest, FilePickerShowsTheChosenFileAndScriptsMayReadIt)
{
    // The file holds {"a": 1}, which is 8 bytes, and the length check at the end relies on that.
    auto folder = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("picked"));
    const QString path = folder->filePath(QStringLiteral("values.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"a\": 1}");
    }
    // Paths remembered from earlier open panels are forgotten before and after the test, so no
    // earlier pick affects this one or a later one.
    ZWPrompter::forgetPathsPickedInOpenPanels();
    auto prompter = std::make_shared<ZWBatchPrompter>();
    // The batch prompter answers the open panel with the file's path.
    prompter->answerPath(path);
    ZWPrompter::Scope scope(prompter);
    auto meter = owner(definitionScript("[{type: 'file-picker', name: 'f', allowedFileTypes: ['json'], action: 'picked'}]")
                       + "this.picked = function(name) { app.path = this.getUI().getControl(name).filePath; };\n");
    inspector.inspectScriptForPluginInstanceOwner(meter.get());
    inspector.view()->show();
    auto* picker = qobject_cast<ZWGButtonWithDetailController_cocoa*>(control(0));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->detailString(), QStringLiteral("No file selected."));
    EXPECT_EQ(picker->button()->text(), QStringLiteral("Choose file..."));
    QTest::mouseClick(picker->button(), Qt::LeftButton);
    EXPECT_EQ(picker->detailString(), path);
    ASSERT_EQ(prompter->records().size(), 1);
    // The panel is offered only the plug-in's allowed file types.
    EXPECT_EQ(prompter->records().first().openPanel.allowedFileTypes, QStringList{QStringLiteral("json")});
    EXPECT_EQ(eval(QStringLiteral("app.path")), "\"" + path + "\"");
    // Project scripts can load the picked file; its length of 8 matches the bytes written.
    EXPECT_EQ(eval("sys.loadData('" + path + "').length"), QStringLiteral("8"));
    ZWPrompter::forgetPathsPickedInOpenPanels();
}
