// The triggered animations pane, driven as a user drives it: rows added from the trigger menu, cells
// chosen from their pop-ups, properties clicked and typed; checked against the model, the undo steps,
// the notifications and the pixels shown.

#include "EditorPostedNotifications.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "PlinthResourceDir.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTClipAnimationActionPropertiesViewController.h"
#include "QBTClipTriggersInspector.h"
#include "QBTDocument.h"
#include "QBTInspectorSelection.h"
#include "QBTInspectorViewController.h"
#include "QBTInteractEventSequence.h"
#include "QBTMenuFragment.h"
#include "QBTPluginRegistry.h"
#include "QBTProjectInspectorsRegister.h"
#include "QBTScriptedInspectorPanelStandIn.h"
#include "QBTScriptedAnimation.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScrollTriggerGuide.h"
#include "RecordingInspectorDelegate.h"
#include "VivuDocumentServices.h"
#include "VivuPatch.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTableView>
#include <QUrl>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An installed animation plug-in, as the registry hands it out.
class FakeAnimationPlugin : public ZWObject {
    ZW_OBJECT(FakeAnimationPlugin, ZWObject)
public:
    // name is the registry's lookup key; displayName is the title the actions menu shows, such as
    // "Bouncing" for "Bounce".
    QString name;
    QString displayName;
};
ZW_DEFINE_CLASS(FakeAnimationPlugin, ZWObject)

// A scripted animation: the plug-in and name it was made with, and the project graph it runs in.
class FakeScriptedAnimation : public ZWObject {
    ZW_OBJECT(FakeScriptedAnimation, ZWObject)
public:
    // Only appPatch is a registered property; the tests read the graph back through appPatch(),
    // while plugin and name are plain fields the maker fills in.
    static void defineProperties(ZWClassInfo& info)
    {
        info.addProperty("appPatch", &FakeScriptedAnimation::appPatch, &FakeScriptedAnimation::setAppPatch);
    }
    ZWObjectPtr appPatch() const { return m_appPatch; }
    void setAppPatch(const ZWObjectPtr& graph) { m_appPatch = graph; }
    ZWObjectPtr plugin;
    // The default lets a test tell whether the maker ran; a plug-in choice leaves the name empty.
    QString name = QStringLiteral("(not made)");

private:
    ZWObjectPtr m_appPatch;
};
ZW_DEFINE_CLASS_WITH_PROPERTIES(FakeScriptedAnimation, ZWObject)

class AnimationsRegistry : public QBTPluginRegistry {
public:
    // Fake plug-ins in menu order; tests reassign the list to install or remove plug-ins mid-test.
    QList<std::shared_ptr<FakeAnimationPlugin>> installed;
    // Plug-ins of the application's own kind, by name.
    QMap<QString, QBTScriptedPluginPtr> scripted;

    // No package lookup is needed here: always null.
    ZWObjectPtr pluginWithPackageIdentifier(const QString&) const override { return nullptr; }
    // A scripted plug-in wins over an installed one of the same name; an unknown name gives null,
    // which the pane handles by storing the identifier alone.
    ZWObjectPtr animationPluginNamed(const QString& name) const override
    {
        if (scripted.contains(name))
            return scripted.value(name);
        for (const auto& plugin : installed)
            if (plugin->name == name)
                return plugin;
        return nullptr;
    }
    // Installed plug-ins come before scripted ones, the order they follow the built-in animations
    // in the menu.
    QList<ZWObjectPtr> animationPlugins() const override
    {
        QList<ZWObjectPtr> plugins;
        for (const auto& plugin : installed)
            plugins.append(plugin);
        for (const auto& plugin : scripted)
            plugins.append(plugin);
        return plugins;
    }
    // A scripted plug-in's name is its map key, found by reverse lookup on the value; a fake one's
    // is its field; anything else gives an empty string.
    QString pluginName(const ZWObjectPtr& plugin) const override
    {
        if (const auto real = std::dynamic_pointer_cast<QBTScriptedPlugin>(plugin))
            return scripted.key(real);
        const auto fake = std::dynamic_pointer_cast<FakeAnimationPlugin>(plugin);
        return fake ? fake->name : QString();
    }
    // Scripted plug-ins are titled with their key plus " (plug-in)", e.g. "Glow (plug-in)".
    QString pluginDisplayName(const ZWObjectPtr& plugin) const override
    {
        if (const auto real = std::dynamic_pointer_cast<QBTScriptedPlugin>(plugin))
            return scripted.key(real) + QStringLiteral(" (plug-in)");
        const auto fake = std::dynamic_pointer_cast<FakeAnimationPlugin>(plugin);
        return fake ? fake->displayName : QString();
    }
};

std::shared_ptr<FakeAnimationPlugin> animationPlugin(const QString& name, const QString& displayName)
{
    auto plugin = std::make_shared<FakeAnimationPlugin>();
    plugin->name = name;
    plugin->displayName = displayName;
    return plugin;
}

// A host whose screen in editing has the guides the test gives.
class GuidesDelegate : public RecordingInspectorDelegate {
public:
    // Handed out in the order the test lists them, non-scroll guides included; the pane does the
    // filtering and reversing.
    QList<std::shared_ptr<QBTScreenGuide>> guides;
    QList<std::shared_ptr<QBTScreenGuide>> screenGuidesInEffectForInspector(VivuInspector*) override { return guides; }
};

// The tag is what a scroll trigger stores as its scene tag, as the guide test checks with G2 and
// 12.
std::shared_ptr<QBTScrollTriggerGuide> scrollGuide(const QString& name, qint64 tag)
{
    auto guide = std::make_shared<QBTScrollTriggerGuide>();
    guide->setName(name);
    guide->setTag(tag);
    return guide;
}

// `count` triggered sequences of one step each, entering the screen, animated by `identifier`.
QList<QBTInteractEventSequencePtr> triggered(int count, const QString& identifier)
{
    QList<QBTInteractEventSequencePtr> sequences;
    // Each sequence gets its own action and its own trigger object.
    for (int i = 0; i < count; ++i) {
        auto action = std::make_shared<QBTInteractEventDescriptor>();
        action->setAssociatedTrigger(QBTTrigger::triggerWithType(QBTTriggerTypeEnterScreen));
        action->setAnimationId(identifier);
        sequences.append(std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{action}));
    }
    return sequences;
}

// Separators come out as empty titles, as the guide menus show.
QStringList titles(const ZWMenuModel& menu)
{
    QStringList list;
    for (const ZWMenuItem& item : menu.items())
        list << item.title();
    return list;
}

class QBTClipTriggersInspectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }

    void SetUp() override
    {
        project.document->setFragmentInEditing(project.first.get());
        delegate.document = project.document.get();
        // The shared registry is swapped for the test's own and put back in TearDown, so lookups
        // during a test see only registry.
        m_previousRegistry = QBTPluginRegistry::shared();
        QBTPluginRegistry::setShared(&registry);
        // The maker records the name and plug-in it was given on a fake animation; TearDown sets
        // it back to null.
        QBTClipTriggersInspector::setScriptedAnimationMaker([](const QString& name, const ZWObjectPtr& plugin) {
            auto animation = std::make_shared<FakeScriptedAnimation>();
            animation->name = name;
            animation->plugin = plugin;
            return animation;
        });
        pane = std::make_unique<QBTClipTriggersInspector>();
        pane->setDelegate(&delegate);
        pane->setVisible(true);
        window = std::make_unique<EditorTestWindow>(pane->view(), pane->view()->size());
        // The main menu's Undo, as the application has it.
        auto* undoShortcut = new QShortcut(QKeySequence::Undo, window->window());
        undoShortcut->setContext(Qt::ApplicationShortcut);
        // The shortcut is parented to the window and goes with it; the application context lets
        // the Ctrl+Z that undoKey sends to the table reach it wherever focus is.
        QObject::connect(undoShortcut, &QShortcut::activated, [this] { undo()->undo(); });
    }
    // Reverse of SetUp: window, pane, then the maker and the shared registry are restored.
    void TearDown() override
    {
        window.reset(); // frees the pane's view
        pane.reset();
        QBTClipTriggersInspector::setScriptedAnimationMaker(nullptr);
        QBTPluginRegistry::setShared(m_previousRegistry);
    }

    ZWUndoManager* undo() const { return project.document->undoManager(); }
    QBTButtonClip& button() const { return *project.button; }
    // Rows map in order to the button's triggered sequences; a row's action is its sequence's last
    // step.
    QBTInteractEventDescriptor* action(int row) const
    {
        return button().allTriggeredEventSequences().at(row)->interactEvents().last().get();
    }
    QBTClipAnimationActionPropertiesViewController& props() const { return *pane->animationPropertiesPanel(); }
    QWidget* panel() const { return props().view(); }
    QWidget* pluginPanel() const { return pane->scriptedPanel()->view(); }
    QBTScriptedInspectorPanelStandIn* standIn() const
    {
        return dynamic_cast<QBTScriptedInspectorPanelStandIn*>(pane->scriptedPanel());
    }
    static void click(QWidget* widget) { EditorInput::click(widget, QRectF(widget->rect()).center()); }
    // The menu answer is set up before the click that opens the trigger menu, choosing the item
    // with that title.
    void addRow(const QString& title)
    {
        EditorUser::answerContextMenu(title);
        click(pane->addButton());
        EditorSettle();
    }
    // Fails with the wanted title and the pop-up's current text when the item can't be chosen.
    void choose(int row, const QString& column, const QString& title)
    {
        ZWPopUpButton* popUp = pane->cellPopUp(row, column);
        ASSERT_TRUE(popUp);
        ASSERT_TRUE(EditorUser::choosePopUpItem(popUp, title)) << title.toStdString() << " from " << popUp->currentText().toStdString();
        EditorSettle();
    }
    // Undo through the keyboard and the application shortcut, as a user does it, rather than the
    // manager.
    void undoKey()
    {
        EditorInput::keyClick(pane->scrollTriggersTable(), Qt::Key_Z, Qt::ControlModifier);
        EditorSettle();
    }
    // The pixel of the pane shown inside `segment` of `control`, left of its label.
    uint32_t segmentPixel(ZWSegmentedControl* control, int segment) const
    {
        const QRectF rect = control->segmentRect(segment);
        return viewPixel(control->mapTo(pane->view(), QPointF(rect.left() + 5, rect.center().y()).toPoint()));
    }
    uint32_t viewPixel(const QPoint& inView) const
    {
        // The grab is in device pixels: at ratio 2, view point (45, 10) reads pixel (90, 20).
        const double ratio = EditorExpectedPixelRatio();
        return EditorGrabPixel(EditorGrab(pane->view()), QPoint(int(inView.x() * ratio), int(inView.y() * ratio)));
    }
    QPoint centerInView(QWidget* widget) const { return widget->mapTo(pane->view(), widget->rect().center()); }
    // How far above the pane's bottom edge the widget's top edge is.
    double topFromBottom(QWidget* widget) const
    {
        // For a view 400 high and a widget whose top maps to y 320, the result is 80.
        return pane->view()->height() - widget->mapTo(pane->view(), QPoint(0, 0)).y();
    }
    // The last patch-modified notification names the button's sub-patch and holds the sender only.
    void expectNotified(qsizetype before) const
    {
        ASSERT_GT(posted.list.size(), before);
        const ZWNotification& last = posted.list.last();
        EXPECT_EQ(last.objectAs<VivuPatch>(), button().subpatch().get());
        EXPECT_EQ(last.userInfo().keys(), QStringList{QStringLiteral("sender")});
        EXPECT_EQ(last.userInfo().value(QStringLiteral("sender")).value<ZWObjectRef>().identity(),
                  ZWObjectRef(pane.get()).identity());
    }

    EditorSmallProject project;
    GuidesDelegate delegate;
    AnimationsRegistry registry;
    // Records every patch-modified post for the fixture's lifetime.
    Posted posted{kQBTDocumentPatchWasModifiedNotification};
    std::unique_ptr<QBTClipTriggersInspector> pane;
    std::unique_ptr<EditorTestWindow> window;

private:
    // The registry in use before SetUp, put back in TearDown.
    QBTPluginRegistry* m_previousRegistry = nullptr;
};

// Add a row, choose "Fade in", click "slow"; three undos take the three steps back in order, each shown.
TEST_F(QBTClipTriggersInspectorTest, AddChooseAndSetSlowUndoInThreeSteps)
{
    pane->inspectObject(&button());
    EXPECT_EQ(pane->scrollTriggersTable()->model()->rowCount(), 0);
    EXPECT_FALSE(panel()->isVisible());
    // Spots where the direction and duration controls will show, read while the panel is hidden:
    // both are background.
    const QPoint directionSpot = centerInView(props().directionSeg());
    const QPoint durationSpot = centerInView(props().durationSeg());
    const uint32_t background = viewPixel(directionSpot);
    ASSERT_EQ(viewPixel(durationSpot), background);

    // First step: a row with the "_default" animation and an enter-screen trigger; the action cell
    // shows no item (index -1).
    addRow(QStringLiteral("When enters screen"));
    ASSERT_EQ(button().allTriggeredEventSequences().size(), 1);
    EXPECT_EQ(action(0)->animationId(), QStringLiteral("_default"));
    EXPECT_EQ(action(0)->associatedTrigger()->triggerType(), quint64(QBTTriggerTypeEnterScreen));
    EXPECT_EQ(pane->cellPopUp(0, QBTClipTriggersInspector::kTriggerColumn)->currentText(), QStringLiteral("When enters screen"));
    EXPECT_EQ(pane->cellPopUp(0, QBTClipTriggersInspector::kActionColumn)->currentIndex(), -1);
    ASSERT_TRUE(panel()->isVisible());
    // A new row's panel shows the first duration segment, zero delay and the first behaviour, and
    // no direction box for the default animation.
    EXPECT_EQ(props().durationSeg()->selectedSegment(), 0);
    EXPECT_EQ(props().delay()->doubleValue(), 0);
    EXPECT_EQ(props().behaviorSeg()->selectedSegment(), 0);
    EXPECT_FALSE(props().directionBox()->isVisible());
    EXPECT_EQ(viewPixel(directionSpot), background) << "no direction box is drawn";
    // Pixels of the selected and unselected segments; they swap once "slow" is clicked and swap
    // back after the undo.
    const uint32_t fastFirst = segmentPixel(props().durationSeg(), 0);
    const uint32_t fastSecond = segmentPixel(props().durationSeg(), 1);
    EXPECT_NE(fastFirst, fastSecond) << "the selected segment shows";
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Add Animation Trigger"));
    EXPECT_EQ(project.document->changeCount(), 1);
    // 0, because nothing had been posted before the add.
    expectNotified(0);

    qsizetype posts = posted.list.size();
    choose(0, QBTClipTriggersInspector::kActionColumn, QStringLiteral("Fade in"));
    EXPECT_EQ(action(0)->animationId(), QStringLiteral("fadeIn"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Animation"));
    EXPECT_EQ(project.document->changeCount(), 2);
    expectNotified(posts);

    posts = posted.list.size();
    EditorUser::clickSegment(props().durationSeg(), 1);
    EditorSettle();
    EXPECT_EQ(action(0)->animationProperties().value(QStringLiteral("duration")), QVariant(QStringLiteral("slow")));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Animation Property"));
    EXPECT_EQ(project.document->changeCount(), 3);
    expectNotified(posts);
    EXPECT_EQ(segmentPixel(props().durationSeg(), 0), fastSecond);
    EXPECT_EQ(segmentPixel(props().durationSeg(), 1), fastFirst);

    posts = posted.list.size();
    // The undo takes the duration key off entirely rather than writing the first segment's value.
    undoKey();
    EXPECT_FALSE(action(0)->animationProperties().contains(QStringLiteral("duration")));
    EXPECT_EQ(props().durationSeg()->selectedSegment(), 0);
    EXPECT_EQ(segmentPixel(props().durationSeg(), 0), fastFirst);
    EXPECT_EQ(segmentPixel(props().durationSeg(), 1), fastSecond);
    expectNotified(posts);

    undoKey();
    EXPECT_EQ(action(0)->animationId(), QStringLiteral("_default"));
    EXPECT_EQ(pane->cellPopUp(0, QBTClipTriggersInspector::kActionColumn)->currentIndex(), -1);

    // The third undo removes the row, hides the panel and returns the change count to 0.
    undoKey();
    EXPECT_TRUE(button().allTriggeredEventSequences().isEmpty());
    EXPECT_EQ(pane->scrollTriggersTable()->model()->rowCount(), 0);
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(viewPixel(durationSpot), background);
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(project.document->changeCount(), 0);
}

// Plug-in animations: one instance per plug-in choice, kept when the same plug-in is chosen again and
// by "(No action)"; a plug-in that is gone stores its identifier only; the last row removed takes the
// plug-in panel with it.
TEST_F(QBTClipTriggersInspectorTest, PluginAnimationsMakeKeepAndDropTheirInstance)
{
    const auto bounce = animationPlugin(QStringLiteral("Bounce"), QStringLiteral("Bouncing"));
    const auto wobble = animationPlugin(QStringLiteral("Wobble"), QStringLiteral("Wobbling"));
    registry.installed = {bounce, wobble};
    pane->inspectObject(&button());
    addRow(QStringLiteral("When enters screen"));
    ASSERT_TRUE(pane->actionsMenu());
    // Built-in animations first, then installed plug-ins by display name in registry order.
    EXPECT_EQ(titles(*pane->actionsMenu()),
              (QStringList{"(No action)", "Fade in", "Fade out", "Slide in", "Slide out", "Bouncing", "Wobbling"}));
    const QString key = QStringLiteral("scriptedAnimation");
    // The plug-in instance stored under the scriptedAnimation key of the action's properties; null
    // when absent.
    auto instance = [&] {
        return ZWObjectFromVariant<FakeScriptedAnimation>(action(0)->animationProperties().value(key));
    };

    choose(0, QBTClipTriggersInspector::kActionColumn, QStringLiteral("Bouncing"));
    // The identifier is "custom_" plus the plug-in's registry name.
    EXPECT_EQ(action(0)->animationId(), QStringLiteral("custom_Bounce"));
    const auto first = instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->plugin, ZWObjectPtr(bounce));
    EXPECT_EQ(first->name, QString());
    EXPECT_EQ(first->appPatch(), ZWObjectPtr(project.document->appPatchPtr()));
    ASSERT_TRUE(pluginPanel()->isVisible());
    EXPECT_EQ(standIn()->inspectedOwner(), first.get());
    EXPECT_EQ(standIn()->delegate(), pane.get());
    // The plug-in panel sits kPluginPanelTop above the pane's bottom edge, 18 from its left.
    EXPECT_EQ(topFromBottom(pluginPanel()), QBTClipTriggersInspector::kPluginPanelTop);
    EXPECT_EQ(pluginPanel()->x(), 18);

    const int steps = project.document->changeCount();
    // Choosing the same plug-in keeps the instance and records no change.
    choose(0, QBTClipTriggersInspector::kActionColumn, QStringLiteral("Bouncing"));
    EXPECT_EQ(instance(), first);
    EXPECT_EQ(project.document->changeCount(), steps) << "the same choice changes nothing";

    choose(0, QBTClipTriggersInspector::kActionColumn, QStringLiteral("Wobbling"));
    const auto second = instance();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->plugin, ZWObjectPtr(wobble));
    EXPECT_EQ(standIn()->inspectedOwner(), second.get());

    // the cell then shows no item: none stands for no item
    EditorUser::choosePopUpItem(pane->cellPopUp(0, QBTClipTriggersInspector::kActionColumn), QStringLiteral("(No action)"));
    EditorSettle();
    EXPECT_EQ(pane->cellPopUp(0, QBTClipTriggersInspector::kActionColumn)->currentIndex(), -1);
    EXPECT_TRUE(action(0)->animationId().isEmpty());
    EXPECT_EQ(instance(), second) << "the stored properties stay";
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_FALSE(pluginPanel()->isVisible());

    // uninstalled since the menu was made: the identifier is stored, no instance, no panel
    registry.installed = {bounce};
    choose(0, QBTClipTriggersInspector::kActionColumn, QStringLiteral("Wobbling"));
    EXPECT_EQ(action(0)->animationId(), QStringLiteral("custom_Wobble"));
    EXPECT_FALSE(action(0)->animationProperties().contains(key));
    EXPECT_FALSE(pluginPanel()->isVisible());
    EXPECT_TRUE(panel()->isVisible());

    choose(0, QBTClipTriggersInspector::kActionColumn, QStringLiteral("Bouncing"));
    ASSERT_TRUE(pluginPanel()->isVisible());
    // Removing the only row hides the plug-in panel and clears what it inspects.
    click(pane->removeButton());
    EditorSettle();
    EXPECT_TRUE(button().allTriggeredEventSequences().isEmpty());
    EXPECT_FALSE(pluginPanel()->isVisible());
    EXPECT_EQ(standIn()->inspectedOwner(), nullptr);
}

// With the application's own animation class, the instance chosen in the menu has the project graph
// when its panel shows (the panel's script runs in it), and is the object the panel inspects.
TEST_F(QBTClipTriggersInspectorTest, APluginAnimationsPanelSeesTheProjectGraph)
{
    // Overrides the fixture's maker with one building the application's animation class; a failed
    // init gives null.
    QBTClipTriggersInspector::setScriptedAnimationMaker([](const QString& name, const ZWObjectPtr& plugin) -> ZWObjectPtr {
        auto animation = std::make_shared<QBTScriptedAnimation>();
        return animation->initWithNameAndPlugin(name, plugin) ? animation : nullptr;
    });
    // A scripted plug-in named Glow, loaded from a bundle in the resource directory.
    registry.scripted.insert(QStringLiteral("Glow"),
                             QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(
                                 QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/Vignette.plugin"))));
    pane->inspectObject(&button());
    addRow(QStringLiteral("When enters screen"));
    choose(0, QBTClipTriggersInspector::kActionColumn, QStringLiteral("Glow (plug-in)"));
    EXPECT_EQ(action(0)->animationId(), QStringLiteral("custom_Glow"));
    const auto animation = ZWObjectFromVariant<QBTScriptedAnimation>(
        action(0)->animationProperties().value(QStringLiteral("scriptedAnimation")));
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->appPatch(), project.document->appPatch());
    // The plug-in's script is loaded by the time its panel shows.
    ASSERT_TRUE(animation->scriptedPluginInstanceContainer());
    EXPECT_TRUE(animation->scriptedPluginInstanceContainer()->scriptLoaded());
    ASSERT_TRUE(pluginPanel()->isVisible());
    EXPECT_EQ(standIn()->inspectedOwner(), animation.get());
}

// Guides listed by the host as G1, G2, G3 come in the menu as G3, G2, G1; a row's trigger becomes a
// guide's scroll trigger and the cell shows that guide. Without guides, the information line says so.
TEST_F(QBTClipTriggersInspectorTest, GuidesListInReverseAndATriggerBecomesAGuide)
{
    pane->inspectObject(&button());
    // Without guides the info line shows kNoScrollTriggersInfo and the menu ends with a disabled
    // item after a separator.
    EXPECT_EQ(pane->scrollTriggerInfo()->text(), QBTClipTriggersInspector::kNoScrollTriggersInfo);
    EXPECT_EQ(titles(pane->triggersMenu()), (QStringList{"When enters screen", "", "(No scroll triggers)"}));
    EXPECT_FALSE(pane->triggersMenu().itemAt(2).isEnabled());

    auto plain = std::make_shared<QBTScreenGuide>();
    plain->setName(QStringLiteral("plain"));
    // Host order G1, plain, G2, G3; the plain guide is not a scroll trigger guide and is left out,
    // leaving G3, G2, G1.
    delegate.guides = {scrollGuide(QStringLiteral("G1"), 11), plain, scrollGuide(QStringLiteral("G2"), 12),
                       scrollGuide(QStringLiteral("G3"), 13)};
    addRow(QStringLiteral("When enters screen"));
    // Read after the add, the menu lists the guides; the separator stays at index 1 and the info
    // line is cleared.
    EXPECT_EQ(titles(pane->triggersMenu()), (QStringList{"When enters screen", "", "G3", "G2", "G1"}));
    EXPECT_TRUE(pane->triggersMenu().itemAt(1).isSeparator());
    EXPECT_EQ(pane->scrollTriggerInfo()->text(), QString());

    // Choosing G2 makes the trigger a scroll trigger whose scene tag is G2's tag, 12.
    choose(0, QBTClipTriggersInspector::kTriggerColumn, QStringLiteral("G2"));
    const QBTTriggerPtr trigger = action(0)->associatedTrigger();
    EXPECT_EQ(trigger->triggerType(), quint64(QBTTriggerTypeScrollTrigger));
    EXPECT_EQ(trigger->triggererSceneTag(), 12);
    EXPECT_EQ(pane->cellPopUp(0, QBTClipTriggersInspector::kTriggerColumn)->currentText(), QStringLiteral("G2"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Trigger"));
    undoKey();
    EXPECT_EQ(action(0)->associatedTrigger()->triggerType(), quint64(QBTTriggerTypeEnterScreen));
    EXPECT_EQ(pane->cellPopUp(0, QBTClipTriggersInspector::kTriggerColumn)->currentText(), QStringLiteral("When enters screen"));

    // an item standing for neither a guide nor a trigger adds nothing
    ZWLogCapture log;
    // An item carrying neither a guide nor a trigger is logged and ignored; the row count stays at
    // 1.
    pane->addTriggerFromMenuAction(ZWMenuItem(QStringLiteral("stray")));
    EXPECT_TRUE(log.contains(QStringLiteral("invalid obj")));
    EXPECT_EQ(button().allTriggeredEventSequences().size(), 1);
}

// With two rows selected, property edits go to the first; remove deletes both in one undo step.
TEST_F(QBTClipTriggersInspectorTest, TwoSelectedRowsEditTheFirstAndRemoveBoth)
{
    // Three rows animated with slideIn, for which the direction box shows.
    button().setTriggeredEventSequences(triggered(3, QStringLiteral("slideIn")));
    const QList<QBTInteractEventSequencePtr> three = button().allTriggeredEventSequences();
    pane->inspectObject(&button());
    QTableView* table = pane->scrollTriggersTable();
    table->setFocus();
    // Down then shift-down selects rows 1 and 2.
    EditorInput::keyClick(table, Qt::Key_Down);
    EditorInput::keyClick(table, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 2);
    ASSERT_TRUE(props().directionBox()->isVisible());

    // Segment 2 sets "left" on the first selected row only; rows 0 and 2 keep empty properties.
    EditorUser::clickSegment(props().directionSeg(), 2);
    EXPECT_EQ(action(1)->animationProperties().value(QStringLiteral("direction")), QVariant(QStringLiteral("left")));
    EXPECT_TRUE(action(2)->animationProperties().isEmpty());
    EXPECT_TRUE(action(0)->animationProperties().isEmpty());

    // Remove takes both selected rows in one step; row 0 survives as the same object.
    click(pane->removeButton());
    EditorSettle();
    ASSERT_EQ(button().allTriggeredEventSequences().size(), 1);
    EXPECT_EQ(button().allTriggeredEventSequences()[0], three[0]);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Remove Animation Trigger"));
    undoKey();
    // The undo restores all three original sequence objects in order.
    EXPECT_EQ(button().allTriggeredEventSequences(), three);
    EXPECT_EQ(table->model()->rowCount(), 3);
}

// Duration values select their segment; "custom" adds the CSS area under the panel without moving its
// top edge; leaving the keyframes editor stores its text as one step.
TEST_F(QBTClipTriggersInspectorTest, DurationSegmentsAndTheCustomCSSArea)
{
    button().setTriggeredEventSequences(triggered(1, QStringLiteral("fadeIn")));
    pane->inspectObject(&button());
    struct Row {
        QVariant duration;
        int segment;
        bool fieldEnabled;
        double field;
    };
    // Stored duration to segment: "slow" gives 1, a number gives 2 with the field enabled and
    // showing it (0.4), an unknown string or no value gives 0 with the field disabled at 0.
    const Row rows[] = {{QStringLiteral("slow"), 1, false, 0},
                        {0.4, 2, true, 0.4},
                        {QStringLiteral("later"), 0, false, 0},
                        {QVariant(), 0, false, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.duration.toString().toStdString());
        QVariantMap properties;
        if (row.duration.isValid())
            properties.insert(QStringLiteral("duration"), row.duration);
        // The model is written directly here, so the pane is refreshed by hand each time.
        action(0)->setAnimationProperties(properties);
        pane->updateDisplay();
        EXPECT_EQ(props().durationSeg()->selectedSegment(), row.segment);
        EXPECT_EQ(props().customDuration()->isEnabled(), row.fieldEnabled);
        EXPECT_DOUBLE_EQ(props().customDuration()->doubleValue(), row.field);
    }

    // a typed delay and the custom segment store numbers of seconds
    action(0)->setAnimationProperties({});
    pane->updateDisplay();
    // A typed delay is stored under startDelay as the number 0.5.
    EditorUser::typeText(props().delay(), QStringLiteral("0.5"));
    EditorSettle();
    EXPECT_EQ(action(0)->animationProperties().value(QStringLiteral("startDelay")), QVariant(0.5));
    // Clicking the custom segment stores 0.0 and enables the field.
    EditorUser::clickSegment(props().durationSeg(), 2);
    EditorSettle();
    EXPECT_EQ(action(0)->animationProperties().value(QStringLiteral("duration")), QVariant(0.0));
    EXPECT_TRUE(props().customDuration()->isEnabled());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Animation Property"));

    action(0)->setAnimationProperties({});
    pane->updateDisplay();
    QWidget* css = props().plinthworkCustomCSSView();
    // Panel top and a duration pixel are kept to show the CSS area moves neither the panel's top
    // nor its existing controls.
    const double top = topFromBottom(panel());
    const uint32_t durationShown = segmentPixel(props().durationSeg(), 0);
    // under the panel, where the CSS area comes
    const QPoint cssSpot(panel()->mapTo(pane->view(), QPoint(panel()->width() / 2, panel()->height() + 60)));
    const uint32_t belowPanel = viewPixel(cssSpot);
    // Identifier "custom" with an animation declaration but no keyframes, so the keyframes editor
    // starts empty.
    action(0)->setAnimationId(QStringLiteral("custom"));
    action(0)->setAnimationProperties({{QStringLiteral("CSSAnimationDecl"), QStringLiteral("$KEYFRAMES 1s")}});
    pane->updateDisplay();
    ASSERT_EQ(css->parentWidget(), panel());
    EXPECT_TRUE(css->isVisible());
    EXPECT_EQ(topFromBottom(panel()), top);
    // The panel grows by exactly the CSS area's height.
    EXPECT_EQ(panel()->height(), pane->animActionDefaultHeight() + css->height());
    EXPECT_EQ(segmentPixel(props().durationSeg(), 0), durationShown);
    EXPECT_NE(viewPixel(cssSpot), belowPanel) << "the CSS area shows under the panel";
    QPlainTextEdit* keyframes = props().plinthworkCustomCSSKeyframesText();
    QPlainTextEdit* animation = props().plinthworkCustomCSSAnimationText();
    EXPECT_EQ(keyframes->toPlainText(), QString());
    EXPECT_EQ(animation->toPlainText(), QStringLiteral("$KEYFRAMES 1s"));
    // Both editors use a fixed-pitch font of about 10 pixels: points times dpi over 72, e.g. 7.5
    // points at 96 dpi is 10.
    for (QPlainTextEdit* text : {keyframes, animation}) {
        EXPECT_TRUE(QFontInfo(text->font()).fixedPitch());
        EXPECT_NEAR(QFontInfo(text->font()).pointSizeF() * animation->logicalDpiY() / 72.0, 10, 0.5);
    }

    const int changes = project.document->changeCount();
    // The keyframes text is committed when focus moves to the other editor: one change for the
    // whole string, with the animation declaration kept.
    click(keyframes);
    QTest::keyClicks(keyframes, QStringLiteral("from{opacity:0}"));
    click(animation); // leaves the keyframes editor
    EditorSettle();
    EXPECT_EQ(action(0)->animationProperties().value(QStringLiteral("CSSKeyframeDecl")), QVariant(QStringLiteral("from{opacity:0}")));
    EXPECT_EQ(action(0)->animationProperties().value(QStringLiteral("CSSAnimationDecl")), QVariant(QStringLiteral("$KEYFRAMES 1s")));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Edit CSS Animation"));
    EXPECT_EQ(project.document->changeCount(), changes + 1);

    // Back to fadeIn, the CSS area is detached (no parent) and the panel returns to its default
    // height, top and pixel as before.
    action(0)->setAnimationId(QStringLiteral("fadeIn"));
    pane->updateDisplay();
    EXPECT_EQ(css->parentWidget(), nullptr);
    EXPECT_EQ(topFromBottom(panel()), top);
    EXPECT_EQ(panel()->height(), pane->animActionDefaultHeight());
    EXPECT_EQ(viewPixel(cssSpot), belowPanel);
}

// The panel's two number fields are number scrub fields that step by a tenth.
TEST(QBTClipAnimationActionPropertiesTest, NumberFieldsStepByATenth)
{
    EditorUseTestLook();
    QBTClipAnimationActionPropertiesViewController panel;
    EditorTestWindow window(panel.view(), panel.view()->size());
    // Each field steps by 0.1, so a three-step drag gives 0.3, compared with a tolerance since 3 ×
    // 0.1 is not exact in binary.
    for (ZWNumberScrubField* field : {panel.customDuration(), panel.delay()}) {
        ASSERT_TRUE(field);
        EXPECT_TRUE(field->isVisible());
        EXPECT_EQ(field->increment(), 0.1);
        EditorUser::dragScrubField(field, 3);
        EXPECT_NEAR(field->doubleValue(), 0.3, 1e-9);
    }
}

// The host makes the pane for the "Animation Triggers" box and hands it the selected element.
TEST(QBTClipTriggersInspectorHost, TheHostShowsThePaneForTheSelectedElement)
{
    EditorUseTestLook();
    // Registers the project pane factories; the last line removes the ClipTriggers factory so
    // later tests don't get it.
    QBTProjectInspectorsRegister();
    EditorSmallProject project;
    project.document->setFragmentInEditing(project.first.get());
    auto host = std::make_unique<QBTInspectorViewController>();
    EditorTestWindow window(host->view(), QSize(260, 600));
    host->setDocument(project.document.get());
    host->updateViewForProjectLevelSelection(
        QBTInspectorSelectionSubject::describe(project.first.get(), {project.button.get()}));
    EditorSettle();
    auto* pane = dynamic_cast<QBTClipTriggersInspector*>(host->inspector(QBTInspectorSection::ClipTriggers));
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->inspectedObject(), project.button.get());
    // The window is hidden and the document detached before the host is destroyed.
    window.window()->hide();
    host->setDocument(nullptr);
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::ClipTriggers, nullptr);
}

} // namespace
