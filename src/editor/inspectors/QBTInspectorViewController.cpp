/*
 * Hosts the inspector panel: one list row per section inside a scroll view, under a tab row, a
 * sub-header area and a focus header, all built from a registered interface file. At construction
 * it builds the view, subscribes to selection and asset notifications and to the application
 * state, and makes one inspector per section from the registered factories, with a blank
 * placeholder where none is registered. It then wraps each inspector's view in a hidden row. A
 * project-level selection is classified, handed out to the inspectors, re-wrapped and filtered by
 * the chosen tab; layer, fill and timeline selections drive the layer sections directly. As the
 * inspectors' delegate it answers document queries, forwards layout and picking requests to the
 * window adapter, toggles keyframes with undo records, and drives the effect-graph editor.
 */
#include "QBTInspectorViewController.h"
#include "QBTPickingSessionDelegate.h"

#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTEffectEditorWindow.h"
#include "QBTFragment.h"
#include "QBTInspectorEditCommandHandling.h"
#include "QBTInspectorTopBox.h"
#include "QBTInspectorViewControllerDelegate.h"
#include "QBTInterfaceFile.h"
#include "QBTScreenGuide.h"
#include "VivuAdjustmentLayer.h"
#include "VivuAnimatedNodeValues.h"
#include "VivuBitmapLayer.h"
#include "VivuContentLayer.h"
#include "VivuDocumentServices.h"
#include "VivuInspector.h"
#include "VivuKeyframe.h"
#include "VivuLayer.h"
#include "VivuMovieLayer.h"
#include "VivuNode.h"
#include "VivuNotFound.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuTextLayer.h"
#include "VivuTiledPatch.h"
#include "VivuTimelineControlEvent.h"
#include "VivuTorvixBaseNode.h"
#include "GlyvexTree.h"
#include "ZWFcurve.h"
#include "ZWGCommonUIController.h"
#include "ZWGListController.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWObject.h"
#include "ZWPaneTabHeaderView.h"
#include "ZWSetTextColorForControl.h"
#include "ZWStyledShape.h"
#include "ZWUndoManager.h"
#include "ZWViewWithTag.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <mutex>

namespace {

using S = QBTInspectorSection;

// Used when a view has no width yet. The tab row height is also the focus header's height and the
// top of the sub-header container.
constexpr int kDefaultWidth = 260;
constexpr int kDefaultHeight = 600;
constexpr int kTabRowHeight = 24;
// A boxed section's title band above its inspector.
constexpr int kBoxTitleHeight = 26;

// The object names the builder gives the views and buildView looks up. The registration, the
// builder and the lookups must use the same strings.
const QString kTabHeaderOutlet = QStringLiteral("_paneTabHeader");
const QString kSubheaderContainerOutlet = QStringLiteral("_tabSubheaderContainer");
const QString kClipSubheaderOutlet = QStringLiteral("_clipSelectionSubheader");
const QString kTimelineSubheaderOutlet = QStringLiteral("_timelineSelectionSubheader");
const QString kFocusHeaderOutlet = QStringLiteral("_inClipFocusHeader");
const QString kFocusReturnButton = QStringLiteral("returnFromFocusEditingButton");
const QString kInfoFieldOutlet = QStringLiteral("_infoField");
// A dynamic property holding a child's right margin. WidthFollower::follow writes it and its event
// filter reads it.
const char* kRightMarginProperty = "zwRightMargin";

// A function-local static table of factories keyed by section, shared by every controller.
// createInspectors reads it, so a factory set later only affects controllers built afterwards.
QHash<int, QBTInspectorViewController::InspectorFactory>& factories()
{
    static QHash<int, QBTInspectorViewController::InspectorFactory> table;
    return table;
}

// The effect editor hidden when the application went inactive (one for the process).
QBTEffectEditorWindow* g_torvixWinCtrlVisibleOnDeac = nullptr;

// Keeps the right margin of each child that has one when its parent's width changes (the children
// are width-sizable).
class WidthFollower : public QObject {
public:
    using QObject::QObject;
    // For example, with a parent 260 wide and a child at x 8 that is 244 wide, the margin is 8.
    // When the parent grows to 300, the child becomes 300 − 8 − 8 = 284 wide. The filter is
    // installed once per parent, guarded by the zwFollowsWidth property, and one follower object
    // parented to qApp serves all parents.
    static void follow(QWidget* parent, QWidget* child)
    {
        child->setProperty(kRightMarginProperty, parent->width() - (child->x() + child->width()));
        static WidthFollower* follower = new WidthFollower(qApp);
        if (!parent->property("zwFollowsWidth").toBool()) {
            parent->setProperty("zwFollowsWidth", true);
            parent->installEventFilter(follower);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only resizes are handled, and children without a stored margin are left alone. The new
        // width is never negative, and the event is always passed on.
        if (event->type() == QEvent::Resize) {
            auto* parent = static_cast<QWidget*>(watched);
            for (QObject* object : parent->children()) {
                auto* child = qobject_cast<QWidget*>(object);
                if (!child || !child->property(kRightMarginProperty).isValid())
                    continue;
                const int margin = child->property(kRightMarginProperty).toInt();
                child->resize(std::max(0, parent->width() - child->x() - margin), child->height());
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The host's own view: lays out the tab row (or the focus header in its place), the sub-header
// container and the scroll view.
class HostView : public QWidget {
public:
    // Set by buildView. It runs after the base resize handling, so it sees the new size.
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (onResize)
            onResize();
    }
};

// call_once registers the file once per process, however many controllers are built. The outlet
// lists name what may be looked up, by object name or by tag. The builder makes a HostView root in
// which everything but the tab row starts hidden.
void registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            QBTInspectorViewController::kInterfaceFileName,
            {{kTabHeaderOutlet, kSubheaderContainerOutlet, kClipSubheaderOutlet, kTimelineSubheaderOutlet,
              kFocusHeaderOutlet, kFocusReturnButton, kInfoFieldOutlet},
             {QBTInspectorViewController::kClipCaptionFieldTag}},
            [](QWidget* parent) {
                auto* root = new HostView;
                root->setParent(parent);
                root->resize(kDefaultWidth, kDefaultHeight);
                auto* tabs = new ZWPaneTabHeaderView(root);
                tabs->setObjectName(kTabHeaderOutlet);
                auto* container = new QWidget(root);
                container->setObjectName(kSubheaderContainerOutlet);
                container->hide();
                auto* clipSubheader = new QWidget(root);
                clipSubheader->setObjectName(kClipSubheaderOutlet);
                clipSubheader->hide();
                auto* caption = new QLabel(clipSubheader);
                // The caption is found later by its tag, in setCaption, not by an object name.
                ZWSetViewTag(caption, QBTInspectorViewController::kClipCaptionFieldTag);
                caption->setGeometry(8, 4, kDefaultWidth - 16, 17);
                WidthFollower::follow(clipSubheader, caption);
                auto* timelineSubheader = new QWidget(root);
                timelineSubheader->setObjectName(kTimelineSubheaderOutlet);
                timelineSubheader->hide();
                // The info field starts with "No selection"; updateViewForSelectedLayers and
                // intraElementSelectionDidChange later overwrite it.
                auto* info = new QLabel(QStringLiteral("No selection"), timelineSubheader);
                info->setObjectName(kInfoFieldOutlet);
                info->setGeometry(8, 4, kDefaultWidth - 16, 17);
                WidthFollower::follow(timelineSubheader, info);
                auto* focusHeader = new QWidget(root);
                focusHeader->setObjectName(kFocusHeaderOutlet);
                focusHeader->hide();
                focusHeader->setAutoFillBackground(true);
                auto* title = new QLabel(QStringLiteral("Editing inside element"), focusHeader);
                title->setGeometry(8, 3, 150, 18);
                auto* back = new QPushButton(QStringLiteral("Return"), focusHeader);
                back->setObjectName(kFocusReturnButton);
                // The button is placed near the right edge of the default width. onResize keeps
                // its gap to the edge as the view widens.
                back->setGeometry(kDefaultWidth - 72, 2, 66, 20);
                return root;
            });
    });
}

// A section's inspector takes the list or its last object; nothing clears what it inspects.
void giveObjects(VivuInspector& inspector, S section, const QList<ZWObject*>& objects)
{
    // An empty list becomes inspectObject(nullptr) for single-object sections, and an empty
    // inspectObjects call for list sections. Either way, the inspector's previous object is
    // replaced.
    if (QBTInspectorSelection::takesObjectList(section))
        inspector.inspectObjects(objects);
    else
        inspector.inspectObject(objects.isEmpty() ? nullptr : objects.last());
}

// Items that do not resolve to an object are dropped, so positions in the result may not match the
// input list.
QList<ZWObject*> objectsOf(const QVariant& value)
{
    QList<ZWObject*> objects;
    for (const QVariant& item : value.toList())
        if (ZWObject* object = ZWObjectFromVariant(item).get())
            objects.append(object);
    return objects;
}

// The sections a tab choice decides.
constexpr S kTabSections[] = {S::App,          S::ScreenStyle, S::Fragment,  S::DesignTransfer, S::Preset,
                              S::ScriptedNode, S::Clip,        S::ClipEffect, S::ImageEffect,   S::ShapePainter,
                              S::ClipSize,     S::ClipFlow,    S::ClipLayout, S::ClipInteract,  S::ClipTriggers,
                              S::DataSource,   S::Picker,      S::Box,        S::Switch,        S::DataLinkage};

// Adapts the project window to what the host asks of it.
class WindowControllerDelegate : public QBTInspectorViewControllerDelegate {
public:
    // Holds a reference to the window. The adapter is rebuilt or dropped in setDelegate, so the
    // window must outlive it.
    explicit WindowControllerDelegate(QBTDocumentWindowController& window) : m_window(window) {}
    bool inspectionUIUpdatesAreDisabled() override { return m_window.inspectionUIUpdatesAreDisabled(); }
    // The canvas sends the picked points to the inspector when it answers them.
    void startPickingSessionWithDelegate(VivuInspector* inspector) override
    {
        // An inspector that is not a QBTPickingSessionDelegate is passed on as null.
        m_window.startPickingSessionWithDelegate(dynamic_cast<QBTPickingSessionDelegate*>(inspector));
    }
    void endPickingSession() override { m_window.endPickingSession(); }
    void trackContentsInSequenceDidChange() override { m_window.trackContentsInSequenceDidChange(); }
    void fragmentLevelLayoutPropertiesWereUpdated() override { m_window.fragmentLevelLayoutPropertiesWereUpdated(); }
    void projectLevelVisualPropertiesWereUpdated() override { m_window.projectLevelVisualPropertiesWereUpdated(); }
    // The project window has no effect-graph editor.
    QBTEffectEditorWindow* torvixWindowController() override { return nullptr; }

private:
    QBTDocumentWindowController& m_window;
};

} // namespace

// The name used both to register and to load the host's interface file.
const QString QBTInspectorViewController::kInterfaceFileName = QStringLiteral("InspectorView");

// A null factory removes the entry, so that section gets the blank placeholder in controllers
// created later.
void QBTInspectorViewController::setInspectorFactory(QBTInspectorSection section, InspectorFactory factory)
{
    if (factory)
        factories().insert(static_cast<int>(section), std::move(factory));
    else
        factories().remove(static_cast<int>(section));
}

// Registration must come first, because awakeFromNib's buildView loads the registered file.
QBTInspectorViewController::QBTInspectorViewController()
{
    registerInterfaceFile();
    awakeFromNib();
}

// Observers are removed first, so no notification reaches the controller while it is being torn
// down. Inspector delegates are cleared before any inspector is destroyed, and the list controller
// goes last.
QBTInspectorViewController::~QBTInspectorViewController()
{
    ZWNotificationCenter::defaultCenter().removeObserver(ZWObjectRef(this));
    if (g_torvixWinCtrlVisibleOnDeac && g_torvixWinCtrlVisibleOnDeac == effectEditor())
        g_torvixWinCtrlVisibleOnDeac = nullptr;
    for (Slot& slot : m_slots)
        if (slot.inspector)
            slot.inspector->setDelegate(nullptr);
    // The list's rows hold the inspectors' views; the inspectors go first and delete their views.
    for (Slot& slot : m_slots)
        slot.inspector.reset();
    m_listCtrl.reset();
}

// --- set-up

void QBTInspectorViewController::awakeFromNib()
{
    // Order matters. buildView creates the list controller the wrappers go into, and the
    // inspectors must exist before their views are wrapped. The empty selection at the end sets up
    // the "No selection" state.
    buildView();
    observeApplication();
    createInspectors();
    _recreateBoxedWrappersForViewControllers();
    updateViewForProjectLevelSelection({});
}

void QBTInspectorViewController::buildView()
{
    // The static_cast relies on the registered builder returning a HostView.
    auto* root = static_cast<HostView*>(QBTInterfaceFile::load(kInterfaceFileName));
    setView(root);
    m_hostView = root;
    m_paneTabHeader = qobject_cast<ZWPaneTabHeaderView*>(QBTInterfaceFile::outlet(root, kTabHeaderOutlet));
    m_tabSubheaderContainer = QBTInterfaceFile::outlet(root, kSubheaderContainerOutlet);
    m_clipSelectionSubheader = QBTInterfaceFile::outlet(root, kClipSubheaderOutlet);
    m_timelineSelectionSubheader = QBTInterfaceFile::outlet(root, kTimelineSubheaderOutlet);
    m_inClipFocusHeader = QBTInterfaceFile::outlet(root, kFocusHeaderOutlet);
    m_infoField = qobject_cast<QLabel*>(QBTInterfaceFile::outlet(root, kInfoFieldOutlet));
    // Tab clicks come back through paneTabHeaderHasNewSelection.
    m_paneTabHeader->setDelegate(this);
    if (auto* button = qobject_cast<QPushButton*>(focusReturnButton()))
        connect(button, &QPushButton::clicked, this, [this] { returnFromFocusEditingAction(); });

    // This platform has no visual-effect views: the plain background.
    const QColor background = QColor::fromRgbF(0.73f, 0.73f, 0.73f);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    root->setPalette(palette);
    root->setAutoFillBackground(true);
    ZWSetTextColorForControl(QColor::fromRgbF(0, 0, 0, 0.6f), m_infoField);

    // All rows live in this list controller; its scroll view is placed inside the root and laid
    // out by onResize.
    m_listCtrl = ZWGListController::listController();
    m_listCtrl->setDrawsHorizontalLines(false);
    m_scrollView = m_listCtrl->packIntoScrollView(root);
    m_scrollView->setPalette(palette);
    m_scrollView->viewport()->setPalette(palette);
    m_scrollView->viewport()->setAutoFillBackground(true);
    m_scrollView->widget()->setPalette(palette);

    // The tab row and the focus header share the top band. The sub-header container sits below
    // them, and the scroll view fills the rest. For example, at the default 260 × 600 with the
    // container hidden, the scroll view is (0, 24, 260, 576).
    root->onResize = [this] {
        QWidget* host = m_hostView;
        const int width = host->width();
        m_paneTabHeader->setGeometry(0, 0, width, kTabRowHeight);
        m_inClipFocusHeader->setGeometry(0, 0, width, kTabRowHeight);
        if (QWidget* button = focusReturnButton())
            button->move(width - button->width() - 6, button->y());
        m_tabSubheaderContainer->setGeometry(0, kTabRowHeight, width, static_cast<int>(kSubheaderHeight));
        // Only the container's first direct child is sized; _selectPaneTab keeps at most one child
        // there.
        if (QWidget* shown = m_tabSubheaderContainer->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            shown->setGeometry(m_tabSubheaderContainer->rect());
        const int top = kTabRowHeight + (m_tabSubheaderContainer->isHidden() ? 0 : static_cast<int>(kSubheaderHeight));
        m_scrollView->setGeometry(0, top, width, std::max(0, host->height() - top));
    };
    // Run once now, so the geometry is right before any resize event arrives.
    root->onResize();
}

// The four document notifications are observed from any sender. Only the project-level and
// intra-element handlers filter by the active document. Any application state other than active
// counts as a deactivation.
void QBTInspectorViewController::observeApplication()
{
    auto& center = ZWNotificationCenter::defaultCenter();
    const ZWObjectRef self(this);
    center.addObserver(self, kQBTDocumentProjectLevelSelectionDidChangeNotification, {},
                       [this](const ZWNotification& n) { projectLevelSelectionDidChange(n); });
    center.addObserver(self, kQBTDocumentIntraElementSelectionDidChangeNotification, {},
                       [this](const ZWNotification& n) { intraElementSelectionDidChange(n); });
    center.addObserver(self, kQBTDocumentSubObjectSelectionDidChangeNotification, {},
                       [this](const ZWNotification& n) { subObjectSelectionDidChange(n); });
    center.addObserver(self, kQBTDocumentAssetsWereModifiedNotification, {},
                       [this](const ZWNotification&) { assetsWereModified(); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            appDidActivate();
        else
            appDidDeactivate();
    });
}

// Runs in table order, so slot i belongs to section i. A factory that returns null also falls back
// to the placeholder. Each inspector is named after its slot and reports to this controller.
void QBTInspectorViewController::createInspectors()
{
    for (const QBTInspectorSectionRow& row : QBTInspectorSectionTable()) {
        const InspectorFactory factory = factories().value(static_cast<int>(row.section));
        std::unique_ptr<VivuInspector> inspector = factory ? factory() : nullptr;
        if (!inspector) {
            // A placeholder until the section's inspector lands: an empty view that takes no room.
            auto* empty = new QWidget;
            empty->resize(kDefaultWidth, 0);
            inspector = std::make_unique<VivuInspector>(empty);
        }
        inspector->setObjectName(QString::fromUtf8(row.slot));
        inspector->setDelegate(this);
        m_slots[static_cast<size_t>(row.section)].inspector = std::move(inspector);
    }
}

// A section: a titled box (0, 2, width, h + 30) or a plain view (0, 2, width − 2, h + 6) around the
// inspector's view (which keeps its origin and height and takes the wrapper's width), in an outer view
// (0, 0, width, wrapper height + 4) that becomes the row.
std::unique_ptr<ZWGCommonUIController> QBTInspectorViewController::_createBoxedWrapperViewControllerForView(
    QWidget* view, int width, const QString& title, bool bordered)
{
    const int h = view ? view->height() : 0;
    auto* outer = new QWidget;
    QWidget* wrapper = nullptr;
    int contentTop = 0;
    if (bordered) {
        auto* box = new QBTInspectorTopBox(title, outer);
        box->setGeometry(0, 2, width, h + 30);
        wrapper = box;
        contentTop = kBoxTitleHeight;
    } else {
        wrapper = new QWidget(outer);
        wrapper->setGeometry(0, 2, std::max(0, width - 2), h + 6);
    }
    outer->resize(width, wrapper->height() + 4);
    if (view) {
        const QPoint origin = view->pos();
        view->setParent(wrapper);
        view->setGeometry(origin.x(), contentTop + origin.y(), std::max(0, wrapper->width() - origin.x()), h);
        view->show();
        WidthFollower::follow(wrapper, view);
    }
    WidthFollower::follow(outer, wrapper);
    auto item = std::make_unique<ZWGCommonUIController>(ZWGCommonUIController::kZWGCommonUI_GenericNSView);
    item->setView(outer);
    return item;
}

// The width comes from the list's document view, or the default before that view is laid out.
// Every row starts hidden, and each slot remembers its item so it can be shown, hidden or
// re-wrapped later.
void QBTInspectorViewController::_recreateBoxedWrappersForViewControllers()
{
    // Take the inspectors' views out of the rows before the rows go.
    for (Slot& slot : m_slots)
        if (slot.inspector && slot.inspector->view())
            slot.inspector->view()->setParent(nullptr);
    m_listCtrl->removeAllItems();
    const int width = m_listCtrl->documentView()->width() > 0 ? m_listCtrl->documentView()->width() : kDefaultWidth;
    for (const QBTInspectorSectionRow& row : QBTInspectorSectionTable()) {
        Slot& slot = m_slots[static_cast<size_t>(row.section)];
        QWidget* view = slot.inspector ? slot.inspector->view() : nullptr;
        auto item = _createBoxedWrapperViewControllerForView(view, width, QString::fromUtf8(row.title), row.boxed);
        item->setHidden(true);
        slot.container = m_listCtrl->appendItem(std::move(item));
    }
    _setNeedsRepack();
}

// The new row keeps the old row's hidden state. It goes back to the same index, or to index 0 when
// toTop is set. A section whose item is not in the list is left untouched. The title comes from
// the section table.
void QBTInspectorViewController::rewrapSection(QBTInspectorSection section, bool bordered, bool toTop)
{
    Slot& slot = m_slots[static_cast<size_t>(section)];
    const qsizetype index = m_listCtrl->indexOfItem(slot.container);
    if (index < 0)
        return;
    const bool hidden = slot.container->isHidden();
    QWidget* view = slot.inspector ? slot.inspector->view() : nullptr;
    if (view)
        view->setParent(nullptr);
    m_listCtrl->removeItemAtIndex(index);
    const int width = m_listCtrl->documentView()->width() > 0 ? m_listCtrl->documentView()->width() : kDefaultWidth;
    auto item = _createBoxedWrapperViewControllerForView(view, width, QBTInspectorSectionTitle(section), bordered);
    item->setHidden(hidden);
    slot.container = m_listCtrl->insertItem(std::move(item), toTop ? 0 : index);
}

// Coalesces repacks: however many calls come in one turn, there is one repack on the next
// main-queue turn. The QPointer drops the job if the controller is gone. A direct repack elsewhere
// does not clear the flag, so the queued repack still runs.
void QBTInspectorViewController::_setNeedsRepack()
{
    if (m_needsRepack)
        return;
    m_needsRepack = true;
    QPointer<QBTInspectorViewController> self(this);
    ZWMainQueue::async([self] {
        if (!self || !self->m_needsRepack)
            return;
        self->m_needsRepack = false;
        self->m_listCtrl->repack();
    });
}

// Null without a delegate. The project-window adapter always answers null.
QBTEffectEditorWindow* QBTInspectorViewController::effectEditor() const
{
    return m_delegate ? m_delegate->torvixWindowController() : nullptr;
}

// A visible editor is hidden and remembered in the process-wide slot; appDidActivate shows it
// again and empties the slot. Only one editor is remembered at a time.
void QBTInspectorViewController::appDidDeactivate()
{
    QBTEffectEditorWindow* editor = effectEditor();
    if (editor && editor->isWindowVisible()) {
        editor->orderOut();
        g_torvixWinCtrlVisibleOnDeac = editor;
    }
}

void QBTInspectorViewController::appDidActivate()
{
    if (QBTEffectEditorWindow* editor = g_torvixWinCtrlVisibleOnDeac) {
        g_torvixWinCtrlVisibleOnDeac = nullptr;
        editor->makeKeyAndOrderFront();
    }
}

// --- the pane contract

void QBTInspectorViewController::setDocument(QBTDocument* document)
{
    m_focusToken = {};
    m_timeToken = {};
    m_patchToken = {};
    m_observedPatch = {};
    m_activeDoc = document;
    if (!document) {
        m_supportedFonts.clear();
        return;
    }
    m_focusToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(document),
        [this](const ZWNotification&) { documentFocusElementDidChange(); });
    m_timeToken = ZWNotificationCenter::defaultCenter().observe(kQBTDocumentTimeDidChangeNotification, ZWObjectRef(document),
                                                                [this](const ZWNotification&) { documentTimeDidChange(); });
    observePatchInEditing();
    m_supportedFonts = document->fontFamiliesSupportedByExportTarget();
}

// The patch-modified notification of the patch in editing at this moment: the host follows the screen
// in editing and the element in focus as they change.
void QBTInspectorViewController::observePatchInEditing()
{
    // Re-subscribes only when the token is inactive or the patch in editing has a different
    // identity, so repeated calls for the same patch keep one observation.
    VivuPatch* patch = patchInEditing();
    const ZWObjectRef ref(patch);
    if (m_patchToken.isActive() && ref.identity() == m_observedPatch.identity())
        return;
    m_observedPatch = ref;
    m_patchToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, ref, [this](const ZWNotification& n) { documentPatchWasModified(n); });
}

// m_delegate points into the adapter. Passing null clears both: the forwarding calls then do
// nothing, and updatesAreDisabledForInspector answers true.
void QBTInspectorViewController::setDelegate(QBTDocumentWindowController* delegate)
{
    m_windowAdapter = delegate ? std::make_unique<WindowControllerDelegate>(*delegate) : nullptr;
    m_delegate = m_windowAdapter.get();
}

// Only the Shape inspector takes part in edit commands.
QList<VivuInspector*> QBTInspectorViewController::responderInspectors() const
{
    return {inspector(S::Shape)};
}

// Selectors outside the edit set return false at once, so the host can route them elsewhere. The
// first inspector that handles the command ends the search.
bool QBTInspectorViewController::handleAction(const QString& selector, QObject* sender, QWidget* window)
{
    static const QStringList editCommands = {QStringLiteral("copy:"), QStringLiteral("cut:"), QStringLiteral("paste:"),
                                             QStringLiteral("delete:"), QStringLiteral("duplicateSelected:")};
    if (!editCommands.contains(selector))
        return false;
    for (VivuInspector* responder : responderInspectors()) {
        auto* handler = dynamic_cast<QBTInspectorEditCommandHandling*>(responder);
        if (handler && handler->handleAction(selector, sender, window))
            return true;
    }
    return false;
}

// --- what the panel holds

VivuInspector* QBTInspectorViewController::inspector(QBTInspectorSection section) const
{
    return m_slots[static_cast<size_t>(section)].inspector.get();
}

ZWGCommonUIController* QBTInspectorViewController::sectionItem(QBTInspectorSection section) const
{
    return m_slots[static_cast<size_t>(section)].container;
}

// Looks only at the row's hidden state, not at the inspector's own visibility.
bool QBTInspectorViewController::isSectionShown(QBTInspectorSection section) const
{
    const ZWGCommonUIController* item = sectionItem(section);
    return item && !item->isHidden();
}

QList<QBTInspectorSection> QBTInspectorViewController::shownSections() const
{
    QList<S> shown;
    for (const QBTInspectorSectionRow& row : QBTInspectorSectionTable())
        if (isSectionShown(row.section))
            shown.append(row.section);
    return shown;
}

QWidget* QBTInspectorViewController::focusReturnButton() const
{
    return m_inClipFocusHeader ? QBTInterfaceFile::outlet(m_inClipFocusHeader, kFocusReturnButton) : nullptr;
}

// Keeps the row and the inspector's visibility in step; a missing row or inspector is skipped.
void QBTInspectorViewController::setSectionShown(QBTInspectorSection section, bool shown)
{
    Slot& slot = m_slots[static_cast<size_t>(section)];
    if (slot.container)
        slot.container->setHidden(!shown);
    if (slot.inspector)
        slot.inspector->setVisible(shown);
}

// --- selection

void QBTInspectorViewController::projectLevelSelectionDidChange(const ZWNotification& notification)
{
    // Notifications for other documents are ignored. The patch is observed again because the
    // screen in editing may have changed.
    if (!m_activeDoc || notification.object().identity() != ZWObjectRef(m_activeDoc).identity())
        return;
    observePatchInEditing();
    const QVariantMap& info = notification.userInfo();
    const QList<ZWObject*> nodes = objectsOf(info.value(QStringLiteral("selectedProjectNodes")));
    // For a single node, the first non-empty list wins, tried in this order: clips, guides,
    // containers. For example, with no clips and guides [g], describe gets [g] and the result is a
    // guide selection.
    if (nodes.size() == 1) {
        QList<ZWObject*> subObjects = objectsOf(info.value(QStringLiteral("selectedClips")));
        if (subObjects.isEmpty())
            subObjects = objectsOf(info.value(QStringLiteral("selectedScreenGuides")));
        if (subObjects.isEmpty())
            subObjects = objectsOf(info.value(QStringLiteral("selectedClipContainersOrGroups")));
        updateViewForProjectLevelSelection(QBTInspectorSelectionSubject::describe(nodes.first(), subObjects));
    } else {
        updateViewForProjectLevelSelection(QBTInspectorSelectionSubject::describeNodes(nodes));
    }
}

// Every section before Layer in enum order gets its list, including empty lists, which replaces
// what it inspected before. This relies on the enum keeping all layer-level sections from Layer
// onward.
void QBTInspectorViewController::handOut(const QBTInspectorSelection& selection)
{
    for (const QBTInspectorSectionRow& row : QBTInspectorSectionTable()) {
        VivuInspector* target = inspector(row.section);
        if (!target)
            continue;
        const QList<ZWObject*>& objects = selection.objects[static_cast<size_t>(row.section)];
        // The layer inspectors belong to the selection inside a focused element.
        if (row.section >= S::Layer)
            continue;
        giveObjects(*target, row.section, objects);
    }
}

// The tab index is read before anything changes, so it can be carried over. The layer sections are
// cleared first. m_handingOutSelection keeps inspectorDidChangeViewSize from queuing re-wraps
// during the hand-out.
void QBTInspectorViewController::updateViewForProjectLevelSelection(const QBTInspectorSelectionSubject& subject)
{
    const qint64 remembered = m_paneTabHeader->selectedTabIndex();
    updateViewForSelectedLayers({}, {}, {});

    m_selection = QBTInspectorSelection::classify(subject);
    m_handingOutSelection = true;
    handOut(m_selection);
    m_handingOutSelection = false;

    for (S section : m_selection.rewrapPlainInPlace)
        rewrapSection(section, false, false);
    // Each of these moves to index 0, so the last one applied ends on top. For example, a screen
    // with a container selected lists Fragment then Track, so Track ends first and Fragment
    // second.
    for (S section : m_selection.rewrapPlainAtTop)
        rewrapSection(section, false, true);
    for (S section : m_selection.rewrapBoxedInPlace) {
        rewrapSection(section, true, false);
        // These two inspectors are given their object again after their rows are rebuilt, but only
        // when the row is shown.
        if ((section == S::ImageEffect || section == S::ShapePainter) && isSectionShown(section))
            inspector(section)->inspectObject(m_selection.objectFor(section));
    }

    // The fixed sections are set here only. They are not among kTabSections, so _selectPaneTab
    // leaves them alone.
    for (S section : {S::ScreenGuide, S::Track, S::MapSection})
        setSectionShown(section, m_selection.fixedSections.contains(section));
    _setNeedsRepack();

    // With no tabs, a single "No selection" tab is shown. VivuNotFound becomes index -1 in
    // visibleSections, which yields no tab sections, so every tab section hides.
    if (m_selection.tabTitles.isEmpty()) {
        m_paneTabHeader->setTabTitles({QStringLiteral("No selection")});
        m_paneTabHeader->setSelectedTabIndex(0);
        setCaption({});
        _selectPaneTab(VivuNotFound);
        return;
    }
    QVariantList associated;
    for (ZWObject* object : m_selection.associatedObjects)
        associated.append(QVariant::fromValue(ZWObjectRef(object)));
    m_paneTabHeader->setTabTitles(m_selection.tabTitles);
    m_paneTabHeader->setAssociatedObjects(associated);
    setCaption(m_selection.elementCaption);
    // An unknown earlier index counts as 0; any other is clamped to the new tab count.
    const qint64 index = m_selection.tabIndexKeeping(remembered == VivuNotFound ? 0 : remembered);
    m_paneTabHeader->setSelectedTabIndex(index);
    _selectPaneTab(index);
}

// An empty caption leaves the previous text in place, both in the sub-header and in the box title.
void QBTInspectorViewController::setCaption(const QString& caption)
{
    if (caption.isEmpty())
        return;
    if (auto* field = qobject_cast<QLabel*>(ZWViewWithTag(m_clipSelectionSubheader, kClipCaptionFieldTag)))
        field->setText(caption);
    // The first titled box met going down the element section's first subviews.
    QWidget* view = sectionItem(S::Clip) ? sectionItem(S::Clip)->view() : nullptr;
    while (view) {
        if (auto* box = qobject_cast<QBTInspectorTopBox*>(view)) {
            box->setTitle(caption);
            break;
        }
        // Takes the first direct child. The walk ends at a view without children if no titled box
        // is found.
        view = view->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    }
}

// The focus header takes the tab row's place and geometry and is raised above it. Calls that would
// not change the state do nothing.
void QBTInspectorViewController::showFocusHeader(bool show)
{
    const bool shown = !m_inClipFocusHeader->isHidden();
    if (show && !shown) {
        m_paneTabHeader->hide();
        m_inClipFocusHeader->setGeometry(m_paneTabHeader->geometry());
        m_inClipFocusHeader->show();
        m_inClipFocusHeader->raise();
    } else if (!show && shown) {
        m_paneTabHeader->show();
        m_inClipFocusHeader->hide();
    }
}

// The sub-header is moved into the container and fills it; null hides the container. onResize runs
// again so the scroll view moves up or down to match.
void QBTInspectorViewController::setSubheader(QWidget* subheader)
{
    if (subheader) {
        subheader->setParent(m_tabSubheaderContainer);
        subheader->setGeometry(m_tabSubheaderContainer->rect());
        subheader->show();
        if (m_tabSubheaderContainer->isHidden())
            m_tabSubheaderContainer->show();
    } else if (!m_tabSubheaderContainer->isHidden()) {
        m_tabSubheaderContainer->hide();
    }
    if (auto* host = static_cast<HostView*>(m_hostView.data()); host && host->onResize)
        host->onResize();
}

// The previous sub-header is hidden and handed back to the host view, so the container holds at
// most one child.
void QBTInspectorViewController::_selectPaneTab(qint64 index)
{
    if (QWidget* old = m_tabSubheaderContainer->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(m_hostView);
    }
    const bool focus = m_activeDoc && m_activeDoc->clipInFocus();
    showFocusHeader(focus);
    // The timeline sub-header shows only on tab 1 while an element is in focus.
    QWidget* subheader = index == 1 && focus ? m_timelineSelectionSubheader : nullptr;

    const QList<S> visible = m_selection.visibleSections(index == VivuNotFound ? -1 : index, focus);
    for (S section : kTabSections)
        setSectionShown(section, visible.contains(section));
    // The layout panes are refreshed whenever the layout section becomes visible.
    if (visible.contains(S::ClipLayout))
        refreshLayoutPanes();
    _setNeedsRepack();
    setSubheader(subheader);
}

void QBTInspectorViewController::refreshLayoutPanes()
{
    for (S section : {S::ClipSize, S::ClipFlow, S::ClipLayout})
        if (VivuInspector* pane = inspector(section))
            pane->updateDisplay();
}

void QBTInspectorViewController::paneTabHeaderHasNewSelection(ZWPaneTabHeaderView* header)
{
    _selectPaneTab(header->selectedTabIndex());
}

void QBTInspectorViewController::documentFocusElementDidChange()
{
    observePatchInEditing();
    _selectPaneTab(m_paneTabHeader->selectedTabIndex());
}

// The focused element becomes the clip selection. Focus is cleared and the focus-change
// notification posted before the new selection is posted. Without a focused element, the screen is
// posted with no clips.
void QBTInspectorViewController::returnFromFocusEditingAction()
{
    if (!m_activeDoc)
        return;
    auto& center = ZWNotificationCenter::defaultCenter();
    QBTClipBaseElement* focused = m_activeDoc->clipInFocus();
    QVariantList clips;
    if (focused) {
        clips.append(VivuInspector::strongVariant(focused));
        m_activeDoc->setClipInFocus(nullptr);
        center.post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(m_activeDoc));
    }
    postSelectionOnScreenInEditing(clips);
}

// Posted to every observer, this controller included, so projectLevelSelectionDidChange rebuilds
// the panel. Needs m_activeDoc; both callers check it first.
void QBTInspectorViewController::postSelectionOnScreenInEditing(const QVariantList& clips)
{
    QVariantList screens;
    if (QBTFragment* screen = m_activeDoc->fragmentInEditing())
        screens.append(VivuInspector::strongVariant(screen));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification,
                                               ZWObjectRef(m_activeDoc),
                                               {{QStringLiteral("selectedProjectNodes"), screens},
                                                {QStringLiteral("selectedClips"), clips},
                                                {QStringLiteral("sender"), QVariant::fromValue(ZWObjectRef(this))}});
}

void QBTInspectorViewController::intraElementSelectionDidChange(const ZWNotification& notification)
{
    // The pane that changed the selection names its document and what is selected.
    QObject* pane = notification.objectAs<QObject>();
    if (!pane || !m_activeDoc
        || ZWObjectFromVariant(pane->property("document")).get() != static_cast<ZWObject*>(m_activeDoc))
        return;
    // The info text is set after updateViewForSelectedLayers, which would otherwise leave "No
    // selection" there.
    if (pane->property("selectionIsDocument").toBool()) {
        updateViewForSelectedLayers({}, {}, {});
        m_infoField->setText(QStringLiteral("Document is selected"));
        // The document has no fill: the pattern and gradient panes inspect nothing.
        updateViewForFillStyleObject(nullptr, nullptr);
        return;
    }
    QList<qint64> frames;
    for (const QVariant& frame : pane->property("selectedGlobalFrameIndexes").toList())
        frames.append(frame.toLongLong());
    updateViewForSelectedLayers(objectsOf(pane->property("selectedLayers")), frames,
                                objectsOf(pane->property("selectedTimelineControlEvents")));
    updateViewForFillStyleObject(nullptr, nullptr);
}

// The info text is chosen in this order: a timeline event first, then no layers, then several
// layers, then one layer. Frames are shown counting from 1, so a layer frame 0 reads "at frame 1".
// A frame that does not map into the layer shows no frame part.
void QBTInspectorViewController::updateViewForSelectedLayers(const QList<ZWObject*>& layers,
                                                             const QList<qint64>& frames,
                                                             const QList<ZWObject*>& events)
{
    ZWObject* event = events.value(0);
    QString info;
    if (auto* timelineEvent = dynamic_cast<VivuTimelineControlEvent*>(event)) {
        info = QStringLiteral("Timeline event at frame %1").arg(timelineEvent->frameIndex() + 1);
    } else if (layers.isEmpty()) {
        info = QStringLiteral("No selection");
    } else if (layers.size() >= 2) {
        info = QStringLiteral("Multiple layers selected");
    } else {
        auto* layer = dynamic_cast<VivuLayer*>(layers.first());
        const QString caption = layer ? QStringLiteral("Layer '%1'").arg(layer->name()) : QStringLiteral("1 layer");
        QString framePart;
        VivuPatch* patch = patchInEditing();
        if (!frames.isEmpty() && layer && patch) {
            const qint64 frame = patch->convertFrameToLayer(frames.first(), layer, nullptr);
            if (frame != VivuNotFound)
                framePart = QStringLiteral(" at frame %1").arg(frame + 1);
        }
        info = caption + framePart;
    }
    m_infoField->setText(info);

    // The layer sections get an object only when exactly one layer is selected. Layer also needs a
    // content layer that has a transform node.
    ZWObject* single = layers.size() == 1 ? layers.first() : nullptr;
    auto given = [single](bool applies) { return applies ? single : nullptr; };
    auto* content = dynamic_cast<VivuContentLayer*>(single);
    const QList<std::pair<S, ZWObject*>> layerInspectors = {
        {S::Layer, given(content && content->transformNode())},
        {S::Shape, given(dynamic_cast<VivuShapeLayer*>(single))},
        {S::Text, given(dynamic_cast<VivuTextLayer*>(single))},
        {S::Image, given(dynamic_cast<VivuBitmapLayer*>(single))},
        {S::Movie, given(dynamic_cast<VivuMovieLayer*>(single))},
        {S::Adjustment, given(dynamic_cast<VivuAdjustmentLayer*>(single))},
        {S::TimelineEvent, event},
    };
    // These sections are always emptied and hidden by a layer selection.
    for (S section : {S::Script, S::Effect, S::VideoElement, S::AudioElement, S::Pattern, S::Gradient}) {
        if (VivuInspector* other = inspector(section))
            other->inspectObject(nullptr);
        setSectionShown(section, false);
    }
    // The element-level sections are hidden, but their inspectors keep whatever they inspected.
    for (S section : {S::Clip, S::Element, S::ClipEffect, S::ImageEffect, S::ShapePainter, S::ClipSize, S::ClipFlow,
                      S::ClipLayout, S::ScreenGuide, S::ElementEffect, S::ClipInteract, S::ClipTriggers})
        setSectionShown(section, false);
    // Each layer section inspects its object, or null, and is shown only when it has one.
    // TimelineEvent takes the first event whatever layers are selected.
    for (const auto& [section, object] : layerInspectors) {
        if (VivuInspector* target = inspector(section))
            target->inspectObject(object);
        setSectionShown(section, object != nullptr);
    }
    _setNeedsRepack();
}

// The Shape inspector is refreshed unless it sent the change itself. The first selected object
// then decides the fill sections.
void QBTInspectorViewController::subObjectSelectionDidChange(const ZWNotification& notification)
{
    // The object carries the selection: "selectedObjects" and the "node" that holds them.
    QObject* selection = notification.objectAs<QObject>();
    VivuInspector* shapes = inspector(S::Shape);
    const ZWObjectRef sender = notification.userInfo().value(QStringLiteral("sender")).value<ZWObjectRef>();
    if (shapes && sender.identity() != ZWObjectRef(shapes).identity())
        shapes->updateDisplay();
    const QList<ZWObject*> selected = selection ? objectsOf(selection->property("selectedObjects")) : QList<ZWObject*>();
    ZWObject* node = selection ? ZWObjectFromVariant(selection->property("node")).get() : nullptr;
    updateViewForFillStyleObject(selected.value(0), node);
}

// A non-null object that is not a styled shape shows Pattern. A styled shape shows Gradient or
// Pattern only for those fill styles, and is hidden otherwise. A null object hides both while
// Pattern inspects null. The list is repacked at once, not on the next turn.
void QBTInspectorViewController::updateViewForFillStyleObject(ZWObject* object, ZWObject* node)
{
    bool gradient = false;
    bool shown = object != nullptr;
    if (auto* styled = dynamic_cast<ZWStyledShape*>(object)) {
        gradient = styled->fillStyle() == ZWStyledShape::FillGradient;
        shown = gradient || styled->fillStyle() == ZWStyledShape::FillPattern;
    }
    const S chosen = gradient ? S::Gradient : S::Pattern;
    const S other = gradient ? S::Pattern : S::Gradient;
    if (VivuInspector* pane = inspector(chosen)) {
        pane->inspectObject(object);
        pane->setProperty("nodeContainingInspectedObject", QVariant::fromValue(ZWObjectRef(node)));
    }
    setSectionShown(other, false);
    setSectionShown(chosen, shown);
    m_listCtrl->repack();
}

// Refreshes only when the layout inspector is visible, inspects something, and that object is
// among the clips whose layout changed.
void QBTInspectorViewController::documentPatchWasModified(const ZWNotification& notification)
{
    VivuInspector* edges = inspector(S::ClipLayout);
    if (!edges || !edges->isVisible() || !edges->inspectedObject())
        return;
    for (ZWObject* clip : objectsOf(notification.userInfo().value(QStringLiteral("layoutModifiedForClips")))) {
        if (clip == edges->inspectedObject()) {
            refreshLayoutPanes();
            return;
        }
    }
}

void QBTInspectorViewController::assetsWereModified()
{
    if (isSectionShown(S::Image))
        inspector(S::Image)->updateDisplay();
}

void QBTInspectorViewController::documentTimeDidChange()
{
    for (S section : {S::Layer, S::Element, S::Effect, S::Adjustment})
        if (VivuInspector* pane = inspector(section))
            pane->updateKeyframeDisplayForCurrentTime();
}

// --- services to the inspectors

QBTDocument* QBTInspectorViewController::documentForInspector(VivuInspector*)
{
    return m_activeDoc;
}

// The document's tiled patch, or null without a document.
VivuPatch* QBTInspectorViewController::patchInEditing() const
{
    return m_activeDoc ? m_activeDoc->tiledPatch() : nullptr;
}

VivuPatch* QBTInspectorViewController::patchInEditingForInspector(VivuInspector*)
{
    return patchInEditing();
}

QList<std::shared_ptr<QBTScreenGuide>> QBTInspectorViewController::screenGuidesInEffectForInspector(VivuInspector*)
{
    QBTFragment* screen = m_activeDoc ? m_activeDoc->fragmentInEditing() : nullptr;
    return screen ? screen->screenGuidesIncludingMaster() : QList<std::shared_ptr<QBTScreenGuide>>();
}

QStringList QBTInspectorViewController::supportedFontsForInspector(VivuInspector*)
{
    return m_supportedFonts;
}

// With no delegate, updates count as disabled.
bool QBTInspectorViewController::updatesAreDisabledForInspector(VivuInspector*)
{
    return !m_delegate || m_delegate->inspectionUIUpdatesAreDisabled();
}

void QBTInspectorViewController::startPickingSessionForInspector(VivuInspector* inspector)
{
    if (m_delegate)
        m_delegate->startPickingSessionWithDelegate(inspector);
}

void QBTInspectorViewController::endPickingSessionForInspector(VivuInspector*)
{
    if (m_delegate)
        m_delegate->endPickingSession();
}

void QBTInspectorViewController::inspectorDidChangeClipPositionsInSequence(VivuInspector*)
{
    if (m_delegate)
        m_delegate->trackContentsInSequenceDidChange();
}

void QBTInspectorViewController::inspectorDidChangeFragmentLevelLayoutProperties(VivuInspector*)
{
    if (m_delegate)
        m_delegate->fragmentLevelLayoutPropertiesWereUpdated();
}

void QBTInspectorViewController::inspectorDidUpdateProjectLevelVisualProperties(VivuInspector*)
{
    if (m_delegate)
        m_delegate->projectLevelVisualPropertiesWereUpdated();
}

// Focus is cleared while the screen is laid out, then restored. The focused element and the
// inspected element are marked first, and the screen is laid out for its format in editing. The
// focused element's patch is announced as modified afterwards.
void QBTInspectorViewController::inspectorNeedsLayout(VivuInspector* inspector)
{
    if (!m_activeDoc)
        return;
    QBTClipBaseElement* focused = m_activeDoc->clipInFocus();
    if (focused)
        m_activeDoc->setClipInFocus(nullptr);
    if (auto* element = dynamic_cast<QBTClipBaseElement*>(inspector ? inspector->inspectedObject() : nullptr))
        element->setNeedsLayout(true);
    if (focused)
        focused->setNeedsLayout(true);
    if (QBTFragment* screen = m_activeDoc->fragmentInEditing())
        screen->performClipLayoutForFormat(screen->screenFormatInEditing());
    if (focused) {
        m_activeDoc->setClipInFocus(focused);
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification,
                                                   ZWObjectRef(focused->patchForFocusEditing().get()));
    }
}

// An element inspector repost the selection, which rebuilds the whole panel. Any other inspector's
// row is re-wrapped in place on the next turn. It is boxed as in the table, unless the current
// selection lists it as plain. The QPointers drop the job if the controller or inspector is gone.
void QBTInspectorViewController::inspectorDidChangeViewSize(VivuInspector* inspector)
{
    auto* element = dynamic_cast<QBTClipBaseElement*>(inspector ? inspector->inspectedObject() : nullptr);
    if (element) {
        if (m_activeDoc)
            postSelectionOnScreenInEditing({VivuInspector::strongVariant(element)});
        return;
    }
    // Another inspector whose height follows what it shows (a screen's sections after an edit): its row
    // is made again at the new height, where it stands, on the next turn (the edit may still run inside
    // the inspector's view). A change while a selection is handed out is left to that selection's re-wrap.
    if (!inspector || m_handingOutSelection)
        return;
    QPointer<QBTInspectorViewController> self(this);
    QPointer<VivuInspector> asking(inspector);
    ZWMainQueue::async([self, asking] {
        if (!self || !asking)
            return;
        for (const QBTInspectorSectionRow& row : QBTInspectorSectionTable()) {
            if (self->inspector(row.section) != asking)
                continue;
            const QBTInspectorSelection& selection = self->m_selection;
            const bool plain = selection.rewrapPlainAtTop.contains(row.section)
                               || selection.rewrapPlainInPlace.contains(row.section);
            self->rewrapSection(row.section, row.boxed && !plain, false);
            self->_setNeedsRepack();
            return;
        }
    });
}

VivuLayer* QBTInspectorViewController::inspectedLayer(VivuInspector* inspector) const
{
    return dynamic_cast<VivuLayer*>(inspector ? inspector->inspectedObject() : nullptr);
}

// The document's current frame is converted into the layer's frame; without a patch it is used as
// is, and without a document it is 0.
qint64 QBTInspectorViewController::currentFrameInLayer(VivuLayer& layer) const
{
    const qint64 frame = m_activeDoc ? m_activeDoc->currentFrame() : 0;
    VivuPatch* patch = patchInEditing();
    return patch ? patch->convertFrameToLayer(frame, &layer, nullptr) : frame;
}

// If the edit did not modify time, the note is marked as a spatial change only, and it counts as
// keyed only when a key sits at the current frame. The modified properties are passed on as
// fcurves only when keyed.
void QBTInspectorViewController::inspectorDidUpdateAutoKeyframeableProperties(VivuInspector* inspector,
                                                                              const QVariantMap& info)
{
    VivuLayer* layer = inspectedLayer(inspector);
    if (!layer)
        return;
    const qint64 frame = currentFrameInLayer(*layer);
    const QVariant modifiedNode = info.value(QStringLiteral("modifiedNode"));
    bool didModifyTime = false;
    if (auto node = ZWObjectFromVariant<VivuNode>(modifiedNode); node && m_activeDoc)
        layer->nodeWasEdited(node, frame, info, m_activeDoc->undoManager(), &didModifyTime);
    QVariantMap userInfo{{QStringLiteral("sender"), QVariant::fromValue(ZWObjectRef(this))}};
    if (modifiedNode.isValid())
        userInfo.insert(QStringLiteral("modifiedNode"), modifiedNode);
    bool keyed = didModifyTime;
    if (!didModifyTime) {
        userInfo.insert(QStringLiteral("isSpatialChangeOnly"), true);
        keyed = layer->keyframeAtFrame(frame) != nullptr;
    }
    if (keyed && info.contains(QStringLiteral("modifiedProperties")))
        userInfo.insert(QStringLiteral("modifiedParameterFcurves"), info.value(QStringLiteral("modifiedProperties")));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(layer->owner()),
                                               userInfo);
}

// Take a curve of two segments from x 1 to x 3. For t 4, the new segment runs from the last end to
// (4, end y) and is appended at index 2. For t 0.5, it runs from (0.5, first start y) to the first
// start and goes in at index 0. Inside a segment, y comes from the curve (0.5 when it gives none),
// and the segment keeps the containing one's type. An empty curve gets a flat segment at y 0 from
// 0 to t, or to 1 when t ≤ 0.
void QBTInspectorViewController::addKeyframeAtTime(double t, ZWFcurve& curve, double)
{
    const qint64 n = curve.numberOfSegments();
    qint64 i = curve.indexOfSegmentContainingX(t);
    double y = 0;
    bool inside = i != ZWFcurve::NotFound;
    if (inside) {
        y = curve.yValueAtX(t).value_or(0.5);
    } else if (n == 0) {
        i = 0;
    } else if (t >= ZWSegmentStart(curve.segmentAtIndex(0)).x()) {
        i = n;
        y = ZWSegmentEnd(curve.segmentAtIndex(n - 1)).y();
    } else {
        i = 0;
        y = ZWSegmentStart(curve.segmentAtIndex(0)).y();
    }
    KMCurveSegment segment{};
    if (n == 0) {
        ZWSetSegmentStart(segment, QPointF(0, y));
        ZWSetSegmentEnd(segment, QPointF(t > 0 ? t : 1.0, y));
    } else if (i == n) {
        ZWSetSegmentStart(segment, ZWSegmentEnd(curve.segmentAtIndex(n - 1)));
        ZWSetSegmentEnd(segment, QPointF(t, y));
    } else if (inside || i != 0) {
        const KMCurveSegment containing = curve.segmentAtIndex(i);
        segment.type = containing.type;
        ZWSetSegmentStart(segment, ZWSegmentStart(containing));
        ZWSetSegmentEnd(segment, QPointF(t, y));
    } else {
        ZWSetSegmentStart(segment, QPointF(t, y));
        ZWSetSegmentEnd(segment, ZWSegmentStart(curve.segmentAtIndex(0)));
    }
    curve.insertContinuousSegment(segment, i);
}

// Nothing happens on an empty curve or when no point lies at t. Auto-smoothing is updated around
// the point before the deleted one, at index 0 at the least, if the curve had several segments and
// still has any.
void QBTInspectorViewController::deleteKeyframeAtTime(double t, ZWFcurve& curve, double frameRate)
{
    const qint64 n = curve.numberOfSegments();
    if (n == 0)
        return;
    qint64 index = curve.indexOfPointAtX(t, frameRate);
    if (index == ZWFcurve::NotFound)
        return;
    curve.deletePointAtIndex(index);
    // A key of its own (one point twice) leaves its other half there: that goes too.
    if (curve.numberOfSegments() == 1 && curve.indexOfPointAtX(t, frameRate) != ZWFcurve::NotFound
        && ZWSamePoint(ZWSegmentStart(curve.segmentAtIndex(0)), ZWSegmentEnd(curve.segmentAtIndex(0))))
        curve.deletePointAtIndex(0);
    if (n > 1 && curve.numberOfSegments() > 0)
        curve.updateAutoSmoothForPointSelection({std::max<qint64>(index - 1, 0)});
}

namespace {

const QString kLayerKey = QStringLiteral("layer");
const QString kParameterKey = QStringLiteral("parameterName");
const QString kDocumentKey = QStringLiteral("document");
const QString kFcurveKey = QStringLiteral("fcurve");

// The record names the document weakly: the document's own undo manager keeps the record.
QVariantMap keyframeRecord(VivuLayer& layer, const QString& parameter, QBTDocument* document)
{
    return {{kLayerKey, VivuInspector::strongVariant(&layer)},
            {kParameterKey, parameter},
            {kDocumentKey, QVariant::fromValue(ZWObjectRef(document))}};
}

QBTDocument* recordDocument(const QVariantMap& record)
{
    return record.value(kDocumentKey).value<ZWObjectRef>().as<QBTDocument>();
}

// Falls back to 24 frames per second when there is no patch or its rate is not positive; frame 48
// then gives t = 2.
double frameRateOf(const VivuPatch* patch)
{
    return patch && patch->framesPerSecond() > 0 ? patch->framesPerSecond() : 24.0;
}

// A copy of the parameter's curve on the layer, or none when no keyframe holds it. The layer makes
// curves of two keyframes or more; a single keyframe is a curve of one point here, so that undo and
// redo can put it back and a press on it finds it.
std::shared_ptr<ZWFcurve> curveCopy(VivuLayer& layer, const QString& parameter, double rate)
{
    if (auto curve = layer.fcurveForParameterNamed(parameter, rate))
        return std::static_pointer_cast<ZWFcurve>(curve->copyObject());
    for (const VivuKeyframePtr& keyframe : layer.keyframes()) {
        if (!keyframe->containsKey(parameter))
            continue;
        const QPointF point(double(keyframe->frameIndex()) / rate, keyframe->valueForKey(parameter).toDouble());
        auto curve = std::make_shared<ZWFcurve>(parameter);
        const KMCurveSegment segment = ZWCurveSegmentMake(ZWCurveList::SegmentStraight, point, point);
        curve->initWithSegmentCount(1, &segment);
        return curve;
    }
    return nullptr;
}

// Declared ahead because registering and applying a record call each other.
void applyFcurveRecord(const QVariantMap& record);

// Registers the record's replay on its document's undo manager; a name names the step (none while
// undoing or redoing, where the step keeps its name).
void registerFcurveRecord(const QVariantMap& record, const QString& actionName)
{
    QBTDocument* document = recordDocument(record);
    ZWUndoManager* undo = document ? document->undoManager() : nullptr;
    auto layer = ZWObjectFromVariant<VivuLayer>(record.value(kLayerKey));
    if (!undo || !layer)
        return;
    undo->registerUndo(ZWObjectRef(layer.get()), [](const QVariant& r) { applyFcurveRecord(r.toMap()); }, record);
    if (!actionName.isEmpty())
        undo->setActionName(actionName);
}

// Puts the record's curve (an empty one when it has none) back on the layer and registers the reverse.
void applyFcurveRecord(const QVariantMap& record)
{
    auto layer = ZWObjectFromVariant<VivuLayer>(record.value(kLayerKey));
    if (!layer)
        return;
    const QString parameter = record.value(kParameterKey).toString();
    auto curve = ZWObjectFromVariant<ZWFcurve>(record.value(kFcurveKey));
    curve = curve ? std::static_pointer_cast<ZWFcurve>(curve->copyObject()) : std::make_shared<ZWFcurve>(parameter);
    const double rate = frameRateOf(layer->owner());
    QVariantMap reverse = record;
    reverse.remove(kFcurveKey);
    if (auto current = curveCopy(*layer, parameter, rate))
        reverse.insert(kFcurveKey, ZWVariant(current));
    layer->setFcurve(curve, parameter, rate);
    if (VivuPatch* patch = layer->owner())
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(patch));
    registerFcurveRecord(reverse, {});
}

} // namespace

void QBTInspectorViewController::registerFcurveUndo(const QVariantMap& record, const QString& actionName)
{
    registerFcurveRecord(record, actionName);
}

// If a key sits at the current time while autokeyframing is off, the node's new value is written
// into that key. Failing that, the key at that time is deleted, or one is added, on a copy of the
// curve. With no curve at all, a first keyframe takes the node's value, or 0. The curve from
// before is always registered for undo. A key whose value already matches is therefore removed.
void QBTInspectorViewController::inspectorToggleKeyframeForParameterNamed(VivuInspector* inspector,
                                                                          const QString& parameter)
{
    VivuLayer* layer = inspectedLayer(inspector);
    if (!layer)
        return;
    VivuPatch* patch = patchInEditing();
    const qint64 frame = currentFrameInLayer(*layer);
    const double rate = frameRateOf(patch);
    const double t = static_cast<double>(frame) / rate;
    const std::shared_ptr<ZWFcurve> curve = curveCopy(*layer, parameter, rate);
    const std::shared_ptr<ZWFcurve> before =
        curve ? std::static_pointer_cast<ZWFcurve>(curve->copyObject()) : nullptr;
    const qint64 keyIndex = curve ? curve->indexOfPointAtX(t, rate) : ZWFcurve::NotFound;
    const bool hasKey = keyIndex != ZWFcurve::NotFound;
    const bool autokeyframing = patch && patch->isAutokeyframingEnabled();
    ZWLog(QStringLiteral("%s - autokf %i, hasKey %i (key index %ld)"), "inspectorToggleKeyframeForParameterNamed",
          int(autokeyframing), int(hasKey), hasKey ? keyIndex : qint64(-1));

    QVariantMap record = keyframeRecord(*layer, parameter, m_activeDoc);
    if (before)
        record.insert(kFcurveKey, ZWVariant(before));
    if (!autokeyframing && hasKey && _updateKeyframeValueFromNodeForParameterNamed(parameter, *layer, frame)) {
        // The press stored the edited value into the existing key; one undo step puts the old curve back.
        registerFcurveUndo(record, QStringLiteral("Toggle Keyframe"));
        return;
    }
    if (curve) {
        if (hasKey)
            deleteKeyframeAtTime(t, *curve, rate);
        else
            addKeyframeAtTime(t, *curve, rate);
        layer->setFcurve(curve, parameter, rate);
    } else {
        const VivuNodePtr node = layer->nodeForKeyframeableParameterNamed(parameter);
        const double value = node ? VivuAnimatedNodeValues::valueForParameter(*node, parameter).value_or(0) : 0;
        auto keyframe = std::make_shared<VivuKeyframe>();
        keyframe->setFrameIndex(frame);
        keyframe->setValue(value, parameter);
        layer->addKeyframe(keyframe);
    }
    registerFcurveUndo(record, QStringLiteral("Toggle Keyframe"));
}

// An empty curve replaces the parameter's keys; the earlier curve, if any, goes into the undo
// record.
void QBTInspectorViewController::inspectorDeleteAllKeyframesForParameterNamed(VivuInspector* inspector,
                                                                              const QString& parameter)
{
    VivuLayer* layer = inspectedLayer(inspector);
    if (!layer)
        return;
    const double rate = frameRateOf(patchInEditing());
    QVariantMap record = keyframeRecord(*layer, parameter, m_activeDoc);
    if (auto curve = curveCopy(*layer, parameter, rate))
        record.insert(kFcurveKey, ZWVariant(curve));
    layer->setFcurve(std::make_shared<ZWFcurve>(parameter), parameter, rate);
    registerFcurveUndo(record, QStringLiteral("Delete Keyframes for Parameter"));
}

// Returns false when there is no key at the frame, the key lacks the parameter, the node or its
// value is missing, or the value is unchanged.
bool QBTInspectorViewController::_updateKeyframeValueFromNodeForParameterNamed(const QString& parameter,
                                                                             VivuLayer& layer, qint64 frame)
{
    const VivuKeyframePtr keyframe = layer.keyframeAtFrame(frame);
    if (!keyframe || !keyframe->containsKey(parameter))
        return false;
    const VivuNodePtr node = layer.nodeForKeyframeableParameterNamed(parameter);
    if (!node)
        return false;
    const std::optional<double> value = VivuAnimatedNodeValues::valueForParameter(*node, parameter);
    if (!value || *value == keyframe->valueForKey(parameter).toDouble())
        return false;
    keyframe->setValue(*value, parameter);
    layer.invalidateKeyframeCaches();
    if (VivuInspector* layerInspector = inspector(S::Layer))
        layerInspector->updateKeyframeDisplayForCurrentTime();
    return true;
}

// Replays an undo record and registers its reverse.
void QBTInspectorViewController::setLayerFcurveFromUndo(const QVariantMap& record)
{
    applyFcurveRecord(record);
}

// --- the effect-graph editor

void QBTInspectorViewController::inspectorShowTorvixEditor(VivuInspector* inspector, bool show,
                                                           const std::shared_ptr<TBNNode>& node)
{
    QBTEffectEditorWindow* editor = effectEditor();
    if (!editor)
        return;
    if (!show) {
        editor->orderOut();
        endTorvixEditing();
        return;
    }
    auto* effectNode = dynamic_cast<VivuTorvixBaseNode*>(node.get());
    std::shared_ptr<GlyvexTree> tree =
        effectNode && effectNode->renderTree() ? effectNode->renderTree()->copy() : std::make_shared<GlyvexTree>();
    editor->setTree(tree);
    QPointer<QBTInspectorViewController> self(this);
    editor->setHandlers({[self] {
                             if (!self || !self->m_inspectorInTorvixEditing)
                                 return;
                             QBTEffectEditorWindow* window = self->effectEditor();
                             if (window)
                                 self->m_inspectorInTorvixEditing->torvixEditorHasNewTree(
                                     window->outputTree(), self->m_nodeInTorvixEditing, window->undoSnapshot());
                         },
                         [self] {
                             if (self && self->m_nodeInTorvixEditing)
                                 self->endTorvixEditing();
                         }});
    editor->makeKeyAndOrderFront();
    m_nodeInTorvixEditing = node;
    m_inspectorInTorvixEditing = inspector;
}

// The editor is updated only while its window is visible, and it receives the node's tree without
// a copy.
void QBTInspectorViewController::inspectorHasTorvixUpdateForNode(VivuInspector*, const std::shared_ptr<TBNNode>& node)
{
    QBTEffectEditorWindow* editor = effectEditor();
    auto* effectNode = dynamic_cast<VivuTorvixBaseNode*>(node.get());
    if (editor && editor->isWindowVisible() && effectNode && effectNode->renderTree())
        editor->setTree(effectNode->renderTree());
}

// The handlers are removed so the editor no longer calls back into a finished session.
void QBTInspectorViewController::endTorvixEditing()
{
    m_nodeInTorvixEditing.reset();
    m_inspectorInTorvixEditing = nullptr;
    if (QBTEffectEditorWindow* editor = effectEditor())
        editor->setHandlers({});
}
