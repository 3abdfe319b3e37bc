/*
 * Runs the plug-in effect pane: one view builder is registered under this pane's and the shape
 * painter pane's interface names, and the constructor loads the view, fetches its outlets and
 * watches for plug-in updates. updateDisplay rebuilds the pop-up when it is stale, selects the
 * item for the element's plug-in object and replaces the parameter panel, after which layOutPane
 * sizes the container and the whole pane to the panel. Choosing an item makes a new object from
 * the plug-in and applies it with an extra follow-up bit, which runFollowUps turns into a size
 * report to the delegate. The virtual getters decide which plug-ins, class and key are used.
 */
#include "QBTImageEffectInspector.h"

#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTPluginController.h"
#include "QBTPluginRegistry.h"
#include "QBTScriptedInspectorPanel.h"
#include "QBTScriptedPluginObject.h"
#include "QBTShapePainterInspector.h"
#include "VivuInspectorDelegate.h"
#include "ZWLog.h"
#include "ZWPopUpButton.h"
#include "ZWRunLoop.h"

#include <mutex>

const QString QBTImageEffectInspector::kInterfaceFileName = QStringLiteral("ImageEffectProperties");

namespace {

using namespace QBTInterfaceFileBuilding;

constexpr int kViewWidth = 260;
// The pop-up sits at the top; the parameter panel's container starts below it.
constexpr int kContainerTop = 40;
// The margin is added below the container in the pane's height and is also taken off the panel's
// width inside the container.
constexpr int kContainerMargin = 5;

// The view starts 260 by 45, with the container at zero height until a parameter panel is laid out
// in it.
QWidget* buildView(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->resize(kViewWidth, kContainerTop + kContainerMargin);
    make<ZWPopUpButton>(root, "effectTypeSel", QRect(10, 8, kViewWidth - 20, 24));
    make<QWidget>(root, "effectPropContainer", QRect(10, kContainerTop, kViewWidth - 20, 0));
    return root;
}

// Both interface names get the same outlets and builder, so the shape painter pane shares this
// layout.
void registerInterfaceFiles()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const QString& name : {QBTImageEffectInspector::kInterfaceFileName, QBTShapePainterInspector::kInterfaceFileName})
            QBTInterfaceFile::registerFile(name, {{QStringLiteral("effectTypeSel"), QStringLiteral("effectPropContainer")}, {}},
                                           buildView);
    });
}

// Yields null when the object is not a scripted plug-in object.
const QBTScriptedPluginObject* pluginObjectOf(const ZWObjectPtr& object)
{
    return dynamic_cast<const QBTScriptedPluginObject*>(object.get());
}

} // namespace

// Registration must come before load, which finds the builder by name.
QWidget* QBTImageEffectInspector::loadView(const QString& interfaceFileName)
{
    registerInterfaceFiles();
    return QBTInterfaceFile::load(interfaceFileName);
}

QBTImageEffectInspector::QBTImageEffectInspector() : QBTImageEffectInspector(kInterfaceFileName) {}

QBTImageEffectInspector::QBTImageEffectInspector(const QString& interfaceFileName)
    : QBTClipInspectorBase(loadView(interfaceFileName))
{
    // Called in the constructor body, after the base holds the loaded view that the outlets are
    // looked up in.
    awakeFromNib();
}

// The parameter panel's view is detached before the pane's widgets are destroyed.
QBTImageEffectInspector::~QBTImageEffectInspector()
{
    takeDownScriptedUI();
}

void QBTImageEffectInspector::awakeFromNib()
{
    m_effectTypeSel = outlet<ZWPopUpButton>(view(), "effectTypeSel");
    m_effectPropContainer = outlet<QWidget>(view(), "effectPropContainer");
    // A plug-in added or replaced shows in the pop-up at the next refresh.
    m_pluginsToken = ZWNotificationCenter::defaultCenter().observe(kQBTPluginsWereUpdatedNotification, {},
                                                                   [this](const ZWNotification&) {
                                                                       // Marking the pop-up stale forces a rebuild at the
                                                                       // next updateDisplay; a refresh is asked for only
                                                                       // while something is inspected.
                                                                       m_effectTypePopupButtonPopulated = false;
                                                                       if (inspectedObject())
                                                                           requestRefresh();
                                                                   });
}

QList<ZWObjectPtr> QBTImageEffectInspector::pluginsForDisplay() const
{
    const QBTPluginRegistry* registry = QBTPluginRegistry::shared();
    // Without a registry the list is empty, which leads to the disabled "installed" item.
    return registry ? registry->imageEffectPlugins() : QList<ZWObjectPtr>();
}

void QBTImageEffectInspector::populateEffectTypePopupButton()
{
    const QList<ZWObjectPtr> plugins = pluginsForDisplay();
    // Lower-cased for titles: with "Image effect" the items read "- No image effect" and "(No
    // image effects installed)".
    const QString name = scriptedObjectDisplayName().toLower();
    const ZWMenuItem::Action action = [this](const ZWMenuItem& item) { selectEffectTypeAction(item); };
    QBTDocument* doc = document();

    ZWMenuModel menu;
    // The none item is index 0, which updateDisplay selects for an element with no object; the
    // separator follows it.
    if (!plugins.isEmpty()) {
        menu.addItem(QStringLiteral("- No %1").arg(name)).setAction(action);
        menu.addSeparator();
        for (const ZWObjectPtr& plugin : plugins) {
            // The item is titled as an object of the plug-in names itself.
            QString failure;
            // A sample object is made only to read the title the plug-in gives itself; on failure
            // the reason is logged.
            const ZWObjectPtr sample = QBTScriptedPluginObjectMaker::make(scriptedObjectClass(), QString(), plugin, &failure);
            auto* object = dynamic_cast<QBTScriptedPluginObject*>(sample.get());
            if (!object) {
                ZWLog(QStringLiteral("** %s: %@"), ZW_METHOD_NAME, failure);
                // The disabled item has no represented object, so indexOfRepresentedObject never
                // matches it.
                menu.addItem(QStringLiteral("<Unknown>")).setEnabled(false);
                continue;
            }
            // The sample gets the document's app patch, or null without a document, before its
            // display name is read.
            object->setAppPatch(doc ? doc->appPatch() : nullptr);
            ZWMenuItem& item = menu.addItem(object->displayName());
            // The plug-in itself is stored on the item; updateDisplay finds the element's item by
            // it and the action reads it back.
            item.setRepresentedObject(ZWVariant(plugin));
            item.setAction(action);
        }
    } else {
        menu.addItem(QStringLiteral("(No %1s installed)").arg(name)).setEnabled(false);
    }
    if (m_effectTypeSel) {
        m_effectTypeSel->setMenuModel(menu);
        // The pop-up is disabled when only the "installed" placeholder is in it.
        m_effectTypeSel->setEnabled(!plugins.isEmpty());
    }
    // Kept so updateDisplay can compare it with the registry's current list.
    m_populatedFrom = plugins;
    m_effectTypePopupButtonPopulated = true;
}

void QBTImageEffectInspector::inspectObject(ZWObject* object)
{
    QBTClipInspectorBase::inspectObject(object);
    // When retargeted to nothing, the panel goes at once and the pane collapses to 45 high,
    // without waiting for a refresh.
    if (!inspectedObject()) {
        takeDownScriptedUI();
        layOutPane(0);
    }
}

void QBTImageEffectInspector::updateDisplay()
{
    // Nothing is rebuilt during a drag; the refresh runs when it ends.
    if (ZWRunLoop::currentMode() == ZWRunLoopMode::EventTracking) {
        requestRefresh();
        return;
    }
    ZWObject* element = inspectedObject();
    if (!element)
        return;
    // The pop-up is rebuilt when it was never built, when a plug-in notification flagged it, or
    // when the registry's list differs from m_populatedFrom item by item.
    if (!m_effectTypePopupButtonPopulated || pluginsForDisplay() != m_populatedFrom)
        populateEffectTypePopupButton();
    const ZWObjectPtr object = ZWObjectFromVariant(element->valueForKey(scriptedObjectAccessorPropertyInClip()));

    if (m_effectTypeSel) {
        // The item of the object's plug-in; the none item without an object; none when the plug-in has no item.
        int index = -1;
        if (!object) {
            index = 0;
        } else if (const QBTScriptedPluginObject* pluginObject = pluginObjectOf(object)) {
            const ZWObjectPtr plugin = pluginObject->plugin();
            index = plugin ? m_effectTypeSel->menuModel().indexOfRepresentedObject(ZWVariant(plugin)) : -1;
        }
        m_effectTypeSel->setCurrentIndex(index);
    }

    // The old panel always goes first, so every refresh builds a fresh parameter panel for the
    // current object.
    takeDownScriptedUI();
    if (!object) {
        layOutPane(0);
        return;
    }
    m_scriptedUI = QBTScriptedInspectorPanel::make();
    // This inspector serves as both arguments, so the panel's callbacks such as JS actions come
    // back here.
    m_scriptedUI->setDelegate(this, this);
    m_scriptedUI->inspectScriptForPluginInstanceOwner(object.get());
    QWidget* panelView = m_scriptedUI->view();
    int height = 0;
    // Without a panel view or a container the height stays 0, so the container is just the 5-pixel
    // margin.
    if (panelView && m_effectPropContainer) {
        panelView->setParent(m_effectPropContainer);
        panelView->show();
        height = panelView->height();
    }
    layOutPane(height);
}

void QBTImageEffectInspector::layOutPane(int panelHeight)
{
    QWidget* pane = view();
    if (!pane || !m_effectPropContainer)
        return;
    const int width = pane->width();
    // With a panel of 120 the container is 125 high and the pane 40 + 125 + 5 = 170; with no panel
    // the container is 0 and the pane 45.
    const int containerHeight = m_scriptedUI ? panelHeight + kContainerMargin : 0;
    // The container keeps its x and is 20 narrower than the pane, leaving the 10-pixel side
    // margins of buildView.
    m_effectPropContainer->setGeometry(m_effectPropContainer->x(), kContainerTop, width - 20, containerHeight);
    if (QWidget* panelView = m_scriptedUI ? m_scriptedUI->view() : nullptr)
        panelView->setGeometry(0, 0, m_effectPropContainer->width() - 10, panelHeight);
    pane->resize(width, kContainerTop + containerHeight + kContainerMargin);
}

void QBTImageEffectInspector::takeDownScriptedUI()
{
    if (!m_scriptedUI)
        return;
    // m_scriptedUI is emptied before the panel is detached, so code reached during teardown sees
    // no panel; the panel is destroyed when this function returns.
    std::unique_ptr<QBTScriptedInspectorPanel> panel = std::move(m_scriptedUI);
    if (QWidget* panelView = panel->view()) {
        panelView->hide();
        panelView->setParent(nullptr);
    }
    // The panel's owner is cleared before the panel is destroyed.
    panel->inspectScriptForPluginInstanceOwner(nullptr);
}

void QBTImageEffectInspector::selectEffectTypeAction(const ZWMenuItem& item)
{
    ZWObject* element = inspectedObject();
    if (!element)
        return;
    // The none item has no represented object, so plugin is null, object stays null and an empty
    // QVariant is applied, removing the element's object.
    const ZWObjectPtr plugin = ZWObjectFromVariant(item.representedObject());
    ZWObjectPtr object;
    if (plugin) {
        QString failure;
        object = QBTScriptedPluginObjectMaker::make(scriptedObjectClass(), QString(), plugin, &failure);
        auto* pluginObject = dynamic_cast<QBTScriptedPluginObject*>(object.get());
        if (!pluginObject) {
            // The plug-in can no longer make an object: the element keeps the one it has.
            ZWLog(QStringLiteral("** %s: %@"), ZW_METHOD_NAME, failure);
            // Refreshing puts the pop-up back on the item of the object the element still has.
            updateDisplay();
            return;
        }
        QBTDocument* doc = document();
        pluginObject->setAppPatch(doc ? doc->appPatch() : nullptr);
    }
    // The edit asks for layout and notification plus this class's own bit, which runFollowUps
    // turns into a size report.
    applyEdit({element}, scriptedObjectAccessorPropertyInClip(), object ? ZWVariant(object) : QVariant(),
              VivuInspectorFollowUp::LayoutAndNotify | VivuInspectorFollowUps::fromInt(kResizesInHostFollowUp));
}

void QBTImageEffectInspector::runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps)
{
    QBTClipInspectorBase::runFollowUps(targets, followUps);
    // The base handles its follow-ups first; only the own bit, with a delegate present, reports
    // the pane's new size.
    if ((followUps.toInt() & kResizesInHostFollowUp) && delegate())
        delegate()->inspectorDidChangeViewSize(this);
}

void QBTImageEffectInspector::layOutInspectedElement()
{
    // Only clip elements are laid out; any other inspected object is left alone.
    if (dynamic_cast<QBTClipBaseElement*>(inspectedObject()))
        _performClipLayoutAndNotify({inspectedObject()});
}

void QBTImageEffectInspector::scriptedInspectorDidPerformJSActionNamed(QObject*, const QString&)
{
    // Any JS action in the parameter panel may change the element, so it is laid out again
    // whatever the action's name.
    layOutInspectedElement();
}
