/*
 * Builds and runs a plug-in's inspector UI. Showing an owner finds its plug-in instance container,
 * links the instance's script object back to this controller and rebuilds the controls. A rebuild
 * runs the plug-in's destroy hook, builds a list controller from the instance's UI definition,
 * lays it out and runs the create hook. Each control gets a cached script presenter on request. A
 * control's action calls the bound script function and registers the change in script data as an
 * undo step that swaps the before and after data back and forth.
 */
#include "QBTScriptedInspectorViewController.h"

#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTScriptedInspectorDelegate.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedPluginInstanceOwner.h"
#include "TBNNode.h"
#include "VivuLayer.h"
#include "ZWError.h"
#include "ZWGButtonWithDetailController_cocoa.h"
#include "ZWGListController.h"
#include "ZWGSelectorButtonController_cocoa.h"
#include "ZWJSBridge_ComponentPickerPresenter.h"
#include "ZWJSBridge_DataSheetPickerPresenter.h"
#include "ZWJSBridge_DataSlotPickerPresenter.h"
#include "ZWJSBridge_ElementPickerPresenter.h"
#include "ZWJSBridge_FilePickerPresenter.h"
#include "ZWJSBridge_ScreenPickerPresenter.h"
#include "ZWJSBridge_ScriptedObject.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWPrompter.h"
#include "ZWUIKeys.h"
#include "ZWUndoManager.h"

#include <QGroupBox>
#include <QLabel>
#include <QWidget>

ZW_DEFINE_CLASS(QBTScriptedInspectorViewController, ZWObject)

namespace scriptedinspector {

const QString kType = QStringLiteral("type");
const QString kNone = QStringLiteral("(None)");
const QString kUntitled = QStringLiteral("(untitled)");
const QString kNoFile = QStringLiteral("No file selected.");

// The control types whose action binding is read from their definition map; for any other control
// it comes from the control's script bindings.
const QStringList& pickerTypes()
{
    static const QStringList types{QStringLiteral("screen-picker"),    QStringLiteral("component-picker"),
                                   QStringLiteral("element-picker"),   QStringLiteral("datasheet-picker"),
                                   QStringLiteral("dataslot-picker"), QStringLiteral("file-picker")};
    return types;
}

// Reads the "type" key of the definition stored as the control's represented object; a null
// control or a missing key gives an empty string.
QString typeOf(const ZWGCommonUIController* control)
{
    return control ? control->representedObject().toMap().value(kType).toString() : QString();
}

// Index 0 is always "(None)", and every node adds exactly one title, so picker index i maps to
// node i-1. A null or unnamed node shows "(untitled)"; for example, nodes named "A", "" and a null
// give "(None)", "A", "(untitled)", "(untitled)".
template <class Nodes> QStringList namesOf(const Nodes& nodes)
{
    QStringList names{kNone};
    for (const auto& node : nodes) {
        const QString name = node ? node->name() : QString();
        names.append(name.isEmpty() ? kUntitled : name);
    }
    return names;
}

} // namespace scriptedinspector

QBTScriptedInspectorViewController::QBTScriptedInspectorViewController() : m_view(new QWidget)
{
    m_view->setObjectName(QStringLiteral("ScriptedInspector"));
    m_box = new QGroupBox(m_view);
    m_box->setObjectName(QStringLiteral("scriptUIBox"));
    m_boxContent = new QWidget(m_box);
    m_info = new QLabel(m_view);
    m_info->setObjectName(QStringLiteral("informationField"));
    // Height 0 is only a starting value; layOut sets the real height from the list.
    m_view->resize(kPanelWidth, 0);
    layOut();
}

QBTScriptedInspectorViewController::~QBTScriptedInspectorViewController()
{
    // The script object is detached first so that it no longer points at this controller once it
    // is gone, and presenters lose their owner for the same reason.
    attachToScriptObject(false);
    dropPresenters();
    // The list's view is a child of m_boxContent, so it is taken out of the widget tree before the
    // list is reset; otherwise deleting m_view below would also delete it as a child.
    if (m_list && m_list->view())
        m_list->view()->setParent(nullptr);
    m_list.reset();
    // A pane that placed the view inside its own holds it from then on; the view is deleted here
    // only while it is still unparented.
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

// --- showing an owner

void QBTScriptedInspectorViewController::inspectScriptForPluginInstanceOwner(ZWObject* owner)
{
    // Shows the owner with no UI context and an empty instance id, so the plain hooks and the
    // plain UI definition are used.
    inspectScriptForPluginInstanceOwner(owner, QVariant(), QString());
}

void QBTScriptedInspectorViewController::inspectScriptForPluginInstanceOwner(ZWObject* owner, const QVariant& uiContext,
                                                                              const QString& instanceId)
{
    // The previous instance's script object is detached before m_instance is replaced, since after
    // that the controller can no longer reach it.
    if (m_instance)
        attachToScriptObject(false);
    m_owner = owner;
    m_uiContext = uiContext;
    m_uiContextInstanceId = instanceId;
    m_instance.reset();
    // The instance is held as a shared pointer taken from the container's weak self, so it stays
    // alive while it is shown. An owner without a container, or one that is not a plug-in instance
    // owner, leaves m_instance null.
    if (auto* instanceOwner = dynamic_cast<QBTScriptedPluginInstanceOwner*>(owner)) {
        if (QBTScriptedPluginInstanceContainer* instance = instanceOwner->scriptedPluginInstanceContainer())
            m_instance = std::dynamic_pointer_cast<QBTScriptedPluginInstanceContainer>(instance->weak_from_this().lock());
    }
    attachToScriptObject(true);
    // An empty display name keeps the previous title.
    if (m_instance && !m_instance->displayName().isEmpty())
        m_box->setTitle(m_instance->displayName());
    _recreateScriptUI();
}

void QBTScriptedInspectorViewController::attachToScriptObject(bool attach)
{
    // This does nothing without an app patch, or when the instance's script bridge is not a
    // scripted object.
    if (!m_instance || !m_instance->appPatch())
        return;
    const ZWJSValuePtr object = m_instance->jsBridgeInAppPatchContext();
    auto scripted = object ? std::dynamic_pointer_cast<ZWJSBridge_ScriptedObject>(object->bridgeObject()) : nullptr;
    if (!scripted)
        return;
    // Detaching clears the link only while it still points at this controller, so a controller
    // that attached to the same script object later keeps its link.
    if (attach)
        scripted->setInspectorUIController(this);
    else if (scripted->inspectorUIController() == this)
        scripted->setInspectorUIController(nullptr);
}

// --- rebuilding

void QBTScriptedInspectorViewController::runUIHook(const QString& plainName, const QString& contextName,
                                                   const QVariantList& contextArguments)
{
    QBTAppPatch* patch = m_instance ? m_instance->appPatch() : nullptr;
    if (!patch)
        return;
    QBTScriptedPluginInstanceContainer::JSCall call(*m_instance, QString());
    // With a valid UI context, the context hook runs with the given arguments; otherwise the plain
    // hook runs with none.
    if (m_uiContext.isValid())
        patch->runMethodIgnoringIfNotExists(contextName, m_instance.get(), contextArguments);
    else
        patch->runMethodIgnoringIfNotExists(plainName, m_instance.get(), QVariantList());
}

void QBTScriptedInspectorViewController::dropPresenters()
{
    // The owner of each presenter is cleared because script may keep a presenter alive after this
    // controller drops it. Clearing the cache makes the next request build fresh presenters for
    // the new controls.
    for (const auto& presenter : std::as_const(m_customViewJSBridges))
        presenter->setOwner(nullptr);
    m_customViewJSBridges.clear();
}

void QBTScriptedInspectorViewController::_recreateScriptUI()
{
    // The destroy hook runs while the old controls and presenters still exist, and it receives
    // only the context.
    runUIHook(QStringLiteral("onDestroyUI"), QStringLiteral("onDestroyUIForContext"), QVariantList{m_uiContext});
    dropPresenters();

    QVariantList definition;
    if (m_instance) {
        // A context with no definition of its own gives an empty definition. An empty definition
        // builds no list, and layOut then hides the box and the information field.
        definition = m_uiContext.isValid() ? m_instance->inspectorUIDefinitionPlistForContext(m_uiContext).value_or(QVariantList())
                                           : m_instance->inspectorUIDefinitionPlist();
    }
    std::unique_ptr<ZWGListController> list;
    if (!definition.isEmpty())
        list = ZWGListController::listControllerFromDefinitionPlist(definition, this, this);
    // The old list's view is unparented before the old list is replaced, so it is not left as a
    // child of m_boxContent.
    if (m_list && m_list->view())
        m_list->view()->setParent(nullptr);
    m_list = std::move(list);
    layOut();

    // The create hook receives the context and the instance id, and it runs only after the new
    // list is laid out.
    if (m_instance)
        runUIHook(QStringLiteral("onCreateUI"), QStringLiteral("onCreateUIForContext"),
                  QVariantList{m_uiContext, m_uiContextInstanceId});
}

void QBTScriptedInspectorViewController::layOut()
{
    int height = kBaseHeight;
    m_boxHeight = 0;
    QWidget* listView = m_list ? m_list->view() : nullptr;
    if (listView) {
        m_box->show();
        m_info->show();
        listView->setParent(m_boxContent);
        // The list view sits 46 px in and is 10 px narrower than the panel, while each control is
        // 20 px narrower than the panel.
        listView->setGeometry(46, 0, kPanelWidth - 10, listView->height());
        for (qsizetype i = 0; i < m_list->numberOfItems(); ++i) {
            if (QWidget* controlView = m_list->viewControllerAtIndex(i)->view())
                controlView->resize(kPanelWidth - 20, controlView->height());
        }
        listView->show();
        m_boxHeight = listView->height() + kBoxExtraHeight;
        height += m_boxHeight;
    } else {
        m_box->hide();
        m_info->hide();
    }
    // Rounds the height up to an even number and then adds 15; for example, a height of 101 gives
    // 102 + 15 = 117.
    const int viewHeight = (height + 1) / 2 * 2 + 15;
    // The view keeps its current width if it has one, otherwise it takes kPanelWidth. The box
    // spans that width, and the information field sits directly below the box.
    m_view->setGeometry(m_view->x(), m_view->y(), m_view->width() > 0 ? m_view->width() : kPanelWidth, viewHeight);
    m_box->setGeometry(m_box->x(), m_box->y(), m_view->width(), m_boxHeight);
    m_boxContent->setGeometry(m_box->contentsRect());
    m_info->setGeometry(0, m_boxHeight, m_view->width(), kBaseHeight);
}

// --- building the pickers

std::unique_ptr<ZWGCommonUIController>
QBTScriptedInspectorViewController::makeViewControllerForUIDefinition(const QVariantMap& definition)
{
    using namespace scriptedinspector;
    const QString type = definition.value(kType).toString();
    QBTAppPatch* patch = m_instance ? m_instance->appPatch() : nullptr;
    std::unique_ptr<ZWGCommonUIController> made;
    // A file picker starts with "No file selected." as its detail; actionInControl replaces it
    // with the chosen path.
    if (type == QLatin1String("file-picker")) {
        auto picker = std::make_unique<ZWGButtonWithDetailController_cocoa>();
        picker->setLabel(QStringLiteral("Choose file..."));
        picker->setDetailString(kNoFile);
        made = std::move(picker);
    } else {
        QString label;
        QStringList titles;
        if (type == QLatin1String("screen-picker")) {
            label = QStringLiteral("Screen:");
            // Without an app patch a picker lists only "(None)".
            titles = patch ? namesOf(patch->fragments()) : QStringList{kNone};
        } else if (type == QLatin1String("datasheet-picker")) {
            label = QStringLiteral("Data Sheet:");
            titles = patch ? namesOf(patch->dataSheets()) : QStringList{kNone};
        } else if (type == QLatin1String("dataslot-picker")) {
            label = QStringLiteral("Data Slot:");
            titles = patch ? namesOf(patch->dataSlots()) : QStringList{kNone};
        } else if (type == QLatin1String("element-picker")) {
            label = QStringLiteral("Element:");
            titles = QStringList{kNone};
            // The filter applies whenever the key is present, even with an empty list, which
            // leaves only "(None)". When filtering, an element is shown only if its data
            // collection type id is non-empty and appears among the allowed ids.
            const bool filtered = definition.contains(QStringLiteral("allowedDataCollectionTypeIds"));
            QStringList allowed;
            for (const QVariant& id : definition.value(QStringLiteral("allowedDataCollectionTypeIds")).toList())
                allowed.append(id.toString());
            // The delegate chooses which elements are offered and in what order; with no delegate,
            // only "(None)" is listed.
            const QList<QBTClipBaseElement*> elements =
                m_delegate ? m_delegate->linkableClipsForScriptedInspector(m_view) : QList<QBTClipBaseElement*>();
            for (QBTClipBaseElement* element : elements) {
                // Titles are matched by name, so of several elements with the same name only the
                // first is listed, and an element named "(None)" never is.
                if (!element || titles.contains(element->name()))
                    continue;
                if (filtered) {
                    const QString typeId = element->dataCollectionTypeId();
                    if (typeId.isEmpty() || !allowed.contains(typeId))
                        continue;
                }
                titles.append(element->name());
            }
        } else {
            // A type not handled above gets no controller.
            return nullptr;
        }
        auto picker = std::make_unique<ZWGSelectorButtonController_cocoa>();
        picker->setLabel(label);
        picker->setItemTitles(titles);
        // Every selector starts on "(None)".
        picker->setIndexOfSelectedItem(0);
        made = std::move(picker);
    }
    // The definition is stored so that typeOf, the file types and the action bindings can be read
    // from the control later. The control is named by "name", falling back to "id".
    made->setRepresentedObject(definition);
    made->setName(definition.value(QStringLiteral("name"), definition.value(QStringLiteral("id"))).toString());
    return made;
}

// --- presenters

QVariant QBTScriptedInspectorViewController::jsBridgeForCustomUI()
{
    // Without a list there is nothing to present, so this logs and returns an invalid QVariant.
    if (!m_list) {
        ZWLog(QStringLiteral("%s: no UI object available"), ZW_METHOD_NAME);
        return {};
    }
    return presenterForViewController(m_list.get());
}

QVariant QBTScriptedInspectorViewController::presenterForViewController(QObject* viewController)
{
    const auto presenter = bridgeForViewController(viewController);
    return presenter ? ZWVariant(presenter->scriptValue()) : QVariant();
}

std::shared_ptr<ZWJSBridge_ScriptedUIPresenter> QBTScriptedInspectorViewController::bridgeForViewController(QObject* viewController)
{
    if (!viewController)
        return nullptr;
    // One presenter is kept per view controller until dropPresenters clears them all.
    std::shared_ptr<ZWJSBridge_ScriptedUIPresenter> presenter = m_customViewJSBridges.value(viewController);
    if (!presenter) {
        QBTAppPatch* patch = m_instance ? m_instance->appPatch() : nullptr;
        ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
        // This returns null when there is no interpreter, which also covers having no instance or
        // no patch; past this point m_instance is therefore non-null.
        if (!interpreter) {
            ZWLog(QStringLiteral("** %s: no JS interpreter"), ZW_METHOD_NAME);
            return nullptr;
        }
        ZWJSContext* context = interpreter->context();
        // A view controller that is not a ZWGCommonUIController, or that has no picker type, gets
        // the generic presenter.
        const QString type = scriptedinspector::typeOf(qobject_cast<ZWGCommonUIController*>(viewController));
        if (type == QLatin1String("screen-picker"))
            presenter = std::make_shared<ZWJSBridge_ScreenPickerPresenter>(context, this);
        else if (type == QLatin1String("component-picker"))
            presenter = std::make_shared<ZWJSBridge_ComponentPickerPresenter>(context, this);
        else if (type == QLatin1String("element-picker"))
            presenter = std::make_shared<ZWJSBridge_ElementPickerPresenter>(context, this);
        else if (type == QLatin1String("datasheet-picker"))
            presenter = std::make_shared<ZWJSBridge_DataSheetPickerPresenter>(context, this);
        else if (type == QLatin1String("dataslot-picker"))
            presenter = std::make_shared<ZWJSBridge_DataSlotPickerPresenter>(context, this);
        else if (type == QLatin1String("file-picker"))
            presenter = std::make_shared<ZWJSBridge_FilePickerPresenter>(context, this);
        else
            presenter = std::make_shared<ZWJSBridge_ScriptedUIPresenter>(context, this);
        presenter->initWithViewController(viewController);
        presenter->setUiContextInstanceId(m_uiContextInstanceId);
        if (presenter->takesAppPatch())
            presenter->setAppPatch(patch);
        QBTDocument* document = m_instance->document();
        if (presenter->takesFragmentInEditing() && document)
            presenter->setFragmentInEditing(document->fragmentInEditing());
        m_customViewJSBridges.insert(viewController, presenter);
    }
    // The delegate is told on every return, whether the presenter was cached or newly made.
    if (m_delegate)
        m_delegate->scriptedInspectorWillReturnJSBridge(m_view, presenter.get(), viewController);
    return presenter;
}

// --- actions

void QBTScriptedInspectorViewController::actionInViewController(QObject* viewController, const QVariant&, const QVariant& info)
{
    // The action's info is passed on as a map; value changes go through the same path with an
    // empty info.
    actionInControl(qobject_cast<ZWGCommonUIController*>(viewController), info.toMap());
}

void QBTScriptedInspectorViewController::valuesDidChangeInViewController(QObject* viewController)
{
    actionInControl(qobject_cast<ZWGCommonUIController*>(viewController), QVariantMap());
}

void QBTScriptedInspectorViewController::actionInControl(ZWGCommonUIController* control, const QVariantMap& info)
{
    if (!control)
        return;
    const QString type = scriptedinspector::typeOf(control);
    if (type == QLatin1String("file-picker")) {
        // The open panel lets the user choose files only, limited to the definition's
        // "allowedFileTypes". A cancelled or empty choice leaves the detail unchanged, but the
        // binding below still runs.
        ZWOpenPanelOptions options;
        options.canChooseFiles = true;
        options.canChooseDirectories = false;
        for (const QVariant& extension : control->representedObject().toMap().value(QStringLiteral("allowedFileTypes")).toList())
            options.allowedFileTypes.append(extension.toString());
        options.window = m_view;
        if (const std::optional<QString> path = ZWPrompter::current()->runOpenPanel(options); path && !path->isEmpty()) {
            if (auto* picker = qobject_cast<ZWGButtonWithDetailController_cocoa*>(control))
                picker->setDetailString(*path);
        }
    }
    if (m_instance) {
        // The local copy keeps the instance alive and unchanged across the script call, even if
        // the call makes this controller show another owner.
        const std::shared_ptr<QBTScriptedPluginInstanceContainer> instance = m_instance;
        const QVariantMap map = control->representedObject().toMap();
        const QString binding = scriptedinspector::pickerTypes().contains(type)
                                    ? map.value(kZWUIActionBinding, map.value(QStringLiteral("actionBinding"))).toString()
                                    : control->scriptBindings().value(kZWUIActionBinding).toString();
        if (!binding.isEmpty()) {
            // Persisting before each snapshot makes the script data reflect the instance's live
            // state, so before and after compare what the action really changed.
            instance->_runPersist();
            const QVariantMap before = instance->scriptData();
            const QString label = control->label();
            _performJSAction(binding, control->name(), info, true);
            instance->_runPersist();
            const QVariantMap after = instance->scriptData();
            QBTDocument* document = instance->document();
            ZWUndoManager* undo = document ? document->undoManager() : nullptr;
            // An undo step is registered only when the action changed the script data, and it is
            // named by the control's label or, if the label is empty, by its name.
            if (undo && before != after) {
                // The undo closure can outlive this controller; the guard on m_lifeGuard lets
                // applyScriptData tell whether `inspector` still exists.
                QPointer<QObject> guard(m_lifeGuard.get());
                undo->registerUndo(ZWObjectRef(instance), [this, guard, instance, before, after](const QVariant&) {
                    applyScriptData(guard, this, instance, before, after);
                });
                undo->setActionName(label.isEmpty() ? control->name() : label);
            }
        }
    }
    // The delegate is told for every screen picker action, whether or not a binding ran.
    if (type == QLatin1String("screen-picker") && m_delegate)
        m_delegate->scriptedInspectorMayHaveModifiedFragmentLinks(m_view);
}

void QBTScriptedInspectorViewController::applyScriptData(QPointer<QObject> guard, QBTScriptedInspectorViewController* inspector,
                                                         const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance,
                                                         const QVariantMap& data, const QVariantMap& reverse)
{
    // The opposite step is registered before the data is applied, so undo and redo keep
    // alternating. For example, undoing a change from data 1 to data 2 applies 1 and registers
    // applying 2 with reverse 1.
    QBTDocument* document = instance->document();
    if (ZWUndoManager* undo = document ? document->undoManager() : nullptr) {
        undo->registerUndo(ZWObjectRef(instance), [guard, inspector, instance, data, reverse](const QVariant&) {
            applyScriptData(guard, inspector, instance, reverse, data);
        });
    }
    instance->setScriptData(data);
    instance->refresh();
    if (auto* refreshing = dynamic_cast<QBTScriptedPluginInstanceOwnerRefreshing*>(instance->owner()))
        refreshing->refreshUIAndInteractActions();
    // The UI is rebuilt only while the controller is alive and still shows this instance.
    if (guard && inspector->m_instance == instance)
        inspector->_recreateScriptUI();
}

bool QBTScriptedInspectorViewController::_performJSAction(const QString& binding, const QString& controlId,
                                                         const QVariantMap& info, bool withControl)
{
    QString name = binding;
    // A binding such as "this.onPick" is looked up as "onPick" on the script object.
    if (name.startsWith(QLatin1String("this.")))
        name = name.mid(5);
    QBTAppPatch* patch = m_instance ? m_instance->appPatch() : nullptr;
    const ZWJSValuePtr object = m_instance ? m_instance->jsBridgeInAppPatchContext() : nullptr;
    const ZWJSValuePtr function = object ? object->propertyForKey(name) : nullptr;
    if (!patch || !function || !function->isFunction()) {
        ZWLog(QStringLiteral("** scripted UI: no such callback function '%@' for plugin %@ (%@): instance %@"), name,
              m_instance ? m_instance->displayName() : QString(),
              m_instance && m_instance->plugin() ? m_instance->plugin()->packageIdentifier() : QString(),
              m_instance ? m_instance->description() : QString());
        return false;
    }
    QVariantList arguments;
    if (withControl)
        arguments = QVariantList{controlId, info};
    // The enter and exit calls bracket the script call, and didExitJSMethod runs after a failure
    // as well as a success.
    patch->willEnterJSMethodNamed(name, m_instance.get());
    ZWError error;
    // A null return from the call counts as failure; the error is logged and handed to the patch.
    const bool ran = function->callWithThis(ZWVariant(object), arguments, &error) != nullptr;
    if (!ran) {
        ZWLog(QStringLiteral("Scripted inspector: action '%@' failed: %@"), name, error.description);
        patch->logJSError(error, 2);
    } else if (m_delegate) {
        // The delegate is told only about actions that ran successfully.
        m_delegate->scriptedInspectorDidPerformJSActionNamed(m_view, name);
    }
    patch->didExitJSMethod();
    return ran;
}
