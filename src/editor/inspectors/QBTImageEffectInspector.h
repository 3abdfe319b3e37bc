#pragma once

#include "QBTClipInspectorBase.h"
#include "QBTScriptedInspectorDelegate.h"
#include "ZWNotificationCenter.h"

#include <QList>
#include <memory>

class QBTScriptedInspectorPanel;
class ZWPopUpButton;

// The "Live Image Effects" pane: a pop-up of the installed image-effect plug-ins with a none item, and
// below it the parameter panel of the element's effect, which the pane grows to fit.
//
// The element holds its plug-in object under a key (here "scriptedImageEffect"); choosing a plug-in
// stores a new object made from it (none for the none item) as one undo step, lays the screen out and
// asks the host to wrap the pane at its new height. A plug-in whose object cannot be made is listed as
// a disabled "<Unknown>" item. The pop-up is built again when the registry's list has changed (a
// plug-in installed while the window is open appears). Refreshes asked during a drag wait until it ends;
// retargeting to nothing takes the parameter panel down at once.
//
// QBTShapePainterInspector is the same pane for the painters of graphic elements.
//
// Main thread only.
class QBTImageEffectInspector : public QBTClipInspectorBase, public QBTScriptedInspectorDelegate {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ImageEffectProperties"

    QBTImageEffectInspector();
    ~QBTImageEffectInspector() override;

    // --- what tells the two kinds apart
    // The installed plug-ins of the kind, in the registry's order (none without a registry).
    virtual QList<ZWObjectPtr> pluginsForDisplay() const;
    // The registered class of the element's plug-in object.
    virtual QString scriptedObjectClass() const { return QStringLiteral("QBTScriptedImageEffect"); }
    // The element's key of its plug-in object.
    virtual QString scriptedObjectAccessorPropertyInClip() const { return QStringLiteral("scriptedImageEffect"); }
    // What the pop-up calls one plug-in object.
    virtual QString scriptedObjectDisplayName() const { return QStringLiteral("Image effect"); }

    // --- outlets
    ZWPopUpButton* effectTypeSel() const { return m_effectTypeSel; }
    QWidget* effectPropContainer() const { return m_effectPropContainer; }
    // The parameter panel shown, or none.
    QBTScriptedInspectorPanel* scriptedUI() const { return m_scriptedUI.get(); }

    void inspectObject(ZWObject* object) override;
    void updateDisplay() override;

    // The pop-up's action: the chosen item's plug-in (none for the none item) becomes the element's.
    void selectEffectTypeAction(const ZWMenuItem& item);

    // --- QBTScriptedInspectorDelegate
    QList<QBTClipBaseElement*> linkableClipsForScriptedInspector(QObject*) override { return {}; }
    void scriptedInspectorWillReturnJSBridge(QObject*, ZWObject*, QObject*) override {}
    void scriptedInspectorMayHaveModifiedFragmentLinks(QObject*) override {}
    void scriptedInspectorDidPerformJSActionNamed(QObject* panel, const QString& name) override;

    void runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps) override;

protected:
    explicit QBTImageEffectInspector(const QString& interfaceFileName);
    // Lays the inspected element out and reports it.
    void layOutInspectedElement();

private:
    static constexpr int kResizesInHostFollowUp = kVivuInspectorFirstOwnFollowUp;

    static QWidget* loadView(const QString& interfaceFileName);
    void awakeFromNib();
    void populateEffectTypePopupButton();
    void takeDownScriptedUI();
    void layOutPane(int panelHeight);

    ZWPopUpButton* m_effectTypeSel = nullptr;
    QWidget* m_effectPropContainer = nullptr;
    std::unique_ptr<QBTScriptedInspectorPanel> m_scriptedUI;
    bool m_effectTypePopupButtonPopulated = false;
    // The plug-ins the pop-up was built from.
    QList<ZWObjectPtr> m_populatedFrom;
    ZWNotificationToken m_pluginsToken;
};
