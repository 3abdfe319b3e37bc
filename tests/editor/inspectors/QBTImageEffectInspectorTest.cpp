/*
 * Tests the image effect and shape painter inspector panes with their plug-ins faked. The fixture
 * swaps in a FakeRegistry as the shared plug-in registry. It also installs an object maker that
 * builds FakeImageEffect or FakeShapePainter objects from FakeEffectPlugin records, and a panel
 * factory whose RecordingPanel writes to a shared PanelLog. TearDown puts the previous registry
 * back and clears the maker and factory. Most tests fill the registry, open a pane, inspect an
 * element with show, drive the effect pop-up, then check the stored object, the panel log, undo
 * and the pane's height. Two tests go through the full inspector host, and the last uses the real
 * plug-in maker.
 */
#include "EditorPostedNotifications.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "PlinthResourceDir.h"
#include "QBTDocument.h"
#include "QBTGraphicClip.h"
#include "QBTImageClip.h"
#include "QBTImageEffectInspector.h"
#include "QBTInspectorViewController.h"
#include "QBTInspectorsRegisterPanes.h"
#include "QBTClipEffectInspector.h"
#include "QBTMenuFragment.h"
#include "QBTPluginRegistry.h"
#include "QBTPluginsTypes.h"
#include "QBTScriptedImageEffect.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedInspectorPanel.h"
#include "QBTScriptedPluginObject.h"
#include "QBTShapePainterInspector.h"
#include "QBTSingleClipContainer.h"
#include "QuietInspectorWindow.h"
#include "RecordingInspectorDelegate.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpButton.h"
#include "ZWRunLoopModeScope.h"
#include "ZWUndoManager.h"

#include <QPointer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// An installed plug-in: its name, and whether an object can be made from it.
class FakeEffectPlugin : public ZWObject {
    ZW_OBJECT(FakeEffectPlugin, ZWObject)
public:
    // The name the made object reports as its display name, which the tests expect as this
    // plug-in's pop-up title.
    QString name;
    // When false, the fixture's maker fails for this plug-in, and the pop-up is expected to show
    // it as a disabled <Unknown> item.
    bool makesObjects = true;
};

// The image effect the maker returns; it remembers the plug-in it came from and the app patch it
// was bound to.
class FakeImageEffect : public QBTScriptedImageEffectBase, public QBTScriptedPluginObject {
    ZW_OBJECT(FakeImageEffect, QBTScriptedImageEffectBase)
public:
    std::shared_ptr<FakeEffectPlugin> madeFrom;
    // The last patch passed to setAppPatch; null until one is.
    QBTAppPatch* graph = nullptr;
    ZWObjectPtr plugin() const override { return madeFrom; }
    QString displayName() const override { return madeFrom->name; }
    void setAppPatch(QBTAppPatch* appPatch) override { graph = appPatch; }
};

// The shape painter counterpart; it ignores the app patch.
class FakeShapePainter : public QBTScriptedShapePainterBase, public QBTScriptedPluginObject {
    ZW_OBJECT(FakeShapePainter, QBTScriptedShapePainterBase)
public:
    std::shared_ptr<FakeEffectPlugin> madeFrom;
    ZWObjectPtr plugin() const override { return madeFrom; }
    QString displayName() const override { return madeFrom->name; }
    void setAppPatch(QBTAppPatch*) override {}
};

} // namespace

ZW_DEFINE_CLASS(FakeEffectPlugin, ZWObject)
ZW_DEFINE_CLASS(FakeImageEffect, QBTScriptedImageEffectBase)
ZW_DEFINE_CLASS(FakeShapePainter, QBTScriptedShapePainterBase)

namespace {

// A registry whose plug-in lists are plain fields the tests set and grow; lookup by package
// identifier always returns null.
class FakeRegistry : public QBTPluginRegistry {
public:
    QList<ZWObjectPtr> effects;
    QList<ZWObjectPtr> painters;
    ZWObjectPtr pluginWithPackageIdentifier(const QString&) const override { return nullptr; }
    QList<ZWObjectPtr> imageEffectPlugins() const override { return effects; }
    QList<ZWObjectPtr> shapePainterPlugins() const override { return painters; }
};

// A parameter panel 120 points high that records whom it shows.
struct PanelLog {
    // Panels constructed so far; a rebuild raises it even after the old panel is gone.
    int made = 0;
    // Panels still alive; construction raises it and destruction lowers it, so 0 means every panel
    // made has been deleted.
    int alive = 0;
    // Each owner handed to inspectScriptForPluginInstanceOwner, in call order.
    QList<ZWObject*> shown; // null: shows nothing any more
};

class RecordingPanel : public QBTScriptedInspectorPanel {
public:
    // Makes its own 200 by 120 view and counts itself as made and alive.
    explicit RecordingPanel(PanelLog& log) : m_log(log), m_view(new QWidget)
    {
        m_view->resize(200, 120);
        ++m_log.made;
        ++m_log.alive;
    }
    ~RecordingPanel() override
    {
        --m_log.alive;
        // The view is held by a QPointer: if the pane that took it as a child has already deleted
        // it, data() is null and the delete does nothing.
        delete m_view.data();
    }
    QWidget* view() override { return m_view; }
    void setDelegate(QBTScriptedInspectorDelegate*, VivuInspector*) override {}
    // Appends whatever owner the pane passes, including null when it clears the panel.
    void inspectScriptForPluginInstanceOwner(ZWObject* owner) override { m_log.shown << owner; }

private:
    PanelLog& m_log;
    QPointer<QWidget> m_view;
};

// Builds a plug-in record; makesObjects false gives one the maker refuses.
std::shared_ptr<FakeEffectPlugin> plugin(const QString& name, bool makesObjects = true)
{
    auto made = std::make_shared<FakeEffectPlugin>();
    made->name = name;
    made->makesObjects = makesObjects;
    return made;
}

// Pop-up items as text: a separator as "-", and a disabled item with " (off)" appended, so enabled
// state is compared along with the titles.
QStringList titles(const ZWPopUpButton* popUp)
{
    QStringList shown;
    for (const ZWMenuItem& item : popUp->menuModel().items())
        shown << (item.isSeparator() ? QStringLiteral("-") : item.title() + (item.isEnabled() ? "" : " (off)"));
    return shown;
}

class QBTImageEffectInspectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorUseTestLook();
        // The shared registry is saved before being replaced, so TearDown can put it back.
        previousRegistry = QBTPluginRegistry::shared();
        QBTPluginRegistry::setShared(&registry);
        // The test's object maker: a source that isn't a FakeEffectPlugin, or one with
        // makesObjects false, sets the failure text and returns null; the class name
        // QBTScriptedImageEffect gives an image effect, and any other name a shape painter.
        QBTScriptedPluginObjectMaker::install([](const QString& className, const QString&, const ZWObjectPtr& from,
                                                 QString* failure) -> ZWObjectPtr {
            auto fake = std::dynamic_pointer_cast<FakeEffectPlugin>(from);
            if (!fake || !fake->makesObjects) {
                *failure = QStringLiteral("the script threw");
                return nullptr;
            }
            if (className == QLatin1String("QBTScriptedImageEffect")) {
                auto effect = std::make_shared<FakeImageEffect>();
                effect->madeFrom = fake;
                return effect;
            }
            auto painter = std::make_shared<FakeShapePainter>();
            painter->madeFrom = fake;
            return painter;
        });
        // Every panel a pane asks for is a RecordingPanel writing to this fixture's log.
        QBTScriptedInspectorPanel::setFactory([this] { return std::make_unique<RecordingPanel>(panels); });
        project.document->setFragmentInEditing(project.first.get());
        // Both elements are placed on the project's first screen, each in a container of its own.
        image = place(VivuLayer::create<QBTImageClip>(QStringLiteral("Photo")));
        graphic = place(VivuLayer::create<QBTGraphicClip>(QStringLiteral("Drawing")));
    }
    void TearDown() override
    {
        // The window showing the pane's view goes first, then the pane, then the global hooks;
        // after the loop test pane is null, so the delete does nothing.
        window.reset();
        delete pane;
        QBTScriptedInspectorPanel::setFactory({});
        QBTScriptedPluginObjectMaker::install({});
        QBTPluginRegistry::setShared(previousRegistry);
    }
    template <class Pane> void open()
    {
        pane = new Pane;
        pane->setDelegate(&host);
        // The pane is a raw pointer deleted in TearDown; the window is built around the pane's
        // view at the view's own size.
        window = std::make_unique<EditorTestWindow>(pane->view(), pane->view()->size(), QSize(260, 300));
    }
    template <class T> std::shared_ptr<T> place(const std::shared_ptr<T>& element)
    {
        auto container = std::make_shared<QBTSingleClipContainer>();
        container->setClip(element);
        project.first->addClipContainer(container);
        return element;
    }
    void show(ZWObject* element)
    {
        // Inspects the element and lets posted work run, so the pop-up and panel reflect it before
        // the test checks them.
        pane->inspectObject(element);
        EditorSettle();
    }
    // An effect already tied to a plug-in, for giving an element its effect before the pane opens.
    std::shared_ptr<FakeImageEffect> effectFrom(const std::shared_ptr<FakeEffectPlugin>& from)
    {
        auto effect = std::make_shared<FakeImageEffect>();
        effect->madeFrom = from;
        return effect;
    }

    FakeRegistry registry;
    QBTPluginRegistry* previousRegistry = nullptr;
    PanelLog panels;
    EditorSmallProject project;
    // Records the calls the pane makes to its host, such as the viewSize request checked below.
    RecordingInspectorDelegate host{project.document.get()};
    QBTImageEffectInspector* pane = nullptr;
    std::unique_ptr<EditorTestWindow> window;
    std::shared_ptr<QBTImageClip> image;
    std::shared_ptr<QBTGraphicClip> graphic;
};

// Without plug-ins of the kind the pop-up holds the disabled not-installed item only.
TEST_F(QBTImageEffectInspectorTest, WithoutPluginsOnlyTheNotInstalledItemShows)
{
    // Only image effects are registered, so the painter pane has none of its own kind.
    registry.effects = {plugin(QStringLiteral("Sepia"))};
    open<QBTShapePainterInspector>();
    show(graphic.get());
    EXPECT_EQ(titles(pane->effectTypeSel()), QStringList{QStringLiteral("(No vector graphics effects installed) (off)")});
    EXPECT_FALSE(pane->effectTypeSel()->isEnabled());
    EXPECT_EQ(pane->scriptedUI(), nullptr);
}

// The list names each plug-in as its object names itself; one that cannot make an object is a
// disabled "<Unknown>" that cannot be chosen. An element without a plug-in shows the none item and
// no panel; a plug-in added to the registry appears at the next refresh.
TEST_F(QBTImageEffectInspectorTest, ThePopUpListsThePluginsAndFollowsTheRegistry)
{
    const auto sepia = plugin(QStringLiteral("Sepia"));
    registry.effects = {sepia, plugin(QStringLiteral("Broken"), false)};
    open<QBTImageEffectInspector>();
    show(image.get());
    // The none item, a separator, then one item per plug-in in registry order; Broken makes no
    // object and so appears disabled as <Unknown>.
    EXPECT_EQ(titles(pane->effectTypeSel()),
              (QStringList{QStringLiteral("- No image effect"), QStringLiteral("-"), QStringLiteral("Sepia"),
                           QStringLiteral("<Unknown> (off)")}));
    EXPECT_TRUE(pane->effectTypeSel()->isEnabled());
    // An element with no effect selects the none item at index 0 and makes no panel.
    EXPECT_EQ(pane->effectTypeSel()->currentIndex(), 0);
    EXPECT_EQ(pane->scriptedUI(), nullptr);
    EXPECT_EQ(panels.made, 0);

    // Choosing the disabled item fails and changes nothing: no effect stored and nothing to undo.
    EXPECT_FALSE(EditorUser::choosePopUpItem(pane->effectTypeSel(), QStringLiteral("<Unknown>")));
    EXPECT_EQ(image->scriptedImageEffect(), nullptr);
    EXPECT_FALSE(project.document->undoManager()->canUndo());

    // A plug-in added after opening appears once updateDisplay rebuilds the list.
    registry.effects.append(plugin(QStringLiteral("Vignette")));
    pane->updateDisplay();
    EXPECT_TRUE(titles(pane->effectTypeSel()).contains(QStringLiteral("Vignette")));
}

// An element whose plug-in is no longer installed selects no item but shows its panel, which the pane
// grows to hold; selecting nothing takes the panel down at once.
TEST_F(QBTImageEffectInspectorTest, AnUninstalledPluginStillShowsItsPanelUntilNothingIsSelected)
{
    registry.effects = {plugin(QStringLiteral("Sepia"))};
    // The element's effect comes from Gone, which is not in the registry.
    const auto effect = effectFrom(plugin(QStringLiteral("Gone")));
    image->setScriptedImageEffect(effect);
    open<QBTImageEffectInspector>();
    // The height before any panel, to measure what the panel adds.
    const int emptyHeight = pane->view()->height();
    show(image.get());
    // No item matches the effect's plug-in, so nothing is selected, yet the panel is made for the
    // effect.
    EXPECT_EQ(pane->effectTypeSel()->currentIndex(), -1);
    ASSERT_NE(pane->scriptedUI(), nullptr);
    EXPECT_EQ(panels.shown, QList<ZWObject*>{effect.get()});
    QWidget* panelView = pane->scriptedUI()->view();
    EXPECT_EQ(panelView->parentWidget(), pane->effectPropContainer());
    EXPECT_TRUE(panelView->isVisibleTo(pane->view()));
    // The container is 125 high for the 120-high panel, and the pane's view grows by the same 125.
    EXPECT_EQ(pane->effectPropContainer()->height(), 125);
    EXPECT_EQ(pane->view()->height(), emptyHeight + 125);

    // Inspecting null without settling must at once tell the panel null, delete it and shrink the
    // view back.
    pane->inspectObject(nullptr);
    EXPECT_EQ(pane->scriptedUI(), nullptr);
    EXPECT_EQ(panels.alive, 0);
    EXPECT_EQ(panels.shown.last(), nullptr);
    EXPECT_EQ(pane->view()->height(), emptyHeight);
}

// Choosing a plug-in stores a new object of it, lays the screen out naming the element, asks the host
// to wrap the pane again; the next refresh shows its panel; undo takes the object away again.
TEST_F(QBTImageEffectInspectorTest, ChoosingAPluginStoresANewObjectAndUndoRemovesIt)
{
    // Runs once per pane kind; key is the element property the chosen object is stored under.
    struct Case {
        const char* pane;
        QString key;
    };
    for (const Case& c : {Case{"image effect", QStringLiteral("scriptedImageEffect")},
                          Case{"painter", QStringLiteral("scriptedShapePainter")}}) {
        SCOPED_TRACE(c.pane);
        const bool painter = c.key == QLatin1String("scriptedShapePainter");
        const auto sepia = plugin(QStringLiteral("Sepia"));
        (painter ? registry.painters : registry.effects) = {sepia};
        if (painter)
            open<QBTShapePainterInspector>();
        else
            open<QBTImageEffectInspector>();
        // The graphic for the painter pane and the image for the effect pane.
        QBTClipBaseElement* element = painter ? static_cast<QBTClipBaseElement*>(graphic.get()) : image.get();
        show(element);
        // Host calls made while showing are dropped, so the viewSize call below must come from the
        // choice.
        host.calls.clear();

        // Collects the patch-modified notifications posted from here on.
        Posted patches(kQBTDocumentPatchWasModifiedNotification);
        ASSERT_TRUE(EditorUser::choosePopUpItem(pane->effectTypeSel(), QStringLiteral("Sepia")));
        EditorSettle();
        // The stored value is read by key, so one check serves both panes.
        const ZWObjectPtr stored = ZWObjectFromVariant(element->valueForKey(c.key));
        ASSERT_TRUE(stored);
        EXPECT_EQ(dynamic_cast<QBTScriptedPluginObject*>(stored.get())->plugin(), sepia);
        EXPECT_TRUE(host.calls.contains(QStringLiteral("viewSize")));
        ASSERT_FALSE(patches.list.isEmpty());
        // The last notification's userInfo lists the clips whose layout changed; it must be
        // exactly this element.
        const QVariantList laidOut = patches.list.last().userInfo().value(QStringLiteral("layoutModifiedForClips")).toList();
        ASSERT_EQ(laidOut.size(), 1);
        EXPECT_EQ(ZWObjectFromVariant(laidOut[0]).get(), element);

        // A refresh after the choice selects the plug-in's item and makes a panel for the stored
        // object.
        pane->updateDisplay();
        EXPECT_EQ(pane->effectTypeSel()->currentText(), QStringLiteral("Sepia"));
        ASSERT_NE(pane->scriptedUI(), nullptr);
        EXPECT_EQ(panels.shown.last(), stored.get());

        // Undo removes the stored object, takes the panel down and selects the none item again.
        ASSERT_TRUE(project.document->undoManager()->undo());
        EditorSettle();
        EXPECT_FALSE(ZWObjectFromVariant(element->valueForKey(c.key)));
        EXPECT_EQ(pane->scriptedUI(), nullptr);
        EXPECT_EQ(pane->effectTypeSel()->currentIndex(), 0);

        // Releases this pass's window and pane before the next pass opens new ones; pane is set
        // null so TearDown's delete does nothing.
        window.reset();
        delete pane;
        pane = nullptr;
    }
}

// A refresh asked during a drag rebuilds nothing until the drag ends.
TEST_F(QBTImageEffectInspectorTest, ARefreshDuringADragWaitsForItsEnd)
{
    registry.effects = {plugin(QStringLiteral("Sepia"))};
    // The element already has an effect from the registered plug-in, so showing it makes one
    // panel.
    image->setScriptedImageEffect(effectFrom(std::static_pointer_cast<FakeEffectPlugin>(registry.effects[0])));
    open<QBTImageEffectInspector>();
    show(image.get());
    ASSERT_EQ(panels.made, 1);
    QBTScriptedInspectorPanel* shown = pane->scriptedUI();
    {
        // While this scope lives, updateDisplay and settling must leave the panel alone: still one
        // made, and the same one shown.
        ZWRunLoopModeScope drag;
        pane->updateDisplay();
        EditorSettle();
        EXPECT_EQ(panels.made, 1);
        EXPECT_EQ(pane->scriptedUI(), shown);
    }
    // Once the scope ends, the deferred refresh runs: a second panel is made and the first
    // destroyed.
    EditorSettle();
    EXPECT_EQ(panels.made, 2);
    EXPECT_EQ(panels.alive, 1);
}

// In the inspector panel: an image with an effect gets the style pane and the effect pane, each
// inspecting it; selecting nothing takes the effect's panel down at once.
TEST_F(QBTImageEffectInspectorTest, TheHostHandsThePanesTheElementAndNothing)
{
    using S = QBTInspectorSection;
    registry.effects = {plugin(QStringLiteral("Sepia"))};
    // The image gets its effect before anything is selected, so the host's panes find it on the
    // first selection.
    image->setScriptedImageEffect(effectFrom(std::static_pointer_cast<FakeEffectPlugin>(registry.effects[0])));
    // Registers the panes with the host; the factories are reset at the end of the test.
    QBTInspectorsRegisterPanes();
    QuietInspectorWindow shownWindow;
    auto host = std::make_unique<QBTInspectorViewController>();
    auto hostWindow = std::make_unique<EditorTestWindow>(host->view(), QSize(260, 700));
    host->setDocument(project.document.get());
    host->setHostDelegate(&shownWindow);
    EditorSettle();

    // Posts a selection change naming the first screen and the given clips, then settles so the
    // host rebuilds its panes.
    auto select = [&](const QVariantList& clips) {
        ZWNotificationCenter::defaultCenter().post(
            kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(project.document.get()),
            {{"selectedProjectNodes", QVariantList{ZWVariant(project.first)}}, {"selectedClips", clips}});
        EditorSettle();
    };
    select({ZWVariant(image)});
    auto* style = dynamic_cast<QBTClipEffectInspector*>(host->inspector(S::ClipEffect));
    auto* effect = dynamic_cast<QBTImageEffectInspector*>(host->inspector(S::ImageEffect));
    ASSERT_TRUE(style);
    ASSERT_TRUE(effect);
    // The host also makes a shape painter pane for the image.
    EXPECT_TRUE(dynamic_cast<QBTShapePainterInspector*>(host->inspector(S::ShapePainter)));
    EXPECT_EQ(style->inspectedObject(), image.get());
    EXPECT_EQ(effect->inspectedObject(), image.get());
    EXPECT_NE(effect->scriptedUI(), nullptr);
    EXPECT_EQ(panels.alive, 1);

    // An empty clip list must clear the effect pane's panel and destroy it.
    select({});
    EXPECT_EQ(effect->scriptedUI(), nullptr);
    EXPECT_EQ(panels.alive, 0);

    // The window goes before its host, then each section's factory is reset to null.
    hostWindow.reset();
    host.reset();
    for (int i = 0; i < kQBTInspectorSectionCount; ++i)
        QBTInspectorViewController::setInspectorFactory(static_cast<S>(i), nullptr);
}

} // namespace

// With the plug-in system's own maker, choosing the default vignette gives the image element a working
// effect bound to the project, whose filter node the element places; undo takes it away again.
TEST_F(QBTImageEffectInspectorTest, ChoosingTheDefaultVignetteGivesTheElementAWorkingEffect)
{
    QBTPluginsRegisterTypes(); // installs the real maker in place of the fixture's
    // Loads the Vignette plug-in from the resource directory and makes it the only registered
    // image effect.
    const auto vignette = QBTScriptedPlugin::pluginWithURL(
        QUrl::fromLocalFile(QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/Vignette.plugin")));
    registry.effects = {vignette};
    open<QBTImageEffectInspector>();
    show(image.get());
    ASSERT_TRUE(EditorUser::choosePopUpItem(pane->effectTypeSel(), QStringLiteral("Vignette")));
    EditorSettle();
    // The stored object must be the real scripted effect, made from Vignette, owned by the image
    // and bound to an app patch.
    const auto effect = std::dynamic_pointer_cast<QBTScriptedImageEffect>(image->scriptedImageEffect());
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->plugin(), vignette);
    EXPECT_EQ(effect->owner(), image.get());
    EXPECT_TRUE(effect->appPatch());
    EXPECT_TRUE(effect->supportsCustomContentRendering());
    // The filter node is checked after a 40 by 40 layout frame has been applied to the image.
    image->applyLayoutFrame(QRectF(0, 0, 40, 40));
    EXPECT_TRUE(image->imageFxFilterNode());

    // Undo takes the effect off the image again.
    ASSERT_TRUE(project.document->undoManager()->undo());
    EditorSettle();
    EXPECT_FALSE(image->scriptedImageEffect());
}
