#pragma once

#include "EDUICompViewDelegate.h"
#include "QBTProjectMapPane.h"
#include "QBTProjectNodeViewControllerDelegate.h"
#include "ZWMenuModel.h"
#include "ZWNotificationToken.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVariantMap>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class EDUICompNodeView;
class EDUICompViewController;
class EDUICompositionView;
class EDUINodeGraph;
class QAbstractButton;
class QBTAppPatch;
class QBTCompViewController;
class QBTDocument;
class QBTProjectGraphViewDelegate;
class QBTProjectGraphHelpView;
class QBTProjectMapThumbnailQueue;
class QCheckBox;
class QLabel;
class QSlider;
class TBNMutablePatch;
class ZWPopUpWindow;

// The project map: the pane that shows the project graph as blocks joined by connectors, on the
// node-graph editor (EDUICompositionView and its controller), and turns clicks, double clicks, drags,
// keys and zoom changes into changes of the document. It answers the editor's questions (which blocks
// show, their colours, borders, shadows and connectors) and calls the window back through
// QBTProjectGraphViewDelegate.
//
// Its view comes from the interface file "ProjectGraph" (outlets compView, zoomSlider,
// collapseCanvasButton, collapseCanvasButtonLeft, hideHelpButton, hoverPreviewsCheckbox, header; the
// title label has tag 871).
//
// The map shows the displayed graph: the focused section while one is, else the document's project
// graph. It follows the graph's modification notification with a refresh that keeps the scroll position.
// Dragging blocks is one undo step, "Move Project Block(s)".
class QBTProjectGraphViewController : public QObject,
                                      public QBTProjectMapPane,
                                      public EDUICompViewDelegate,
                                      public QBTProjectNodeViewControllerDelegate {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ProjectGraph"
    static constexpr int kTitleLabelTag = 871;
    // The map's scale at each zoom slider position 1 … 11.
    static constexpr std::array<double, 11> kZoomTable = {0.3333333, 0.5, 0.6, 0.7, 0.8, 0.9,
                                                          1.0,       1.1, 1.2, 1.333333, 1.5};
    static const QString kMoveActionName; // "Move Project Block(s)"
    static const QString kBlockDescriptionPboardType; // "com.tavrin.projectBlockClassDesc"
    static const QString kDeleteActionName;          // "Delete Project Block(s)"
    static const QString kDuplicateActionName;       // "Duplicate Project Block(s)"
    static const QString kCleanActionName;           // "Clean Project Map"
    static const QString kMakeSectionActionName;     // "Make Map Section"
    static const QString kMoveIntoSectionActionName; // "Move Into Section"
    static const QString kMoveOutOfSectionActionName; // "Move Out of Section"
    // The tint behind the blocks while a section is focused.
    static const QColor kFocusBackgroundColor;

    // Registers the interface file "ProjectGraph" and the block views (idempotent).
    static void registerInterfaceFile();

    QBTProjectGraphViewController();
    ~QBTProjectGraphViewController() override;

    // --- the pane
    void setDocument(QBTDocument* document) override;
    void setDelegate(QBTDocumentWindowController* delegate) override;
    // The window's delegate calls go here (the window controller, or a test's recorder).
    void setMapDelegate(QBTProjectGraphViewDelegate* delegate) { m_delegate = delegate; }
    QBTProjectGraphViewDelegate* mapDelegate() const { return m_delegate; }
    bool handleAction(const QString& selector, QObject* sender, QWidget* window) override;
    QAbstractButton* collapseCanvasButton() const override;
    QAbstractButton* collapseCanvasButtonLeft() const override;
    QRectF visibleMapRect() const override;
    void clearSelection() override;
    void addNodeToSelection(const std::shared_ptr<TBNNode>& node) override;
    QBTProjectMapSection* focusSection() const override { return m_focusSection; }
    void setFocusSection(QBTProjectMapSection* section) { m_focusSection = section; }
    void setTemplateInlineHelpVisible(bool visible) override;
    void setVisibleInTabs(bool visible) override { m_visibleInTabs = visible; }
    bool visibleInTabs() const { return m_visibleInTabs; }

    QBTDocument* document() const { return m_document; }
    EDUICompositionView* compView() const { return m_compView; }
    EDUICompViewController* compViewController() const;
    QSlider* zoomSlider() const { return m_zoomSlider; }
    QColor defaultBackgroundColor() const { return m_defaultBgColor; }
    // The pop-up window the hover previews show in, made once at set-up.
    ZWPopUpWindow* contextPopUpWindow() const { return m_contextPopUpWindow.get(); }
    // The document and the thumbnail queue, for the blocks' embedded controllers.
    QBTDocument* documentForNodeViewController(QObject* controller) const override;
    QBTProjectMapThumbnailQueue* thumbnailQueueForNodeViewController(QObject* controller) const override;
    QBTProjectMapThumbnailQueue* thumbnailQueue() const { return m_thumbnailQueue.get(); }
    // Whether the node's block lies in or near the visible area (within half a view's size of it).
    bool isNodeNearVisibleArea(const TBNNode* node) const;

    // --- actions and refreshes
    // The zoom slider moved: the map takes the table's scale for its position (clamped to 1 … 11).
    void zoomAction();
    // The project graph changed: blocks again, scroll position kept.
    void appPatchWasModified();
    // Moves every node so that the leftmost and lowest are not far off the visible area.
    void _fixExtraLeftAndBottomMarginOnNodesInPatch(TBNMutablePatch& graph);
    // Scrolls so the node's block's left edge is at the visible left edge (the vertical place stays).
    void _centerOnNode(const TBNNode* node);
    // The undo of a drag: puts the recorded centre points back and registers the way back.
    void _repositionNodesFromUndo(const QVariantMap& record);
    // The graph shown: the focused section's, else the project graph.
    std::shared_ptr<EDUINodeGraph> displayedGraph() const;

    // --- node-graph editor callbacks
    QString nodeViewClassForNode(const TBNNodePtr& node) override;
    bool shouldAddNodeView(EDUICompNodeView* view, const TBNNodePtr& node) override;
    QColor unselectedColorForNode(const TBNNode& node) override;
    QColor selectedColorForNode(const TBNNode& node) override;
    QColor borderLineColorForNode(const TBNNode& node) override;
    ZWShadowPtr shadowForNode(const TBNNode& node) override;
    EDUICompConnector* customConnectorForConnection(EDUICompOutputView* output, EDUICompInputView* input) override;
    void compViewSelectionWasModified() override;
    void nodeViewWasReselected(EDUICompNodeView* view) override;
    void compViewNodesWereRecreated() override;
    bool mouseDownInCompView(EDUICompositionView* view, const ZWEvent& event) override;
    bool keyDownInCompView(EDUICompositionView* view, const ZWEvent& event) override;
    void doubleClickOnNodeView(EDUICompNodeView* view) override;
    void compViewDidMoveNodes(const QList<std::pair<TBNNodePtr, QPointF>>& centersBefore) override;
    // Lines behind the blocks: stencils to the screens that nest them, the app block to satellite apps.
    void compViewCustomBackgroundDrawInRect(QPainter& painter, const QRectF& rect) override;
    // A drag step repaints the lines of the dragged blocks where they were and where they are.
    void compViewNodeFramesWillChange() override;
    void compViewNodeFramesDidChange() override;
    bool compViewReceivedDragOfURL(const QUrl& url, const QPointF& point) override;
    void compViewReceivedDragOfType(const QString& type, const QVariant& list, const QPointF& point) override;

    // --- editing commands (QBTProjectGraphViewControllerEditing.cpp)
    // Deletes the selected blocks after asking (the app-settings block and the localization sheet are
    // never deleted): one undo step that gives back the blocks, their sections and the references other
    // blocks dropped to them.
    virtual void _deleteSelectedNodes();
    void deleteSelection() { _deleteSelectedNodes(); }
    void _addNodesFromUndo(const QVariantMap& record);
    void _deleteNodesFromUndo(const QVariantMap& record);
    // Copies of the selected blocks beside them, in the focused section while one is; the new nodes.
    virtual QList<TBNNodePtr> duplicateSelection();
    // Lays the whole map out again, 100 points (at scale 1) right of where the layout puts it.
    void cleanNodesAction(QObject* sender = nullptr);

    // --- map sections (QBTProjectGraphViewControllerSections.cpp)
    void makeSectionFromSelected(QObject* sender = nullptr);
    // The sections of the project graph in node order, each item acting on its section: jumping to it
    // or moving the selected blocks into it.
    ZWMenuModel sectionMenu(bool forJumping);
    void moveSelectedIntoSection(QObject* sender = nullptr);
    void jumpToSection(QObject* sender = nullptr);
    void moveSelectedOutOfFocusSection(QObject* sender = nullptr);
    void goBackFromSection(QObject* sender = nullptr);
    void _jumpToSection(QBTProjectMapSection* section);
    void _moveSelectedIntoSection(QBTProjectMapSection* section);
    virtual void _focusOnSection(QBTProjectMapSection* section);
    void _restoreMembershipsFromUndo(const QVariantMap& record);
    void _removeSectionFromUndo(const QVariantMap& record);
    void _addSectionFromUndo(const QVariantMap& record);
    // How the section menu is shown (a context menu at the sender, else at the pointer); tests replace it.
    void setSectionMenuPresenter(std::function<void(const ZWMenuModel&, QObject* sender)> presenter)
    {
        m_sectionMenuPresenter = std::move(presenter);
    }

    // --- hover previews (QBTProjectGraphViewControllerHover.cpp)
    // Resting the pointer on a screen block that has a thumbnail, or on a section block whose section
    // holds a multi-page screen, shows an enlarged image of it in the context pop-up above the block.
    // Times are seconds of the reference clock; the delayed checks go through the scheduler. Both are
    // ZWReferenceTimeGetCurrent and ZWMainQueue::after unless a test sets its own.
    using Clock = std::function<double()>;
    using Scheduler = std::function<void(double seconds, std::function<void()> work)>;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setScheduler(Scheduler scheduler) { m_scheduler = std::move(scheduler); }
    // The pointer moved over the map (a point of the map's viewport), entered it or left it.
    void mouseMoved(const QPointF& viewportPoint);
    void mouseEntered(const QPointF& viewportPoint) { mouseMoved(viewportPoint); }
    void mouseExited();
    // Shows the hover block's preview in the pop-up (nothing when the block has no image).
    void _showHover();
    // The pop-up is closing: the hover state goes back to idle and a quiet period of 0.1 s begins.
    void popupWillClose();
    // The previews check box: previews on or off, stored in the user defaults.
    void toggleHoverPreviewsAction();
    bool hoverPreviewsEnabled() const { return m_enableHoverPreviews; }
    EDUICompNodeView* hoverItem() const;
    // The image view of the preview shown, or none.
    QWidget* hoverImageView() const { return m_hoverImageView.data(); }
    // The pop-up's size for an image of `imageSize`, for a section block or a screen block.
    static QSizeF hoverPreviewSize(const QSizeF& imageSize, bool section);
    // Closes the pop-up through the application and forgets the hover block.
    virtual void closeHoverPopUp();

    // --- quick tools (QBTProjectGraphViewControllerHelp.cpp)
    // The shared quick tools bar at the map's bottom right while blocks are selected or a section is
    // focused: "Jump to section..." (with more than one section) and "Back to previous" while focused.
    virtual void _showOrHideQuickTools();
    void _repositionQuickTools();
    void _hideQuickTools();

    // --- custom help bubbles (QBTProjectGraphViewControllerHelp.cpp)
    // The project's help descriptions ({"fragmentName", "text1", "text2"}) become bubbles beside the
    // blocks they name, built once per map; they follow their blocks and hide with the hide-help control.
    struct HelpEntry {
        TBNNodePtr fragment;
        QPointer<QBTProjectGraphHelpView> helpView;
    };
    std::optional<HelpEntry> _createCustomHelpViewWithDesc(const QVariantMap& description, const QBTAppPatch& graph);
    virtual void _placeHelpViews();
    // The hide-help control: its checked state hides every bubble.
    void hideCustomHelpAction(QObject* sender);
    const QList<HelpEntry>& customHelpViews() const { return m_customHelpViews; }
    bool customHelpHidden() const { return m_customHelpHidden; }
    QAbstractButton* hideHelpButton() const { return m_hideHelpButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // A block that has a bubble moved or changed size: the bubbles are placed again.
    void nodeViewFrameDidChange();

private:
    void awakeFromNib();
    double hoverNow() const;
    void unbind();
    QBTAppPatch* graph() const;
    // Repaints the background lines that leave or reach a selected block.
    void updateLinksOfSelection();
    // The project nodes of the selected blocks, in selection order; the protected kinds left out on request.
    QList<TBNNodePtr> selectedNodes(bool skipProtected) const;
    // Hands the displayed graph to the editor again and recomputes the content bounds.
    void refreshMap();
    void removeOrAddNodes(const QVariantMap& record, bool adding);
    void showSectionMenu(bool forJumping, QObject* sender);

    QWidget* m_root = nullptr;
    EDUICompositionView* m_compView = nullptr;
    std::unique_ptr<QBTCompViewController> m_compViewController;
    std::unique_ptr<QBTProjectMapThumbnailQueue> m_thumbnailQueue;
    QSlider* m_zoomSlider = nullptr;
    QAbstractButton* m_collapseCanvasButton = nullptr;
    QAbstractButton* m_collapseCanvasButtonLeft = nullptr;
    QAbstractButton* m_hideHelpButton = nullptr;
    QCheckBox* m_hoverPreviewsCheckbox = nullptr;
    QWidget* m_header = nullptr;
    QColor m_defaultBgColor;
    std::unique_ptr<ZWPopUpWindow> m_contextPopUpWindow;
    bool m_enableHoverPreviews = true;
    bool m_visibleInTabs = false;
    QBTProjectGraphViewDelegate* m_delegate = nullptr;
    QBTDocument* m_document = nullptr;
    QBTProjectMapSection* m_focusSection = nullptr;
    ZWNotificationToken m_graphObservation;
    std::function<void(const ZWMenuModel&, QObject*)> m_sectionMenuPresenter;
    // Hover previews.
    Clock m_clock;
    Scheduler m_scheduler;
    QPointer<EDUICompNodeView> m_hoverItem;
    QPointer<QWidget> m_hoverImageView;
    double m_hoverPendingT = 0;
    double m_hoverClosePendingT = 0;
    double m_hoverCloseT = 0;
    bool m_popUpObserved = false;
    // Custom help.
    QList<HelpEntry> m_customHelpViews;
    bool m_helpViewsBuilt = false;
    bool m_customHelpHidden = false;
    QList<QMetaObject::Connection> m_helpFrameObservations;
};
