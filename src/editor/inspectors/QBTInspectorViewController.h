#pragma once

#include "QBTInspectorPane.h"
#include "QBTInspectorSections.h"
#include "QBTInspectorSelection.h"
#include "VivuInspectorDelegate.h"
#include "ZWNotificationToken.h"
#include "ZWObjectRef.h"
#include "ZWPaneTabHeaderViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <array>
#include <functional>
#include <memory>

class QBTEffectEditorWindow;
class QBTInspectorViewControllerDelegate;
class QLabel;
class QScrollArea;
class QWidget;
class VivuLayer;
class ZWFcurve;
class ZWGCommonUIController;
class ZWGListController;
class ZWNotification;
class ZWObject;
class ZWPaneTabHeaderView;

// The inspector panel of a project window: one scrolling column of titled sections under a row of
// tabs. It makes every inspector once (one per section of QBTInspectorSectionTable(), from the factory
// registered for the section), shows the tabs and sections that fit what is selected on the project
// map, the canvas or the timeline, hands each inspector its objects, and is the delegate of all of
// them: it answers their questions and carries out their layout, keyframe and effect-editor requests.
//
// Selections arrive as the document's selection notifications; how one becomes tabs and sections is
// QBTInspectorSelection's (pure), and the host only applies it. Every re-layout of the list asked
// during one event-loop turn is one repack.
//
// The host docks in the project window's inspector slot; the window is its delegate
// (QBTInspectorViewControllerDelegate). Main thread only.
class QBTInspectorViewController : public QObject,
                                   public QBTInspectorPane,
                                   public VivuInspectorDelegate,
                                   public ZWPaneTabHeaderViewDelegate {
    Q_OBJECT
public:
    // Makes a section's inspector (owned by the host). The host fills every section with a placeholder
    // (an inspector with an empty view) until a factory is registered for it.
    using InspectorFactory = std::function<std::unique_ptr<VivuInspector>()>;
    // Registers (or, with null, unregisters) the factory of a section; hosts made later use it.
    static void setInspectorFactory(QBTInspectorSection section, InspectorFactory factory);
    // The interface file the host's view is built from.
    static const QString kInterfaceFileName; // "InspectorView"
    static constexpr int kClipCaptionFieldTag = 140;
    static constexpr double kSubheaderHeight = 25;

    // Builds the panel (see awakeFromNib).
    QBTInspectorViewController();
    ~QBTInspectorViewController() override;

    // --- the pane contract
    void setDocument(QBTDocument* document) override;
    // The window controller as delegate (wrapped in an adapter), or none.
    void setDelegate(QBTDocumentWindowController* delegate) override;
    // "copy:", "cut:", "paste:", "delete:" and "duplicateSelected:" go to the responder inspectors in
    // order until one takes it; anything else, or a command none takes, is left to the window.
    bool handleAction(const QString& selector, QObject* sender, QWidget* window) override;

    QBTDocument* document() const { return m_activeDoc; }
    QBTInspectorViewControllerDelegate* delegate() const { return m_delegate; }
    void setHostDelegate(QBTInspectorViewControllerDelegate* delegate) { m_delegate = delegate; }

    // --- what the panel holds
    VivuInspector* inspector(QBTInspectorSection section) const;
    ZWGCommonUIController* sectionItem(QBTInspectorSection section) const;
    // Whether the section's row shows at the next repack.
    bool isSectionShown(QBTInspectorSection section) const;
    QList<QBTInspectorSection> shownSections() const;
    ZWGListController* listController() const { return m_listCtrl.get(); }
    QScrollArea* scrollView() const { return m_scrollView; }
    ZWPaneTabHeaderView* paneTabHeader() const { return m_paneTabHeader; }
    QWidget* inClipFocusHeader() const { return m_inClipFocusHeader; }
    QWidget* focusReturnButton() const;
    QWidget* tabSubheaderContainer() const { return m_tabSubheaderContainer; }
    QWidget* timelineSelectionSubheader() const { return m_timelineSelectionSubheader; }
    QWidget* clipSelectionSubheader() const { return m_clipSelectionSubheader; }
    QLabel* infoField() const { return m_infoField; }
    const QBTInspectorSelection& currentSelection() const { return m_selection; }
    // The inspectors offered the edit commands: the shape-layer inspector.
    QList<VivuInspector*> responderInspectors() const;

    // --- set-up
    void awakeFromNib();
    // Wraps an inspector's view into a list row; see the source for the geometry.
    std::unique_ptr<ZWGCommonUIController> _createBoxedWrapperViewControllerForView(QWidget* view, int width,
                                                                                    const QString& title,
                                                                                    bool bordered);
    void _recreateBoxedWrappersForViewControllers();
    // One list repack at the next event-loop turn, however often it is asked before.
    void _setNeedsRepack();
    void appDidActivate();
    void appDidDeactivate();

    // --- selection
    void projectLevelSelectionDidChange(const ZWNotification& notification);
    void updateViewForProjectLevelSelection(const QBTInspectorSelectionSubject& subject);
    void _selectPaneTab(qint64 index);
    void paneTabHeaderHasNewSelection(ZWPaneTabHeaderView* header) override;
    void documentFocusElementDidChange();
    void returnFromFocusEditingAction();
    void intraElementSelectionDidChange(const ZWNotification& notification);
    void updateViewForSelectedLayers(const QList<ZWObject*>& layers, const QList<qint64>& frames,
                                     const QList<ZWObject*>& events);
    void subObjectSelectionDidChange(const ZWNotification& notification);
    void updateViewForFillStyleObject(ZWObject* object, ZWObject* node);
    void documentPatchWasModified(const ZWNotification& notification);
    void assetsWereModified();
    void documentTimeDidChange();

    // --- services to the inspectors
    QBTDocument* documentForInspector(VivuInspector* inspector) override;
    VivuPatch* patchInEditingForInspector(VivuInspector* inspector) override;
    QList<std::shared_ptr<QBTScreenGuide>> screenGuidesInEffectForInspector(VivuInspector* inspector) override;
    QStringList supportedFontsForInspector(VivuInspector* inspector) override;
    bool updatesAreDisabledForInspector(VivuInspector* inspector) override;
    void startPickingSessionForInspector(VivuInspector* inspector) override;
    void endPickingSessionForInspector(VivuInspector* inspector) override;
    void inspectorDidChangeClipPositionsInSequence(VivuInspector* inspector) override;
    void inspectorDidChangeFragmentLevelLayoutProperties(VivuInspector* inspector) override;
    void inspectorDidUpdateProjectLevelVisualProperties(VivuInspector* inspector) override;
    void inspectorNeedsLayout(VivuInspector* inspector) override;
    void inspectorDidChangeViewSize(VivuInspector* inspector) override;
    void inspectorDidUpdateAutoKeyframeableProperties(VivuInspector* inspector, const QVariantMap& info) override;
    void inspectorShowKeyframeEditor(VivuInspector*, bool, const QString&) override {}
    void inspectorToggleKeyframeForParameterNamed(VivuInspector* inspector, const QString& parameter) override;
    void inspectorDeleteAllKeyframesForParameterNamed(VivuInspector* inspector, const QString& parameter) override;
    void inspectorShowTorvixEditor(VivuInspector* inspector, bool show, const std::shared_ptr<TBNNode>& node) override;
    void inspectorHasTorvixUpdateForNode(VivuInspector* inspector, const std::shared_ptr<TBNNode>& node) override;

    // The focused element's sub-patch, else the edited screen's patch; none without a document.
    VivuPatch* patchInEditing() const;
    // Inserts one point at `t` (seconds) so that the curve stays joined (see the source).
    static void addKeyframeAtTime(double t, ZWFcurve& curve, double frameRate);
    // Deletes the point at `t` when there is one, smoothing around the point before it.
    static void deleteKeyframeAtTime(double t, ZWFcurve& curve, double frameRate);
    // The undo handler of the keyframe services.
    void setLayerFcurveFromUndo(const QVariantMap& record);
    // Writes the node's value into the layer's keyframe at the frame; false when nothing changed.
    bool _updateKeyframeValueFromNodeForParameterNamed(const QString& parameter, VivuLayer& layer, qint64 frame);

    // The node whose effect tree the editor shows, and the inspector that asked (none when idle).
    TBNNode* nodeInTorvixEditing() const { return m_nodeInTorvixEditing.get(); }

private:
    struct Slot {
        std::unique_ptr<VivuInspector> inspector;
        ZWGCommonUIController* container = nullptr; // owned by the list
    };
    void buildView();
    void createInspectors();
    void observeApplication();
    void observePatchInEditing();
    void rewrapSection(QBTInspectorSection section, bool bordered, bool toTop);
    void setSectionShown(QBTInspectorSection section, bool shown);
    void handOut(const QBTInspectorSelection& selection);
    void setCaption(const QString& caption);
    void showFocusHeader(bool show);
    void setSubheader(QWidget* subheader);
    void refreshLayoutPanes();
    // Posts the project-level selection: the screen in editing and these elements, sent by the host.
    void postSelectionOnScreenInEditing(const QVariantList& clips);
    void endTorvixEditing();
    QBTEffectEditorWindow* effectEditor() const;
    VivuLayer* inspectedLayer(VivuInspector* inspector) const;
    qint64 currentFrameInLayer(VivuLayer& layer) const;
    void registerFcurveUndo(const QVariantMap& record, const QString& actionName);

    QPointer<QWidget> m_hostView;
    ZWPaneTabHeaderView* m_paneTabHeader = nullptr;
    QWidget* m_tabSubheaderContainer = nullptr;
    QWidget* m_clipSelectionSubheader = nullptr;
    QWidget* m_timelineSelectionSubheader = nullptr;
    QWidget* m_inClipFocusHeader = nullptr;
    QLabel* m_infoField = nullptr;
    QScrollArea* m_scrollView = nullptr;
    std::unique_ptr<ZWGListController> m_listCtrl;
    std::array<Slot, kQBTInspectorSectionCount> m_slots;

    QBTDocument* m_activeDoc = nullptr;
    QBTInspectorViewControllerDelegate* m_delegate = nullptr;
    std::unique_ptr<QBTInspectorViewControllerDelegate> m_windowAdapter;
    QStringList m_supportedFonts;
    bool m_needsRepack = false;
    QBTInspectorSelection m_selection;
    // While a new selection is handed out to the inspectors (their height changes are re-wrapped by it).
    bool m_handingOutSelection = false;

    ZWNotificationToken m_focusToken;
    ZWNotificationToken m_timeToken;
    ZWNotificationToken m_patchToken;
    ZWObjectRef m_observedPatch;

    std::shared_ptr<TBNNode> m_nodeInTorvixEditing;
    QPointer<VivuInspector> m_inspectorInTorvixEditing;
};
