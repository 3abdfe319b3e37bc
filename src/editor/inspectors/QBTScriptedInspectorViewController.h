#pragma once

#include "QBTPluginScriptServices.h"
#include "QBTScriptedInspectorPanel.h"
#include "ZWGListControllerCreationDelegate.h"
#include "ZWGPresenterOwner.h"
#include "ZWGViewControllerActionDelegate.h"
#include "ZWObject.h"

#include <QHash>
#include <QPointer>
#include <QVariant>
#include <memory>

class QBTScriptedInspectorDelegate;
class QBTScriptedPluginInstanceContainer;
class QGroupBox;
class QLabel;
class QWidget;
class ZWGCommonUIController;
class ZWGListController;
class ZWJSBridgeObject;
class ZWJSBridge_ScriptedUIPresenter;

// Shows the inspector controls a plug-in defines for one of its instances (a scripted element, effect,
// painter, animation or service block) in a titled box: the plug-in's definition built by a list
// controller, with the project pickers ("screen-picker", "element-picker", "datasheet-picker",
// "dataslot-picker", "file-picker") built here. A control's action runs the plug-in function bound to
// it, then the instance persists its data; each action that changes the data is one undo step of the
// document, named after the control's label. Scripts reach the controls through presenters
// (getUI(), one presenter per control, the same until the controls are rebuilt).
//
// The view: W = 210 wide, the box at the top holding the list's view at (46, 0), 200 wide, and an
// information field; the view is ceil(H / 2) * 2 + 15 high, H = 32 + the box's height (the list's
// height + 35; no box without controls).
//
// Main thread only.
class QBTScriptedInspectorViewController : public ZWObject,
                                           public QBTScriptedInspectorUIProviding,
                                           public ZWGListControllerCreationDelegate,
                                           public ZWGViewControllerActionDelegate,
                                           public ZWGPresenterOwner,
                                           public QBTScriptedInspectorPanel {
    ZW_OBJECT(QBTScriptedInspectorViewController, ZWObject)
public:
    static constexpr int kPanelWidth = 210;
    static constexpr int kBaseHeight = 32;
    static constexpr int kBoxExtraHeight = 35;

    QBTScriptedInspectorViewController();
    ~QBTScriptedInspectorViewController() override;

    // QBTScriptedInspectorPanel. A pane that placed the view in its own owns it from then on.
    QWidget* view() override { return m_view.data(); }
    void setDelegate(QBTScriptedInspectorDelegate* delegate, VivuInspector* inspector) override
    {
        m_delegate = delegate;
        m_hostInspector = inspector;
    }
    void inspectScriptForPluginInstanceOwner(ZWObject* owner) override;
    QGroupBox* scriptUIBox() const { return m_box; }
    QLabel* informationField() const { return m_info; }
    ZWGListController* scriptUIListCtrl() const { return m_list.get(); }

    QBTScriptedInspectorDelegate* delegate() const { return m_delegate; }
    void setDelegate(QBTScriptedInspectorDelegate* delegate) { m_delegate = delegate; }

    // Shows the instance of `owner` (a QBTScriptedPluginInstanceOwner; not retained: the host calls
    // again with another owner, or none, before it goes). The pickers' presenters are given the
    // instance's graph and its document's screen in editing before the host is asked.
    void inspectScriptForPluginInstanceOwner(ZWObject* owner, const QVariant& uiContext, const QString& instanceId);
    ZWObject* inspectedPluginOwner() const { return m_owner; }
    QBTScriptedPluginInstanceContainer* inspectedPluginInstance() const { return m_instance.get(); }
    QVariant uiContext() const { return m_uiContext; }
    QString uiContextInstanceId() const { return m_uiContextInstanceId; }

    // QBTScriptedInspectorUIProviding: the list's presenter, or none (logged) without controls.
    QVariant jsBridgeForCustomUI() override;
    // The presenter of a control or of the list (made once per rebuild), or none.
    std::shared_ptr<ZWJSBridge_ScriptedUIPresenter> bridgeForViewController(QObject* viewController);
    QVariant presenterForViewController(QObject* viewController) override;

    std::unique_ptr<ZWGCommonUIController> makeViewControllerForUIDefinition(const QVariantMap& definition) override;
    void actionInViewController(QObject* viewController, const QVariant& context, const QVariant& info) override;
    void valuesDidChangeInViewController(QObject* viewController) override;

    // Rebuilds the controls, with onDestroyUI before and onCreateUI after.
    void _recreateScriptUI();
    // Runs the bound function `binding` ("this." is left out) with the control's name and info.
    bool _performJSAction(const QString& binding, const QString& controlId, const QVariantMap& info, bool withControl);

private:
    void actionInControl(ZWGCommonUIController* control, const QVariantMap& info);
    void runUIHook(const QString& plainName, const QString& contextName, const QVariantList& contextArguments);
    void layOut();
    void attachToScriptObject(bool attach);
    // Gives the instance `data` (registering `reverse` as its undo) and rebuilds the inspector's controls
    // when it still shows the instance; the inspector may be gone (`guard` goes with it).
    static void applyScriptData(QPointer<QObject> guard, QBTScriptedInspectorViewController* inspector,
                                const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance, const QVariantMap& data,
                                const QVariantMap& reverse);
    void dropPresenters();

    QPointer<QWidget> m_view;
    std::unique_ptr<QObject> m_lifeGuard = std::make_unique<QObject>(); // undo steps hold it weakly
    VivuInspector* m_hostInspector = nullptr;
    QGroupBox* m_box = nullptr;
    QWidget* m_boxContent = nullptr; // the box's inside, below its title
    QLabel* m_info = nullptr;
    std::unique_ptr<ZWGListController> m_list;
    QHash<QObject*, std::shared_ptr<ZWJSBridge_ScriptedUIPresenter>> m_customViewJSBridges;
    ZWObject* m_owner = nullptr;
    std::shared_ptr<QBTScriptedPluginInstanceContainer> m_instance;
    QVariant m_uiContext;
    QString m_uiContextInstanceId;
    QBTScriptedInspectorDelegate* m_delegate = nullptr;
    int m_boxHeight = 0;
};
