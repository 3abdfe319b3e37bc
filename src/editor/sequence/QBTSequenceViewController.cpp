/*
 * Drives the sequence pane: it builds the widget tree (a state bar with page and tool controls, a
 * ruler strip, and a split view with the track outline beside the QBTSequenceView grid), binds it
 * to a document and a screen, and keeps grid, outline, ruler and page controls in step. Showing a
 * screen goes through setFragment, which fills the grid's per-group row lists, reloads the
 * outline, sizes the grid and starts observing the screen's patch and containers. Edits from the
 * grid, the outline and the page buttons change the model directly and register undo steps aimed
 * at this pane; each step registers its own inverse when run. Patch and selection notifications
 * carry the pane as sender, so its own observers skip them. While an element is focused, a
 * breadcrumb bar and the element-contents pane replace the track editor.
 */
#include "QBTSequenceViewController.h"

#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTElementContentsViewController.h"
#include "QBTExpandingBoxClip.h"
#include "QBTExpandingTextClip.h"
#include "QBTGraphicClip.h"
#include "QBTInterfaceFile.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTProjectNotifications.h"
#include "QBTSequenceFragment.h"
#include "QBTSequenceNavClip.h"
#include "QBTSequenceOutlineModel.h"
#include "QBTSequenceOutlineView.h"
#include "QBTSequenceRulerView.h"
#include "QBTSequenceView.h"
#include "QBTSequenceViewControllerDelegate.h"
#include "QBTSystemPasteboard.h"
#include "QBTSingleClipContainer.h"
#include "QBTHighlightingTableRowView.h"
#include "QBTLayoutRule.h"
#include "QBTTrackFlagsTableCellView.h"
#include "QBTTrackNameCellDelegate.h"
#include "ZWAltEditTextField.h"
#include "ZWImageView.h"
#include "QBTTopLevelPanelHeaderView.h"
#include "VivuDocumentServices.h"
#include "VivuImageSourceNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuNotFound.h"
#include "ZWImageNamed.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWSegmentedControl.h"
#include "ZWSetTextColorForControl.h"
#include "ZWSimpleColoredSplitView.h"
#include "ZWSynchronizingScrollView.h"
#include "ZWUndoManager.h"
#include "ZWUserDefaults.h"
#include "ZWViewWithTag.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {

using namespace QBTInterfaceFileBuilding;

// Notification user-info keys. kSenderKey carries the posting pane, which lets isFromSender drop a
// pane's own posts when they come back through the notification center.
const QString kSenderKey = QStringLiteral("sender");
const QString kSelectedClipsKey = QStringLiteral("selectedClips");
const QString kSelectedProjectNodesKey = QStringLiteral("selectedProjectNodes");
// Tags from this value upward mark state-bar controls: the label takes the base tag and the four
// buttons take the next four. setFragment recolours every seqBox child whose tag is at least
// kFirstLightTextTag.
constexpr int kLabelTag = QBTSequenceViewController::kFirstLightTextTag;
constexpr double kHeaderHeight = 20.0;
constexpr int kStateBarHeight = 28;

// A grey with the same value in every channel; both arguments are taken in the 0…1 range that
// QColor::fromRgbF expects.
QColor deviceWhite(double white, double alpha = 1.0)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

// The pane's widget tree. The header controls sit in the state bar at fixed places (the pane moves the
// tool group and the page buttons when the pane gets wider or narrower than 700 points); the ruler sits
// in a strip of its own above the split view and is placed over the grid by the pane.
QWidget* buildSequence(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setObjectName(QStringLiteral("Sequence"));
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QBTTopLevelPanelHeaderView(root);
    header->setObjectName(QStringLiteral("header"));
    header->setFixedHeight(int(kHeaderHeight));
    column->addWidget(header);

    // seqBox holds everything the focus mode hides: the state bar, the ruler strip and the split
    // view. It takes the stretch, so the header keeps its fixed height.
    auto* seqBox = new QWidget(root);
    seqBox->setObjectName(QStringLiteral("seqBox"));
    auto* box = new QVBoxLayout(seqBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    column->addWidget(seqBox, 1);

    // The state bar has no layout. Its controls sit at absolute rectangles, and viewFrameDidChange
    // moves the tool group and the page buttons when the pane crosses 700 points.
    auto* bar = new QWidget(seqBox);
    bar->setObjectName(QStringLiteral("stateBar"));
    bar->setFixedHeight(kStateBarHeight);
    box->addWidget(bar);
    auto* prev = make<QToolButton>(bar, "prevStorypoint", QRect(6, 3, 24, 22));
    prev->setText(QStringLiteral("◀"));
    ZWSetViewTag(prev, kLabelTag + 1);
    auto* next = make<QToolButton>(bar, "nextStorypoint", QRect(32, 3, 24, 22));
    next->setText(QStringLiteral("▶"));
    ZWSetViewTag(next, kLabelTag + 2);
    ZWSetViewTag(label(bar, QString(), QRect(62, 3, 140, 22), "storypointInfo"), kLabelTag);
    // The narrow places: x = 600 − 390 for the tool group, + 115 and + 182 for the page buttons.
    auto* toolGroup = make<QWidget>(bar, "toolGroup", QRect(210, 2, 60, 24));
    make<ZWSegmentedControl>(toolGroup, "toolSeg", QRect(0, 0, 56, 23));
    auto* add = make<QPushButton>(bar, "addStateButton", QRect(325, 3, 64, 22));
    ZWSetViewTag(add, kLabelTag + 3);
    auto* remove = make<QPushButton>(bar, "delStateButton", QRect(392, 3, 64, 22));
    remove->setText(QStringLiteral("Delete Page"));
    ZWSetViewTag(remove, kLabelTag + 4);

    // The ruler starts with a placeholder width of 100. placeRuler later sets its x and width so
    // it stands over the grid's scroll area.
    auto* rulerStrip = new QWidget(seqBox);
    rulerStrip->setObjectName(QStringLiteral("rulerStrip"));
    rulerStrip->setFixedHeight(int(QBTSequenceRulerView::kRulerHeight));
    box->addWidget(rulerStrip);
    make<QBTSequenceRulerView>(rulerStrip, "rulerView", QRect(0, 0, 100, int(QBTSequenceRulerView::kRulerHeight)));

    auto* split = new ZWSimpleColoredSplitView(Qt::Horizontal, seqBox);
    split->setObjectName(QStringLiteral("trackSplit"));
    split->setChildrenCollapsible(false);
    box->addWidget(split, 1);
    // The two scroll views are linked in the constructor so they scroll together vertically.
    // Horizontal scrolling is off on the outline side, so only the grid scrolls sideways.
    auto* outlineScroll = new ZWSynchronizingScrollView(split);
    outlineScroll->setObjectName(QStringLiteral("outlineScrollView"));
    outlineScroll->setWidgetResizable(true);
    outlineScroll->setFrameShape(QFrame::NoFrame);
    outlineScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outline = new QBTSequenceOutlineView;
    outline->setObjectName(QStringLiteral("trackOutline"));
    outline->setHeaderHidden(true);
    outline->setFrameShape(QFrame::NoFrame);
    outline->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outline->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outlineScroll->setWidget(outline);
    split->addWidget(outlineScroll);
    auto* gridScroll = new ZWSynchronizingScrollView(split);
    gridScroll->setObjectName(QStringLiteral("seqScrollView"));
    // Not widget-resizable: the grid keeps the geometry _updateSeqViewSize gives it, and the
    // scroll area scrolls over that size instead of fitting the grid into the viewport.
    gridScroll->setWidgetResizable(false);
    gridScroll->setFrameShape(QFrame::NoFrame);
    auto* grid = new QBTSequenceView;
    grid->setObjectName(QStringLiteral("seqView"));
    gridScroll->setWidget(grid);
    split->addWidget(gridScroll);
    // Extra width goes to the grid side; the outline keeps the width set by _restoreOutlineSize or
    // by the user.
    split->setStretchFactor(1, 1);
    return root;
}

// The outline's selected items from top to bottom.
QList<ZWObjectPtr> selectedOutlineItems(const QTreeView& outline, const QBTSequenceOutlineModel& model)
{
    QList<ZWObjectPtr> items;
    const QItemSelectionModel* selection = outline.selectionModel();
    if (!selection)
        return items;
    // indexBelow walks rows in display order and skips children of collapsed items, so only shown
    // rows are tested. With an empty model, row 0 is invalid at once and the list comes back
    // empty.
    for (QModelIndex row = model.index(0, 0); row.isValid(); row = outline.indexBelow(row)) {
        if (selection->isSelected(row)) {
            if (ZWObjectPtr item = model.itemForIndex(row))
                items.append(item);
        }
    }
    return items;
}

// Flattens the entries (elements and gaps) of every container in order into one variant list, for
// the "…ModifiedForClips" keys of patch notifications.
QVariantList entriesAsVariants(const QList<QBTClipContainerPtr>& containers)
{
    QVariantList entries;
    for (const QBTClipContainerPtr& container : containers) {
        for (const QBTClipBaseElementPtr& entry : container->clipsAndGaps())
            entries.append(ZWVariant(std::static_pointer_cast<ZWObject>(entry)));
    }
    return entries;
}

QVariant senderValue(QObject* sender)
{
    return QVariant::fromValue<QObject*>(sender);
}

// True when the notification's sender entry holds this same QObject pointer; a notification
// without the key yields a null pointer, which never matches a live pane.
bool isFromSender(const ZWNotification& notification, QObject* sender)
{
    return notification.userInfo().value(kSenderKey).value<QObject*>() == sender;
}

// The first page of an element in its container, counted as pages are: a gap is one page, an element
// lasts its length. VivuNotFound when the container does not hold it.
qint64 firstPageOfElement(const QBTClipContainer& container, const QBTClipBaseElement& element)
{
    // A single-element container has one page: its element starts at page 0, and any other element
    // is not found.
    if (const auto* single = dynamic_cast<const QBTSingleClipContainer*>(&container))
        return single->clip().get() == &element ? 0 : VivuNotFound;
    qint64 page = 0;
    for (const QBTClipBaseElementPtr& entry : container.clipsAndGaps()) {
        if (entry.get() == &element)
            return page;
        // A null entry or a gap counts one page, and an element counts at least one. For example,
        // entries [gap, A of length 3, gap, B] put B at 0 + 1 + 3 + 1 = 5.
        page += entry ? std::max<qint64>(1, entry->durationInClipPoints()) : 1;
    }
    return VivuNotFound;
}

} // namespace

const QString QBTSequenceViewController::kInterfaceFileName = QStringLiteral("Sequence");
const QString QBTSequenceViewController::kRenameTrackActionName = QStringLiteral("Rename Track");
const QString QBTSequenceViewController::kLockTrackActionName = QStringLiteral("Lock Track");
const QString QBTSequenceViewController::kTrackVisibilityActionName = QStringLiteral("Change Track Visibility");
const QString QBTSequenceViewController::kScrollFlowActionName = QStringLiteral("Change Scroll Flow");
const QString QBTSequenceViewController::kOutlineWidthKey = QStringLiteral("QBT::Sequence::trackSplitOutlineWidth");
const QString QBTSequenceViewController::kMoveActionName = QStringLiteral("Move Element");
const QString QBTSequenceViewController::kResizeActionName = QStringLiteral("Change Element Length");
const QString QBTSequenceViewController::kAddPageActionName = QStringLiteral("Add Page");

void QBTSequenceViewController::registerInterfaceFile()
{
    // The breadcrumb's interface file is registered as well. Registration is keyed by name, so
    // later constructions return early here and do not register the builder twice.
    QBTBreadcrumbViewController::registerInterfaceFile();
    if (QBTInterfaceFile::isRegistered(kInterfaceFileName))
        return;
    QBTInterfaceFile::Declaration declaration;
    declaration.outlets = {QStringLiteral("header"),         QStringLiteral("seqBox"),
                           QStringLiteral("seqView"),        QStringLiteral("seqScrollView"),
                           QStringLiteral("rulerView"),      QStringLiteral("trackOutline"),
                           QStringLiteral("outlineScrollView"), QStringLiteral("storypointInfo"),
                           QStringLiteral("nextStorypoint"), QStringLiteral("prevStorypoint"),
                           QStringLiteral("addStateButton"), QStringLiteral("delStateButton"),
                           QStringLiteral("toolSeg"),        QStringLiteral("toolGroup"),
                           QStringLiteral("trackSplit")};
    // The tags declared here match the five tags buildSequence sets on the page label and the four
    // state-bar buttons.
    declaration.tags = {kLabelTag, kLabelTag + 1, kLabelTag + 2, kLabelTag + 3, kLabelTag + 4};
    QBTInterfaceFile::registerFile(kInterfaceFileName, declaration, buildSequence);
}

QBTSequenceViewController::QBTSequenceViewController()
{
    registerInterfaceFile();
    m_pasteboard = std::make_shared<QBTSystemPasteboard>();
    // load runs buildSequence; each outlet below is then found by the object name buildSequence
    // gave it, so a renamed widget there must be renamed here and in the declaration too.
    m_root = QBTInterfaceFile::load(kInterfaceFileName);
    m_header = outlet<QBTTopLevelPanelHeaderView>(m_root, "header");
    m_seqBox = QBTInterfaceFile::outlet(m_root, QStringLiteral("seqBox"));
    m_seqView = outlet<QBTSequenceView>(m_root, "seqView");
    m_seqScroll = outlet<ZWSynchronizingScrollView>(m_root, "seqScrollView");
    m_ruler = outlet<QBTSequenceRulerView>(m_root, "rulerView");
    m_outline = outlet<QBTSequenceOutlineView>(m_root, "trackOutline");
    m_outlineScroll = outlet<ZWSynchronizingScrollView>(m_root, "outlineScrollView");
    m_storypointInfo = outlet<QLabel>(m_root, "storypointInfo");
    m_next = outlet<QAbstractButton>(m_root, "nextStorypoint");
    m_prev = outlet<QAbstractButton>(m_root, "prevStorypoint");
    m_add = outlet<QAbstractButton>(m_root, "addStateButton");
    m_delete = outlet<QAbstractButton>(m_root, "delStateButton");
    m_toolSeg = outlet<ZWSegmentedControl>(m_root, "toolSeg");
    m_toolGroup = QBTInterfaceFile::outlet(m_root, QStringLiteral("toolGroup"));
    m_split = outlet<ZWSimpleColoredSplitView>(m_root, "trackSplit");
    setView(m_root);
    // Deferred work runs on the main queue tied to this pane. setFragment uses it for the delayed
    // tool refresh and the second sizing pass.
    m_schedule = [this](double seconds, std::function<void()> work) { ZWMainQueue::after(seconds, this, std::move(work)); };

    // The root and the split are watched for Resize events. eventFilter turns these into
    // viewFrameDidChange and splitViewDidResizeSubviews.
    m_root->installEventFilter(this);
    m_split->installEventFilter(this);

    // The pane's dark background, behind the grid and the outline too.
    const QColor background = deviceWhite(0.17);
    // The same dark grey is set as Window and Base on the root, both scroll areas, their viewports
    // and the grid. Auto-fill paints it behind anything the widgets leave undrawn.
    for (QWidget* widget : {m_root.data(), static_cast<QWidget*>(m_seqScroll), static_cast<QWidget*>(m_outlineScroll),
                            m_seqScroll->viewport(), m_outlineScroll->viewport(), static_cast<QWidget*>(m_seqView)}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::Base, background);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
    for (QScrollBar* scroller : {m_seqScroll->horizontalScrollBar(), m_seqScroll->verticalScrollBar()}) {
        QPalette palette = scroller->palette();
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::Button, deviceWhite(0.6));
        scroller->setPalette(palette);
    }

    // Both sides follow each other vertically; the ruler follows the grid horizontally.
    m_seqScroll->setSynchronizedScrollView(m_outlineScroll);
    m_outlineScroll->setSynchronizedScrollView(m_seqScroll);
    m_split->setSplitterColor(QColor::fromRgbF(0, 0, 0, 0.1f));
    // The ruler shares the grid's layout manager, so its pages line up with the grid's columns.
    // The editing cursor set in _updateStorypointDisplay shows in both.
    m_ruler->setTimelineLayoutManager(m_seqView->timelineLayoutManager());
    m_ruler->setSynchronizedScrollView(m_seqScroll);

    // The tool control: select and blade.
    m_toolSeg->setSegmentCount(2);
    m_toolSeg->setSelectedSegment(0);
    m_toolSeg->setFixedImageSize(QSize(16, 16));
    m_toolSeg->setFixedImageSizeEnabled(true);
    m_toolSeg->setImage(ZWImageNamed(QStringLiteral("ui_tool_arrow_inv")), 0);
    m_toolSeg->setImage(ZWImageNamed(QStringLiteral("ui_tool_blade_inv")), 1);
    m_toolSeg->setInterfaceTint(32);
    m_toolSeg->resize(m_toolSeg->width(), 23);
    // The filter lets eventFilter answer ToolTip events with one tip per segment instead of one
    // tip for the whole control.
    m_toolSeg->installEventFilter(this);
    // The grid starts on the select tool, matching segment 0 chosen above.
    m_seqView->setToolID(QStringLiteral("select"));
    connect(m_toolSeg, &ZWSegmentedControl::action, this, [this] { selectToolAction(); });

    // The track outline: the screen's groups, tracks and expanded boxes, row for row beside the grid.
    m_outlineModel = new QBTSequenceOutlineModel(this);
    m_outline->setModel(m_outlineModel);
    m_outline->setTreePosition(QBTSequenceOutlineModel::NameColumn);
    m_outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_outline->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_outline->setUniformRowHeights(true);
    // Beside the grid row for row: the outline's cells are 2 points lower than the grid's rows, the rest
    // is the spacing between rows.
    m_outline->setRowHeight(m_seqView->rowHeight() - QBTSequenceOutlineView::kIntercellSpacing);
    m_outline->setIndentation(12);
    m_outline->setItemDelegateForColumn(QBTSequenceOutlineModel::NameColumn, new QBTTrackNameCellDelegate(this, m_outline));
    m_outline->header()->setStretchLastSection(true);
    m_outline->header()->setMinimumSectionSize(4);
    // Every column before the name column (the flag columns) is 22 points wide; the last section
    // stretches to fill the rest.
    for (int column = 0; column < QBTSequenceOutlineModel::NameColumn; ++column)
        m_outline->header()->resizeSection(column, 22);
    {
        QPalette palette = m_outline->palette();
        palette.setColor(QPalette::Base, background);
        palette.setColor(QPalette::Text, Qt::white);
        m_outline->setPalette(palette);
    }
    m_outline->setDragDropMode(QAbstractItemView::DragDrop);
    m_outline->setDefaultDropAction(Qt::MoveAction);
    m_outline->setDropIndicatorShown(true);
    // Drops in the outline end in acceptTrackDrop, which gets the dragged rows' positions in the
    // screen's container list and the target item with the child index.
    m_outlineModel->setDropHandler([this](const QList<qint64>& positions, const ZWObjectPtr& item, int childIndex) {
        return acceptTrackDrop(positions, item, childIndex);
    });
    // Rows whose item name can be edited show help text when emphasized. The text is offset past
    // two flag sections plus 30 points and sized to the name column's width at the time the row is
    // made.
    m_outline->setRowViewSource([this](const QModelIndex& index) {
        auto row = std::make_unique<QBTHighlightingTableRowView>();
        if (m_outlineModel->itemNameIsEditable(m_outlineModel->itemForIndex(index).get())) {
            row->setDisplaysHelpTextWhenEmphasized(true);
            row->setHelpTextXOffset(2.0 * m_outline->header()->sectionSize(0) + 30.0);
            row->setColumnWidth(m_outline->header()->sectionSize(QBTSequenceOutlineModel::NameColumn));
        }
        return row;
    });
    // Queued: the outline is re-read after a rename, which must wait until the name field has closed.
    connect(m_outlineModel, &QBTSequenceOutlineModel::renameRequested, this,
            [this](const QBTClipContainerPtr& container, const QString& name) {
                QMetaObject::invokeMethod(
                    this, [this, container, name] { renameClipContainer(container, name); }, Qt::QueuedConnection);
            });
    connect(m_outline, &QTreeView::expanded, this, [this](const QModelIndex& index) { outlineItemExpansionChanged(index, true); });
    connect(m_outline, &QTreeView::collapsed, this, [this](const QModelIndex& index) { outlineItemExpansionChanged(index, false); });
    // reloadOutline raises m_reloadingOutline while it rebuilds, so selection changes caused by
    // the reload do not post a project-level selection.
    connect(m_outline->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_reloadingOutline)
            outlineSelectionDidChange();
    });

    m_breadcrumb = std::make_unique<QBTBreadcrumbViewController>();
    m_breadcrumb->setDelegate(this);
    // The breadcrumb bar stays hidden and out of the layout until documentFocusElementDidChange
    // enters focus mode.
    m_breadcrumb->view()->hide();
    m_seqView->setDelegate(this);
    setElementContents(std::make_unique<QBTElementContentsViewController>());
    m_add->setText(QStringLiteral("Add Page"));

    connect(m_prev, &QAbstractButton::clicked, this, [this] { setStorypointAction(m_prev); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { setStorypointAction(m_next); });
    connect(m_add, &QAbstractButton::clicked, this, [this] { addStorypointAction(); });
    connect(m_delete, &QAbstractButton::clicked, this, [this] { deleteStorypointAction(); });
    connect(m_seqView, &QBTSequenceView::deleteCommand, this, [this] { deleteClipAction(); });
    connect(m_split, &QSplitter::splitterMoved, this, [this](int position) {
        // Holds the divider between kMinDividerPosition and kMaxDividerPosition. A position
        // outside that range is pulled back, and the right side gets the rest of the two panes'
        // combined width.
        const int held = int(constrainMaxCoordinate(constrainMinCoordinate(position)));
        if (held != position) {
            const int total = m_split->sizes().value(0) + m_split->sizes().value(1);
            m_split->setSizes({held, std::max(0, total - held)});
        }
        splitViewDidResizeSubviews();
    });
    // A null screen puts every control in its no-screen state: the tool control disabled, the
    // select tool on, one page, and an empty title.
    setFragment(nullptr);
}

QBTSequenceViewController::~QBTSequenceViewController()
{
    // The document is unbound first, while m_document still points at it, so its undo steps that
    // target this pane are removed before the pane goes.
    unbindDocument();
    unbindFragment();
    m_elementContents.reset();
    m_breadcrumb.reset();
    setView(nullptr);
}

// --- binding

ZWUndoManager* QBTSequenceViewController::undoManager() const
{
    return m_document ? m_document->undoManager() : nullptr;
}

void QBTSequenceViewController::unbindDocument()
{
    // Dropping the observation handles ends the document and app-patch observers.
    m_documentObservations.clear();
    // Its steps name this pane as their target; they end with the pane's hold on the document.
    if (ZWUndoManager* undo = undoManager())
        undo->removeAllActionsWithTarget(ZWObjectRef(static_cast<QObject*>(this)));
}

void QBTSequenceViewController::setDocument(QBTDocument* document)
{
    // The previous document's observers and this pane's undo steps on it go first. With a null
    // document, the pane stays unbound and the element contents get null too.
    unbindDocument();
    m_document = document;
    m_elementContents->setDocument(document);
    if (!document)
        return;
    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    m_documentObservations.push_back(center.observe(kQBTDocumentProjectLevelSelectionDidChangeNotification,
                                                    ZWObjectRef(document),
                                                    [this](const ZWNotification& n) { projectLevelSelectionDidChange(n); }));
    m_documentObservations.push_back(center.observe(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(document),
                                                    [this](const ZWNotification&) { documentFocusElementDidChange(); }));
    // The app-patch observer is added only when the document has a patch; it feeds
    // appPatchWasModified.
    if (QBTAppPatch* graph = document->appPatch()) {
        m_documentObservations.push_back(center.observe(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph),
                                                        [this](const ZWNotification& n) { appPatchWasModified(n); }));
    }
}

void QBTSequenceViewController::setDelegate(QBTDocumentWindowController* delegate)
{
    // A window controller that does not implement the sequence delegate leaves m_delegate null;
    // every delegate call in this pane checks for null first.
    m_delegate = dynamic_cast<QBTSequenceViewControllerDelegate*>(delegate);
}

void QBTSequenceViewController::setElementContents(std::unique_ptr<QBTElementContentsPane> contents)
{
    // The old contents view is hidden before being replaced. The new pane gets the current
    // document and starts hidden until focus mode shows it.
    if (m_elementContents && m_elementContents->view())
        m_elementContents->view()->hide();
    m_elementContents = std::move(contents);
    m_elementContents->setDocument(m_document);
    m_elementContents->view()->hide();
}

QSplitter* QBTSequenceViewController::trackSplit() const
{
    return m_split;
}

void QBTSequenceViewController::revealAnimationDidFinish()
{
    // The saved outline width is restored while m_viewVisible is still false. Because of that, the
    // splitViewDidResizeSubviews call inside the restore does not write the width back to the
    // defaults.
    _restoreOutlineSize();
    m_viewVisible = true;
}

QString QBTSequenceViewController::toolTipForToolSegment(int segment)
{
    // Segment 0 is the select tool and segment 1 the blade; any other index (such as a point
    // outside every segment) gives an empty tip.
    return segment == 0 ? QStringLiteral("Select Element in Track")
                        : segment == 1 ? QStringLiteral("Blade (Cut Element in Track)") : QString();
}

bool QBTSequenceViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_toolSeg && event->type() == QEvent::ToolTip) {
        // One tip for each segment's rectangle.
        const auto* help = static_cast<QHelpEvent*>(event);
        // The segment under the pointer chooses the tip. The tip is tied to that segment's
        // rectangle, so moving onto the other segment asks again.
        const QString tip = toolTipForToolSegment(m_toolSeg->segmentAt(help->pos()));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, m_toolSeg, m_toolSeg->segmentRect(m_toolSeg->segmentAt(help->pos())).toRect());
        // Every ToolTip event on the tool control is consumed here, including the ones that only
        // hide the tip.
        return true;
    }
    // Resize events are observed but not consumed; they still reach the watched widget through the
    // base implementation.
    if (event->type() == QEvent::Resize) {
        if (watched == m_root)
            viewFrameDidChange();
        else if (watched == m_split)
            splitViewDidResizeSubviews();
    }
    return QObject::eventFilter(watched, event);
}

void QBTSequenceViewController::viewFrameDidChange()
{
    const double width = m_root->width();
    // Only a crossing of 700 points moves anything. Between crossings, the controls keep the
    // places computed at the last crossing.
    const bool wide = width > 700;
    if (wide == m_showsWideStateInfo)
        return;
    m_showsWideStateInfo = wide;
    // Narrow at 600 wide: x = 210, add at 325, delete at 392, which are the places buildSequence
    // used. Wide at 800: x = 800 − 390 − 80 = 330, add at 445, delete at 512.
    const int x = int(width - 390 - (wide ? 80 : 0));
    m_toolGroup->move(x, m_toolGroup->y());
    m_add->move(x + 115, m_add->y());
    m_delete->move(x + 182, m_delete->y());
    _updateStorypointDisplay();
}

// --- showing a screen

void QBTSequenceViewController::unbindFragment()
{
    // Drops the patch and container-list observers of the current screen.
    m_fragmentObservations.clear();
}

void QBTSequenceViewController::setFragment(QBTFragment* fragment)
{
    // The current page is kept only when the same screen is set again (as finishTrackResize and
    // appPatchWasModified do); a different screen starts at page 0.
    std::optional<qint64> remembered;
    if (m_fragment) {
        unbindFragment();
        if (m_fragment.get() == fragment)
            remembered = m_currentStorypoint;
    }
    // Takes shared ownership through weak_from_this. An object not owned by a shared_ptr, or one
    // that is not a QBTFragment, leaves m_fragment null.
    m_fragment = fragment ? std::dynamic_pointer_cast<QBTFragment>(fragment->weak_from_this().lock()) : nullptr;
    auto* sequence = dynamic_cast<QBTSequenceFragment*>(m_fragment.get());

    // The per-group row lists are cleared before anything reads them; _updateSequenceDisplay
    // refills them from the new screen.
    m_seqView->visibleTracksByGroup().clear();
    // Collapsed groups are remembered per screen: the set is emptied only when the outline
    // switches to a different screen, so re-setting the same screen keeps collapsed groups
    // collapsed.
    if (m_outlineModel->fragment() != m_fragment)
        m_collapsedGroups.clear();
    m_outlineModel->setFragment(m_fragment);
    // Only sequence screens have a blade. Other screens force the select segment and tool, and
    // their page-button tips say pages are unavailable.
    m_toolSeg->setEnabled(sequence != nullptr);
    if (!sequence) {
        m_toolSeg->setSelectedSegment(0);
        m_seqView->setToolID(QStringLiteral("select"));
        m_next->setToolTip(QStringLiteral("Go to next page.\nNot available in this type of block."));
        m_prev->setToolTip(QStringLiteral("Go to previous page.\nNot available in this type of block."));
    } else {
        m_next->setToolTip(
            QStringLiteral("Go to next page.\nTo change the number of pages, select the 'nav' element and change its duration."));
        m_prev->setToolTip(QStringLiteral(
            "Go to previous page.\nTo change the number of pages, select the 'nav' element and change its duration."));
    }

    m_header->setTitle(m_fragment ? QStringLiteral("Elements in \"%1\"").arg(m_fragment->name()) : QString());
    m_header->setUsesDarkStyle(true);
    // Every state-bar child tagged at or above kFirstLightTextTag gets light text at 68% opacity
    // against the dark bar.
    for (QWidget* child : m_seqBox->findChildren<QWidget*>()) {
        if (ZWViewTag(child) >= kFirstLightTextTag)
            ZWSetTextColorForControl(deviceWhite(1.0, 0.68), child);
    }

    _updateSequenceDisplay();
    // The page count is the sequence's duration, never less than one; other screens have one page.
    m_numberOfStorypoints = sequence ? std::max<qint64>(1, sequence->durationInClipPoints()) : 1;
    // A remembered page is clamped to the new count. For example, page index 4 after the count
    // drops from 5 to 3 becomes min(4, 2) = 2.
    setCurrentStorypoint(remembered ? std::min(*remembered, m_numberOfStorypoints - 1) : 0);

    if (m_fragment) {
        ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
        // The screen's patch is observed only when it has one; the container-list observer is
        // always added for a non-null screen.
        if (const auto patch = m_fragment->tiledPatch()) {
            m_fragmentObservations.push_back(center.observe(kQBTDocumentPatchWasModifiedNotification,
                                                            ZWObjectRef(patch.get()),
                                                            [this](const ZWNotification& n) { patchWasModified(n); }));
        }
        m_fragmentObservations.push_back(center.observe(kQBTFragmentClipContainersWereModifiedNotification,
                                                        ZWObjectRef(m_fragment.get()),
                                                        [this](const ZWNotification& n) { clipContainersWereModified(n); }));
    }

    // The tool is re-read from the segment half a second later, and the grid is sized now and
    // again a tenth of a second later. Both run on the main queue through m_schedule.
    m_schedule(0.5, [this] { selectToolAction(); });
    _updateSeqViewSize();
    m_schedule(0.1, [this] { _updateSeqViewSize(); });
}

void QBTSequenceViewController::setCurrentStorypoint(qint64 index)
{
    // Each nav clip in the page-markers track gets the new index, and then the labels and the
    // editing cursor follow.
    m_currentStorypoint = index;
    if (auto* sequence = dynamic_cast<QBTSequenceFragment*>(m_fragment.get())) {
        if (const QBTClipContainerPtr markers = sequence->pageMarkersTrack()) {
            for (const QBTClipBaseElementPtr& entry : markers->clipsAndGaps()) {
                if (auto* nav = dynamic_cast<QBTSequenceNavClip*>(entry.get()))
                    nav->setCurrentStorypoint(index);
            }
        }
    }
    _updateStorypointDisplay();
}

void QBTSequenceViewController::_updateStorypointDisplay()
{
    const bool sequence = dynamic_cast<QBTSequenceFragment*>(m_fragment.get()) != nullptr;
    m_storypointInfo->setText(sequence ? QStringLiteral("Showing page %1 of %2").arg(m_currentStorypoint + 1).arg(m_numberOfStorypoints)
                                       : QString());
    // The delete-page button is hidden on every refresh. The page label and the previous/next
    // buttons show only when there is more than one page, and each button is disabled at its end.
    m_delete->hide();
    const bool pages = m_numberOfStorypoints > 1;
    m_storypointInfo->setVisible(pages);
    m_prev->setVisible(pages);
    m_next->setVisible(pages);
    if (pages) {
        m_prev->setEnabled(m_currentStorypoint > 0);
        m_next->setEnabled(m_currentStorypoint < m_numberOfStorypoints - 1);
    }
    const auto& layout = m_seqView->timelineLayoutManager();
    // The cursor is moved, and ruler and grid repainted, only when the page differs from the
    // layout manager's cursor.
    if (layout->editingCursorFrameIndex() != m_currentStorypoint) {
        layout->setEditingCursorFrameIndex(m_currentStorypoint);
        m_ruler->update();
        m_seqView->update();
    }
}

QList<QBTClipContainerPtr> QBTSequenceViewController::_groupContentsIncludingExpandedBoxes(const QBTClipContainerGroup& group)
{
    QList<QBTClipContainerPtr> rows;
    for (const QBTClipContainerPtr& container : group.contentsExcludingHiddenFromUIEditing()) {
        const QBTClipContainerPtr box = container ? container->containingBox() : nullptr;
        // Top-level containers are always listed. A container inside a box is listed only while
        // that box is expanded in the UI. Null entries and those hidden from UI editing are
        // skipped.
        if (container && (!box || box->containerIsExpandedInUI()))
            rows.append(container);
    }
    return rows;
}

void QBTSequenceViewController::_updateSequenceDisplay()
{
    // The grid's row lists are refilled in place by group name. Groups not collapsed by the user
    // go into the grid's expanded set.
    QHash<QString, QList<QBTClipContainerPtr>>& rows = m_seqView->visibleTracksByGroup();
    rows.clear();
    QSet<const QBTClipContainerGroup*> expanded;
    if (m_fragment) {
        for (const QBTClipContainerGroupPtr& group : m_fragment->clipContainerGroups()) {
            rows[group->name()] = _groupContentsIncludingExpandedBoxes(*group);
            // Groups are shown expanded unless the user collapsed them.
            if (!m_collapsedGroups.contains(group.get()))
                expanded.insert(group.get());
        }
    }
    // The grid gets the screen after its row lists are filled, since setFragment rebuilds its
    // hover rectangles from them.
    m_seqView->setFragment(m_fragment);
    m_seqView->setExpandedGroups(expanded);
    reloadOutline();
    _updateSeqViewSize();
}

void QBTSequenceViewController::_updateSeqViewSize()
{
    auto* sequence = dynamic_cast<QBTSequenceFragment*>(m_fragment.get());
    m_ruler->setSequence(sequence ? std::static_pointer_cast<QBTSequenceFragment>(m_fragment) : nullptr);
    if (m_seqView->fragment() != m_fragment)
        m_seqView->setFragment(m_fragment);
    const auto& layout = m_seqView->timelineLayoutManager();
    // Height is one 25-point row per visible group or track: 4 rows give 100 points, and the grid
    // gets 110 with the 10-point margin.
    const double height = double(m_seqView->_visibleGroupsAndTracks().size()) * m_seqView->rowHeight();
    // A sequence is as wide as its timeline with event info; other screens use one frame width.
    double width = sequence ? layout->widthOfTimelineWithEventInfo() : layout->frameWidth();
    m_outline->setMinimumHeight(int(height));
    // With no rows or no width, the grid's scroll area is hidden and the grid keeps its old
    // geometry.
    if (width < 1 || height < 1) {
        m_seqScroll->hide();
        return;
    }
    // The grid is at least as wide as the pane minus the outline's width, so short timelines still
    // fill the visible area; 50 points are added on the right.
    width = std::max(double(m_root->width() - m_split->sizes().value(0)), width);
    m_seqScroll->show();
    m_seqView->setGeometry(0, 0, int(width + 50), int(height + 10));
}

// --- pages

void QBTSequenceViewController::setStorypointAction(QObject* sender)
{
    // Any other sender keeps the current page but still asks the delegate and reports the change.
    qint64 target = m_currentStorypoint;
    if (sender == m_prev) {
        if (m_currentStorypoint == 0)
            return;
        --target;
    } else if (sender == m_next) {
        if (m_currentStorypoint >= m_numberOfStorypoints - 1)
            return;
        ++target;
    }
    // The delegate may refuse the change, in which case nothing moves and no change is reported.
    if (m_delegate && !m_delegate->sequenceViewControllerShouldChangeCurrentStorypoint(target))
        return;
    setCurrentStorypoint(target);
    if (m_delegate)
        m_delegate->sequenceViewControllerDidChangeCurrentStorypoint(target);
}

void QBTSequenceViewController::selectToolAction()
{
    // Segment 1 is the blade; anything else, including no selection, gives the select tool.
    m_seqView->setToolID(m_toolSeg->selectedSegment() == 1 ? QStringLiteral("blade") : QStringLiteral("select"));
}

QBTClipBaseElementPtr QBTSequenceViewController::pageMarkersElement() const
{
    auto* sequence = dynamic_cast<QBTSequenceFragment*>(m_fragment.get());
    const QBTClipContainerPtr markers = sequence ? sequence->pageMarkersTrack() : nullptr;
    const QList<QBTClipBaseElementPtr> entries = markers ? markers->clipsAndGaps() : QList<QBTClipBaseElementPtr>();
    // The last entry of the page-markers track; null for non-sequence screens, a missing track or
    // an empty track.
    return entries.isEmpty() ? nullptr : entries.constLast();
}

void QBTSequenceViewController::_setSeqDuration(qint64 count)
{
    auto* sequence = dynamic_cast<QBTSequenceFragment*>(m_fragment.get());
    const QBTClipBaseElementPtr last = pageMarkersElement();
    if (!sequence || !last)
        return;
    const QBTClipContainerPtr markers = sequence->pageMarkersTrack();
    const qint64 old = sequence->durationInClipPoints();
    // The page count is kept at one or more and written as the length of the last marker element.
    count = std::max<qint64>(1, count);
    last->setDurationInClipPoints(count);
    last->setNeedsLayout(true);
    // When pages are removed, only the first entry of each other non-empty track is trimmed. For
    // example, going from 5 to 3 pages cuts a first element of length 4 down to 3; later entries
    // stay as they are.
    if (count < old) {
        for (const QBTClipContainerPtr& track : sequence->tracks()) {
            if (track == markers || track->clipsAndGaps().isEmpty())
                continue;
            const QBTClipBaseElementPtr first = track->clipsAndGaps().constFirst();
            if (first && first->durationInClipPoints() > count)
                first->setDurationInClipPoints(count);
        }
    }
    // finishTrackResize re-sets the same screen, so the page count is re-read and the current page
    // is clamped to it.
    finishTrackResize();
}

void QBTSequenceViewController::addStorypointAction()
{
    const QBTClipBaseElementPtr last = pageMarkersElement();
    if (!last)
        return;
    const qint64 before = last->durationInClipPoints();
    _setSeqDuration(m_numberOfStorypoints + 1);
    // An undo step is registered only if the marker's length actually changed, so a refused or
    // failed resize leaves no empty undo entry.
    if (last->durationInClipPoints() != before) {
        registerPageCountUndo(before);
        if (ZWUndoManager* undo = undoManager())
            undo->setActionName(kAddPageActionName);
    }
}

void QBTSequenceViewController::registerPageCountUndo(qint64 length)
{
    // Registers setting the marker back to this length; the step targets the pane, so
    // unbindDocument removes it.
    if (ZWUndoManager* undo = undoManager())
        undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)),
                           [this, length](const QVariant&) { applyPageCountFromUndo(length); });
}

void QBTSequenceViewController::applyPageCountFromUndo(qint64 length)
{
    const QBTClipBaseElementPtr last = pageMarkersElement();
    if (!last)
        return;
    // The marker's current length is registered first, so running the undo registers its redo.
    // Tracks are not trimmed on this path.
    registerPageCountUndo(last->durationInClipPoints());
    last->setDurationInClipPoints(std::max<qint64>(1, length));
    last->setNeedsLayout(true);
    finishTrackResize();
}

void QBTSequenceViewController::deleteStorypointAction()
{
    auto* sequence = dynamic_cast<QBTSequenceFragment*>(m_fragment.get());
    const QBTClipBaseElementPtr last = pageMarkersElement();
    if (m_numberOfStorypoints <= 1 || !sequence || !last)
        return;
    const std::shared_ptr<ZWPrompter> prompter = ZWPrompter::current();
    // Without a prompter the answer is 1, which is not the first button, so no page is deleted.
    // Answer 0 is "Delete state".
    const int answer =
        prompter ? prompter->runAlert(ZWAlertStyle::Informational, QStringLiteral("Delete this state?"),
                                      QStringLiteral("'State %1' will be deleted.\n\nDelete action cannot be undone.")
                                          .arg(m_currentStorypoint + 1),
                                      {QStringLiteral("Delete state"), QStringLiteral("Don't Delete")}, m_root)
                 : 1;
    if (answer != 0)
        return;
    // The page count drops by one. No undo step is registered, as the alert tells the user.
    last->setDurationInClipPoints(std::max<qint64>(1, m_numberOfStorypoints - 1));
    last->setNeedsLayout(true);
    const QBTClipContainerPtr markers = sequence->pageMarkersTrack();
    QList<QBTClipContainerPtr> emptied;
    for (const QBTClipContainerPtr& container : sequence->tracks()) {
        auto* track = dynamic_cast<QBTTrack*>(container.get());
        if (container == markers || !track || track->clipsAndGaps().isEmpty())
            continue;
        // The element at the current page is deleted from every QBTTrack except the markers track
        // and empty tracks.
        track->deleteClipAtSequencePosition(m_currentStorypoint);
        // Tracks left with no actual clips are collected and removed from the sequence after the
        // loop, so the loop does not remove entries from the list it walks.
        if (track->numberOfActualClips() == 0)
            emptied.append(container);
    }
    if (!emptied.isEmpty()) {
        for (const QBTClipContainerPtr& container : std::as_const(emptied))
            sequence->removeClipContainer(container);
        _didModifyTracks();
    }
    finishTrackResize();
}

void QBTSequenceViewController::_didModifyTracks()
{
    // The grid and outline are rebuilt first. Then the current page (for a sequence) or the clips
    // (for other screens) are applied to the patch, and the screen is laid out.
    _updateSequenceDisplay();
    if (!m_fragment)
        return;
    if (auto* sequence = dynamic_cast<QBTSequenceFragment*>(m_fragment.get()))
        sequence->applyCurrentSequencePositionToSublayers(m_currentStorypoint);
    else
        m_fragment->applyClipsToPatch();
    // After the layout, a focus-element notification is posted on the document, so the pane's own
    // observer re-runs documentFocusElementDidChange.
    m_fragment->performClipLayoutForFormat(m_fragment->screenFormatInEditing());
    if (m_document)
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(m_document));
}

void QBTSequenceViewController::finishTrackResize()
{
    if (!m_fragment)
        return;
    // A local shared pointer keeps the screen alive while setFragment releases and retakes
    // m_fragment. Passing the same screen keeps the current page, clamped to the new page count.
    const QBTFragmentPtr screen = m_fragment;
    screen->contentsDidChangeForClipContainerGroups();
    if (m_delegate)
        m_delegate->trackContentsInSequenceDidChange();
    setFragment(screen.get());
    if (m_delegate)
        m_delegate->sequenceViewControllerDidChangeCurrentStorypoint(m_currentStorypoint);
}

// --- the grid's edits

void QBTSequenceViewController::didDragTrackContentsInSequenceView(QBTSequenceView* view)
{
    // The grid's record holds the track's entries and the element's length from the press. A move
    // only redisplays, while a resize goes through finishTrackResize to re-read the page count.
    registerDragUndo(view->lastDragRecord(), false);
    finishTrackMove();
}

void QBTSequenceViewController::didResizeTracksInSequenceView(QBTSequenceView* view)
{
    registerDragUndo(view->lastDragRecord(), true);
    finishTrackResize();
}

void QBTSequenceViewController::finishTrackMove()
{
    // The grid and outline are rebuilt, and the delegate hears the unchanged current page so it
    // can redraw for the moved elements.
    _updateSequenceDisplay();
    if (m_delegate)
        m_delegate->sequenceViewControllerDidChangeCurrentStorypoint(m_currentStorypoint);
}

void QBTSequenceViewController::registerDragUndo(const QBTSequenceDragRecord& record, bool resize)
{
    ZWUndoManager* undo = undoManager();
    // Records the grid marks as invalid are skipped, so no undo step is registered for them.
    if (!undo || !record.isValid())
        return;
    // The record is captured by value. When undone, the track's present entries and length are
    // saved as the redo record, the old ones are applied, and the redo is registered with the same
    // kind.
    undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)), [this, record, resize](const QVariant&) {
        // The way back is the track as it is now.
        const QBTSequenceDragRecord current{record.track, record.element, record.track->clipsAndGaps(),
                                            record.element->durationInClipPoints()};
        record.apply();
        registerDragUndo(current, resize);
        if (resize)
            finishTrackResize();
        else
            finishTrackMove();
    });
    undo->setActionName(resize ? kResizeActionName : kMoveActionName);
}

// --- selection

void QBTSequenceViewController::postProjectLevelSelection(const QVariantList& clips)
{
    if (!m_document)
        return;
    // The selection names the current screen as the selected project node and carries the pane as
    // sender, so projectLevelSelectionDidChange ignores the echo.
    QVariantList screens;
    if (m_fragment)
        screens.append(ZWVariant(std::static_pointer_cast<ZWObject>(m_fragment)));
    ZWNotificationCenter::defaultCenter().post(
        kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(m_document),
        {{kSelectedProjectNodesKey, screens}, {kSelectedClipsKey, clips}, {kSenderKey, senderValue(this)}});
}

void QBTSequenceViewController::_postSelectionDidChangeNotif()
{
    if (!m_fragment)
        return;
    const QList<ZWObjectPtr> tracks = m_seqView->selectedTracks();
    const std::set<qint64> columns = m_seqView->selectedColumns();
    // The delegate hears the selected columns only when exactly one row is selected.
    if (tracks.size() == 1 && m_delegate)
        m_delegate->sequenceViewControllerClipContainerWasSelected(QList<qint64>(columns.begin(), columns.end()));
    QVariantList clips;
    for (const ZWObjectPtr& object : tracks) {
        QBTClipBaseElementPtr element;
        // A track contributes the element in effect at the first selected column, or nothing when
        // no column is selected. A single container contributes its element, and group rows
        // contribute nothing.
        if (auto* track = dynamic_cast<QBTTrack*>(object.get()))
            element = columns.empty() ? nullptr : track->clipInEffectAtSequencePosition(*columns.begin());
        else if (auto* single = dynamic_cast<QBTSingleClipContainer*>(object.get()))
            element = single->clip();
        if (element)
            clips.append(ZWVariant(std::static_pointer_cast<ZWObject>(element)));
    }
    postProjectLevelSelection(clips);
}

void QBTSequenceViewController::sequenceViewSelectionDidChange(QBTSequenceView* view)
{
    const bool hadFocus = view->hasFocus();
    // Clearing the outline's selection fires its selection signal, which posts the outline
    // selection before the grid's selection is posted.
    m_outline->clearSelection();
    _postSelectionDidChangeNotif();
    // Focus goes back to the grid if it had focus and the outline clearing took it away.
    if (hadFocus && !view->hasFocus())
        view->setFocus(Qt::OtherFocusReason);
}

void QBTSequenceViewController::projectLevelSelectionDidChange(const ZWNotification& notification)
{
    // The pane's own posts are ignored, so a selection made here does not come back and reset the
    // grid.
    if (isFromSender(notification, this))
        return;
    QList<QBTClipBaseElementPtr> elements;
    for (const QVariant& value : notification.userInfo().value(kSelectedClipsKey).toList()) {
        if (auto element = ZWObjectFromVariant<QBTClipBaseElement>(value))
            elements.append(element);
    }
    _selectClipsInSequenceView(elements);
}

void QBTSequenceViewController::_selectClipsInSequenceView(const QList<QBTClipBaseElementPtr>& elements)
{
    QList<ZWObjectPtr> tracks;
    qint64 column = VivuNotFound;
    for (const QBTClipBaseElementPtr& element : elements) {
        const ZWObjectPtr container = element->clipContainer();
        tracks.append(container);
        const auto* holder = dynamic_cast<const QBTClipContainer*>(container.get());
        // The column is recomputed for every element, so the last element decides it. An element
        // outside any QBTClipContainer gives VivuNotFound.
        column = holder ? firstPageOfElement(*holder, *element) : VivuNotFound;
    }
    m_seqView->selectTracks(tracks, false);
    // VivuNotFound clears the column selection; otherwise the grid selects that single page.
    m_seqView->setSelectedColumns(column == VivuNotFound ? std::set<qint64>() : std::set<qint64>{column});
}

QList<ZWObjectPtr> QBTSequenceViewController::_selectedOutlineItems() const
{
    return selectedOutlineItems(*m_outline, *m_outlineModel);
}

QList<ZWObjectPtr> QBTSequenceViewController::_selectedTracks() const
{
    // The outline's items come first in display order, followed by grid rows not already listed.
    QList<ZWObjectPtr> tracks = selectedOutlineItems(*m_outline, *m_outlineModel);
    for (const ZWObjectPtr& object : m_seqView->selectedTracks()) {
        if (!tracks.contains(object))
            tracks.append(object);
    }
    return tracks;
}

// --- double click, nudge, focus

void QBTSequenceViewController::doubleClickInSequenceView(QBTSequenceView* view)
{
    // A double click does nothing while an element is focused, or when no row or no column is
    // selected.
    if (m_document && m_document->clipInFocus())
        return;
    const QList<ZWObjectPtr> tracks = view->selectedTracks();
    const std::set<qint64> columns = view->selectedColumns();
    if (tracks.isEmpty() || columns.empty())
        return;
    // The last selected row and the first selected column decide the page and the element.
    const ZWObjectPtr container = tracks.constLast();
    const qint64 column = *columns.begin();
    // The page changes only if the delegate allows it; the element is opened either way.
    if (!m_delegate || m_delegate->sequenceViewControllerShouldChangeCurrentStorypoint(column)) {
        setCurrentStorypoint(column);
        if (m_delegate)
            m_delegate->sequenceViewControllerDidChangeCurrentStorypoint(column);
    }
    QBTClipBaseElementPtr element;
    if (auto* track = dynamic_cast<QBTTrack*>(container.get()))
        element = track->clipInEffectAtSequencePosition(column);
    else if (auto* single = dynamic_cast<QBTSingleClipContainer*>(container.get()))
        element = single->clip();
    if (!element)
        return;
    // Text elements are never focused from here; the user is told to edit them in the Canvas view.
    if (dynamic_cast<QBTExpandingTextClip*>(element.get())) {
        if (const std::shared_ptr<ZWPrompter> prompter = ZWPrompter::current())
            prompter->runAlert(ZWAlertStyle::Informational,
                               QStringLiteral("To edit a text element, double-click it in the Canvas view."), QString(),
                               {QStringLiteral("Ok")}, m_root);
        return;
    }
    // The element must allow content editing, and a document is needed to hold the focus.
    if (!element->allowsContentEditing() || !m_document)
        return;
    // Setting the focus and posting the notification make documentFocusElementDidChange switch the
    // pane into focus mode.
    m_document->setClipInFocus(element.get());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(m_document));

    std::shared_ptr<VivuShapeLayer> layer;
    // Only graphic and expanding-box elements go on to select a sub-object, using their base shape
    // layer.
    if (auto* graphic = dynamic_cast<QBTGraphicClip*>(element.get()))
        layer = graphic->baseShapeLayer();
    else if (auto* box = dynamic_cast<QBTExpandingBoxClip*>(element.get()))
        layer = box->baseShapeLayer();
    else
        return;
    const VivuLayerOwnedBaseNodePtr node = layer ? layer->sourceNode() : nullptr;
    QVariantList selected;
    // The first shape of a shapes node is selected; another node type, or an empty one, gives an
    // empty selection.
    if (auto* shapes = dynamic_cast<VivuShapesNode*>(node.get()); shapes && !shapes->shapes().isEmpty())
        selected.append(ZWVariant(std::static_pointer_cast<ZWObject>(shapes->shapes().constFirst())));
    // The selection travels as the notification's object.
    QObject selection;
    // A temporary QObject carries the selected objects, the layer and the node as dynamic
    // properties. It is the notification's object, with the pane as sender.
    selection.setProperty("selectedObjects", selected);
    selection.setProperty("layer", layer ? ZWVariant(std::static_pointer_cast<ZWObject>(layer)) : QVariant());
    selection.setProperty("node", node ? ZWVariant(std::static_pointer_cast<ZWObject>(node)) : QVariant());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentSubObjectSelectionDidChangeNotification, ZWObjectRef(&selection),
                                               {{kSenderKey, senderValue(this)}});
}

void QBTSequenceViewController::nudgeKeyboardActionOutsideSequenceView(QBTSequenceView*, const QPointF& amount)
{
    if (m_delegate)
        m_delegate->sequenceViewControllerMayNudgeCanvasSelectionBy(amount);
}

void QBTSequenceViewController::documentFocusElementDidChange()
{
    QBTClipBaseElement* element = m_document ? m_document->clipInFocus() : nullptr;
    QWidget* bar = m_breadcrumb->view();
    QWidget* contents = m_elementContents->view();
    auto* column = qobject_cast<QVBoxLayout*>(m_root->layout());
    // The flag keeps the widgets from being inserted twice while the focus moves from one element
    // to another.
    if (element && !m_inFocusMode) {
        m_inFocusMode = true;
        // The bar at the top of the pane's view, the element's contents under it, the track editor hidden.
        column->insertWidget(0, bar);
        // The contents go just above seqBox with stretch 1; the bar goes at the top of the column.
        column->insertWidget(column->indexOf(m_seqBox), contents, 1);
        bar->show();
        contents->show();
        m_seqBox->hide();
    } else if (!element && m_inFocusMode) {
        // Leaving focus mode takes both widgets out of the layout, hides them and unparents them.
        // The controllers in m_breadcrumb and m_elementContents keep their views.
        m_inFocusMode = false;
        column->removeWidget(bar);
        column->removeWidget(contents);
        bar->hide();
        contents->hide();
        bar->setParent(nullptr);
        contents->setParent(nullptr);
        m_seqBox->show();
    }
    // The contents pane always gets the current element, including null when focus is cleared.
    m_elementContents->setElement(element);
    if (!element)
        return;
    // The breadcrumb label is restyled on every focus change. The drop shadow effect is added once
    // and then reused.
    QLabel* info = m_breadcrumb->info();
    info->setText(QStringLiteral("Viewing contents of element \"%1\"").arg(element->name()));
    QFont font = info->font();
    font.setBold(true);
    font.setPointSizeF(10);
    info->setFont(font);
    ZWSetTextColorForControl(deviceWhite(1.0, 0.99), info);
    if (!info->graphicsEffect()) {
        auto* shadow = new QGraphicsDropShadowEffect(info);
        shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.6f));
        shadow->setBlurRadius(4);
        shadow->setOffset(0, 0);
        info->setGraphicsEffect(shadow);
    }
}

void QBTSequenceViewController::breadcrumbControllerReturnByNumberOfLevels(QBTBreadcrumbViewController*, qint64)
{
    // The number of levels is not used: any return leaves focus mode entirely.
    if (!m_document)
        return;
    QList<QBTClipBaseElementPtr> elements;
    QVariantList clips;
    // The focused element is selected in the grid before focus is cleared, so the grid shows where
    // the user was.
    if (QBTClipBaseElement* focus = m_document->clipInFocus()) {
        if (auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(focus->weak_from_this().lock())) {
            elements.append(element);
            clips.append(ZWVariant(std::static_pointer_cast<ZWObject>(element)));
        }
    }
    _selectClipsInSequenceView(elements);
    // Focus is cleared only if still set. The screen is then laid out and the focus change posted,
    // which restores the track editor.
    if (m_document->clipInFocus()) {
        m_document->setClipInFocus(nullptr);
        if (m_fragment)
            m_fragment->performClipLayoutForFormat(m_fragment->screenFormatInEditing());
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(m_document));
    }
    // The focused element, or an empty list, is posted as the project-level selection.
    postProjectLevelSelection(clips);
}

// --- changes

void QBTSequenceViewController::appPatchWasModified(const ZWNotification& notification)
{
    auto* sequence = dynamic_cast<QBTSequenceFragment*>(m_fragment.get());
    // Only sequences that grow from a source data sheet react, and only when the modified node is
    // that sheet.
    if (!sequence || !sequence->makesAutoexpandingSequenceFromDataSheet() || !sequence->sourceDataSheet())
        return;
    const ZWObjectPtr modified = ZWObjectFromVariant(notification.userInfo().value(QStringLiteral("modifiedNode")));
    // Re-setting the same screen rebuilds the pages and keeps the current page, clamped to the new
    // count.
    if (modified && modified == std::static_pointer_cast<ZWObject>(sequence->sourceDataSheet()))
        setFragment(m_fragment.get());
}

void QBTSequenceViewController::patchWasModified(const ZWNotification& notification)
{
    if (isFromSender(notification, this))
        return;
    const QVariantMap& info = notification.userInfo();
    const ZWObjectPtr modified = ZWObjectFromVariant(info.value(QStringLiteral("modifiedNode")));
    // The grid and outline are rebuilt for layer changes, flow-property changes, or any change to
    // an image source node; other patch changes are ignored.
    if (info.contains(QStringLiteral("layersWereModified")) || info.contains(QStringLiteral("didChangeLayoutFlowProperties")) ||
        dynamic_cast<VivuImageSourceNode*>(modified.get()))
        _updateSequenceDisplay();
}

void QBTSequenceViewController::clipContainersWereModified(const ZWNotification& notification)
{
    // Container-list changes posted by this pane are skipped.
    if (!isFromSender(notification, this))
        _updateSequenceDisplay();
}

// --- commands

bool QBTSequenceViewController::handleAction(const QString& selector, QObject* sender, QWidget*)
{
    // While an element is focused, every command goes to the element-contents pane and its result
    // is returned.
    if (m_document && m_document->clipInFocus())
        return m_elementContents->handleAction(selector, sender, m_root->window());
    // Delete removes tracks when the outline has focus and elements otherwise. Known selectors
    // return true; anything else returns false.
    if (selector == QLatin1String("duplicateSelected:"))
        _duplicateSelectedTracks();
    else if (selector == QLatin1String("delete:"))
        m_outline->hasFocus() ? deleteTrackAction() : deleteClipAction();
    else if (selector == QLatin1String("copy:"))
        _copySelectedTracksToClipboard();
    else if (selector == QLatin1String("paste:"))
        _pasteTracksFromClipboard();
    else if (selector == QLatin1String("makeDefaultBackgroundShape:"))
        makeDefaultBackgroundShape();
    else if (selector == QLatin1String("mergeSelectedElements:"))
        mergeSelectedElements();
    else if (selector == QLatin1String("addStorypointAction:"))
        addStorypointAction();
    else if (selector == QLatin1String("deleteStorypointAction:"))
        deleteStorypointAction();
    else
        return false;
    return true;
}

// --- the split view

double QBTSequenceViewController::constrainMinCoordinate(double proposed)
{
    return std::max(proposed, kMinDividerPosition);
}

double QBTSequenceViewController::constrainMaxCoordinate(double proposed)
{
    return std::min(proposed, kMaxDividerPosition);
}

void QBTSequenceViewController::placeRuler()
{
    QWidget* strip = m_ruler->parentWidget();
    // Over the grid's scroll area, so the ruler's pages stand over the grid's columns.
    const int x = strip->mapFrom(m_root, m_seqScroll->mapTo(m_root, QPoint(0, 0))).x();
    // The ruler runs from that x to the strip's right edge; a negative width is held at zero.
    m_ruler->setGeometry(x, m_ruler->y(), std::max(0, strip->width() - x), m_ruler->height());
}

void QBTSequenceViewController::splitViewDidResizeSubviews()
{
    // Without both parents, nothing is placed or saved; the condition is logged.
    if (!m_ruler->parentWidget() || !m_seqScroll->parentWidget()) {
        ZWLog(QStringLiteral("** %s: views are not in containers"), ZW_METHOD_NAME);
        return;
    }
    placeRuler();
    // The outline width is saved only after the reveal animation and while the split is wider than
    // 400 points.
    if (m_viewVisible && m_split->width() > 400)
        ZWUserDefaults::standardUserDefaults()->setDouble(double(m_split->sizes().value(0)), kOutlineWidthKey);
}

void QBTSequenceViewController::_restoreOutlineSize()
{
    double width = ZWUserDefaults::standardUserDefaults()->doubleForKey(kOutlineWidthKey);
    // A saved width is used only in 200…600. Anything else, including 0 and NaN, falls back to
    // kDefaultOutlineWidth; a stored 150, for example, gives the default.
    if (!(width >= 200 && width <= 600))
        width = kDefaultOutlineWidth;
    // The right pane gets the split's width minus the handle and the outline width, never less
    // than zero.
    const int total = std::max(m_split->width() - m_split->handleWidth(), 0);
    m_split->setSizes({int(width), std::max(0, total - int(width))});
    splitViewDidResizeSubviews();
}

// --- the track outline

void QBTSequenceViewController::reloadOutline()
{
    // The flag keeps the expansions and selection changes of the rebuild from updating
    // m_collapsedGroups or posting a selection.
    m_reloadingOutline = true;
    m_outlineModel->reload();
    // The recursion opens groups the user did not collapse and boxes marked expanded, and descends
    // only into opened items.
    const std::function<void(const QModelIndex&)> expand = [&](const QModelIndex& parent) {
        for (int row = 0; row < m_outlineModel->rowCount(parent); ++row) {
            const QModelIndex index = m_outlineModel->index(row, 0, parent);
            const ZWObjectPtr item = m_outlineModel->itemForIndex(index);
            bool open = false;
            if (auto* group = dynamic_cast<QBTClipContainerGroup*>(item.get()))
                open = !m_collapsedGroups.contains(group);
            else if (auto* container = dynamic_cast<QBTClipContainer*>(item.get()))
                open = container->isBoxContainer() && container->containerIsExpandedInUI();
            if (open) {
                m_outline->expand(index);
                expand(index);
            }
        }
    };
    expand(QModelIndex());
    // Index widgets are lost when the model reloads, so the flag cells are installed again for
    // every row.
    installFlagCells(QModelIndex());
    m_reloadingOutline = false;
}

void QBTSequenceViewController::installFlagCells(const QModelIndex& parent)
{
    using Model = QBTSequenceOutlineModel;
    // Each row gets a cell in the visible, locked and flow columns. The cell's tip and image come
    // from the model's tooltip and decoration data.
    for (int row = 0; row < m_outlineModel->rowCount(parent); ++row) {
        const QModelIndex first = m_outlineModel->index(row, 0, parent);
        const auto container = std::dynamic_pointer_cast<QBTClipContainer>(m_outlineModel->itemForIndex(first));
        for (int column : {int(Model::VisibleColumn), int(Model::LockedColumn), int(Model::FlowColumn)}) {
            const QModelIndex index = first.siblingAtColumn(column);
            auto* cell = new QBTTrackFlagsTableCellView;
            cell->setObjectName(Model::columnIdentifier(column));
            cell->setToolTip(index.data(Qt::ToolTipRole).toString());
            ZWImageView* image = cell->imageView();
            // Group rows, containers disabled from editing and containers outside the scroll flow have
            // no action.
            const bool acts = container && (column != Model::VisibleColumn || !container->isDisabledFromElementListEditing())
                              && (column != Model::FlowColumn || [&] {
                                     const QBTClipContainerGroupPtr group = m_fragment->groupForClipContainer(container);
                                     return group && group->placesClipsInLayoutFlow();
                                 }());
            // Only containers get an action. Group rows and the exempt cases get a cell that only
            // shows the model's image.
            if (acts) {
                image->setTarget(this);
                // The action holds the container weakly and does nothing once it is gone, so the
                // outline's cells do not keep containers alive.
                const std::weak_ptr<QBTClipContainer> weak = container;
                image->setAction([this, column, weak](QObject*, ZWImageView*) {
                    const QBTClipContainerPtr item = weak.lock();
                    if (!item)
                        return;
                    if (column == Model::VisibleColumn)
                        toggleClipContainerHidden(item);
                    else if (column == Model::LockedColumn)
                        toggleClipContainerLocked(item);
                    else
                        toggleClipContainerContributesToLayoutFlow(item);
                });
            }
            // The image is taken once, when the cell is made; after a toggle, outlineEditDidFinish
            // reloads the outline, which installs new cells.
            image->setImage(index.data(Qt::DecorationRole).value<QImage>());
            m_outline->setIndexWidget(index, cell);
        }
        // Children are handled in the same way, collapsed or not, so expanding later needs no new
        // cells for them.
        if (m_outlineModel->rowCount(first) > 0)
            installFlagCells(first);
    }
}

void QBTSequenceViewController::outlineItemExpansionChanged(const QModelIndex& index, bool expanded)
{
    // Expansion changes made by reloadOutline, or made with no screen, are ignored.
    if (m_reloadingOutline || !m_fragment)
        return;
    const ZWObjectPtr item = m_outlineModel->itemForIndex(index);
    // A group's state goes into m_collapsedGroups, which survives reloads of the same screen. The
    // grid's expanded set is updated and resized without a full rebuild.
    if (auto* group = dynamic_cast<QBTClipContainerGroup*>(item.get())) {
        QSet<const QBTClipContainerGroup*> groups = m_seqView->expandedGroups();
        if (expanded) {
            m_collapsedGroups.remove(group);
            groups.insert(group);
        } else {
            m_collapsedGroups.insert(group);
            groups.remove(group);
        }
        m_seqView->setExpandedGroups(groups);
        _updateSeqViewSize();
    } else if (const auto box = std::dynamic_pointer_cast<QBTClipContainer>(item)) {
        box->setContainerIsExpandedInUI(expanded);
        _updateSeqViewVisibleTracksForGroup(m_fragment->groupForClipContainer(box));
        if (expanded)
            installFlagCells(index);
    }
}

void QBTSequenceViewController::_updateSeqViewVisibleTracksForGroup(const QBTClipContainerGroupPtr& group)
{
    if (!group)
        return;
    // Only this group's row list is replaced; setFragment on the grid then rebuilds its hover
    // rectangles for the new rows.
    m_seqView->visibleTracksByGroup()[group->name()] = _groupContentsIncludingExpandedBoxes(*group);
    m_seqView->setFragment(m_fragment);
    _updateSeqViewSize();
}

void QBTSequenceViewController::textFieldDidBecomeFirstResponder(ZWAltEditTextField* field)
{
    // When the field has alternative text for editing, it replaces the shown text and is selected
    // whole; otherwise the field is left as it is.
    if (!field->alternativeTextForEdit().isEmpty()) {
        field->setText(field->alternativeTextForEdit());
        field->selectAll();
    }
}

void QBTSequenceViewController::outlineSelectionDidChange()
{
    if (!m_document || !m_fragment)
        return;
    QVariantList chosen;
    for (const ZWObjectPtr& item : selectedOutlineItems(*m_outline, *m_outlineModel))
        chosen.append(ZWVariant(item));
    // Outline selections go under their own key with the screen as the node; the pane is named as
    // sender.
    ZWNotificationCenter::defaultCenter().post(
        kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(m_document),
        {{kSelectedProjectNodesKey, QVariantList{ZWVariant(std::static_pointer_cast<ZWObject>(m_fragment))}},
         {QStringLiteral("selectedClipContainersOrGroups"), chosen},
         {kSenderKey, senderValue(this)}});
}

void QBTSequenceViewController::renameClipContainer(const QBTClipContainerPtr& container, const QString& name)
{
    if (!m_fragment || !container)
        return;
    // Only a non-empty, changed name is applied, after the screen validates it, as an undoable
    // edit.
    if (!name.isEmpty() && name != container->name()) {
        applyKeyEdits({{container, QStringLiteral("name"), m_fragment->validateClipContainerName(name)}},
                      kRenameTrackActionName, OutlineFollowUp::Metadata, {container});
        return;
    }
    // An empty or unchanged name still refreshes the grid and reloads the outline, so the row
    // shows the stored name again.
    outlineEditDidFinish(OutlineFollowUp::Metadata, {container});
}

void QBTSequenceViewController::toggleClipContainerLocked(const QBTClipContainerPtr& container)
{
    // The lock flips in one undoable edit; the Lock follow-up only reloads the outline.
    applyKeyEdits({{container, QStringLiteral("lockedByUser"), !container->isLockedByUser()}}, kLockTrackActionName,
                  OutlineFollowUp::Lock, {container});
}

void QBTSequenceViewController::toggleClipContainerHidden(const QBTClipContainerPtr& container)
{
    QList<KeyEdit> edits;
    const QString hidden = QStringLiteral("hiddenByUser");
    const QString exported = QStringLiteral("exportsAsInvisible");
    // Containers the model calls non-visual only flip hidden.
    if (QBTSequenceOutlineModel::isNonVisual(*container)) {
        edits = {{container, hidden, !container->isHiddenByUser()}};
    } else if (container->isHiddenByUser()) {
        edits = {{container, hidden, false}, {container, exported, false}};
    } else if (!container->exportsAsInvisible()) {
        edits = {{container, exported, true}};
    } else {
        edits = {{container, exported, false}, {container, hidden, true}};
    }
    applyKeyEdits(edits, kTrackVisibilityActionName, OutlineFollowUp::Layout, {container});
}

void QBTSequenceViewController::toggleClipContainerContributesToLayoutFlow(const QBTClipContainerPtr& container)
{
    // Only containers whose group places clips in the layout flow can change; the flag cell's
    // action is withheld for the others.
    const QBTClipContainerGroupPtr group = m_fragment ? m_fragment->groupForClipContainer(container) : nullptr;
    if (!group || !group->placesClipsInLayoutFlow())
        return;
    const QList<QBTClipBaseElementPtr> elements = container->clips();
    // If any element contributes, all are set not to contribute; if none does, all are set to
    // contribute. A container with no elements gives no edits.
    const bool anyContributes = std::any_of(elements.begin(), elements.end(),
                                            [](const QBTClipBaseElementPtr& e) { return e->contributesToLayoutFlow(); });
    QList<KeyEdit> edits;
    for (const QBTClipBaseElementPtr& element : elements)
        edits.append({element, QStringLiteral("contributesToLayoutFlow"), !anyContributes});
    applyKeyEdits(edits, kScrollFlowActionName, OutlineFollowUp::LayoutFlow, {container});
}

void QBTSequenceViewController::applyKeyEdits(const QList<KeyEdit>& edits, const QString& actionName,
                                              OutlineFollowUp followUp, const QList<QBTClipContainerPtr>& containers)
{
    if (edits.isEmpty()) {
        // Nothing to change (a track without elements): laid out and posted all the same, no undo step.
        outlineEditDidFinish(followUp, containers);
        return;
    }
    QList<KeyEdit> previous;
    for (const KeyEdit& edit : edits) {
        // Old values are prepended, so undo restores them in reverse order. For edits (exported
        // false, hidden true), undo sets hidden back first and then exported.
        previous.prepend({edit.object, edit.key, edit.object->valueForKey(edit.key)});
        edit.object->setValueForKey(edit.value, edit.key);
    }
    if (ZWUndoManager* undo = undoManager()) {
        // The undo step calls applyKeyEdits with the old values, which registers the redo with the
        // same name and follow-up.
        undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)), [this, previous, actionName, followUp, containers](const QVariant&) {
            applyKeyEdits(previous, actionName, followUp, containers);
        });
        undo->setActionName(actionName);
    }
    outlineEditDidFinish(followUp, containers);
}

void QBTSequenceViewController::outlineEditDidFinish(OutlineFollowUp followUp, const QList<QBTClipContainerPtr>& containers)
{
    if (!m_fragment)
        return;
    // Lock changes only reload the outline. Metadata changes refresh the grid and post the
    // containers' entries. Layout changes lay the screen out first, and flow changes also set
    // didChangeLayoutFlowProperties.
    switch (followUp) {
    case OutlineFollowUp::Lock:
        break;
    case OutlineFollowUp::Metadata:
        m_seqView->setFragment(m_fragment);
        postPatchModified({{QStringLiteral("metadataModifiedForClips"), entriesAsVariants(containers)}});
        break;
    case OutlineFollowUp::Layout:
    case OutlineFollowUp::LayoutFlow: {
        m_fragment->performClipLayoutForFormat(m_fragment->screenFormatInEditing());
        QVariantMap info{{QStringLiteral("layoutModifiedForClips"), entriesAsVariants(containers)}};
        if (followUp == OutlineFollowUp::LayoutFlow)
            info.insert(QStringLiteral("didChangeLayoutFlowProperties"), true);
        postPatchModified(info);
        break;
    }
    }
    // Every follow-up ends with reloading the outline, so its names and flag images show the new
    // values.
    reloadOutline();
}

void QBTSequenceViewController::postPatchModified(const QVariantMap& info)
{
    // Nothing is posted for a screen without a tiled patch. The pane is added as sender, so
    // patchWasModified skips the echo.
    const auto patch = m_fragment ? m_fragment->tiledPatch() : nullptr;
    if (!patch)
        return;
    QVariantMap userInfo = info;
    userInfo.insert(kSenderKey, senderValue(this));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(patch.get()), userInfo);
}

// --- reordering tracks

namespace {

// One element's rules for the four edges and its flow flags.
struct ElementLayoutState {
    // Held weakly: an element deleted after the snapshot is skipped on undo. Rules are kept by
    // edge number as copies, so later edits to the live rules do not change the snapshot.
    std::weak_ptr<QBTClipBaseElement> element;
    QList<QPair<quint64, QBTLayoutRulePtr>> rules;
    bool follows = false;
    bool contributes = false;
};

// A whole screen's track order. Group contents are held by group name, each container is kept with
// its containing box (held weakly), and each element has its layout state.
struct TrackOrderState {
    QList<QPair<QString, QList<QBTClipContainerPtr>>> groups;
    QList<QPair<QBTClipContainerPtr, std::weak_ptr<QBTClipContainer>>> boxes;
    QList<ElementLayoutState> elements;
};

// Captures edges 1 through 4. Only edges that have a priority rule are recorded, so undo does not
// touch an edge that had none.
TrackOrderState captureTrackOrder(const QBTFragment& screen)
{
    TrackOrderState state;
    for (const QBTClipContainerGroupPtr& group : screen.clipContainerGroups()) {
        state.groups.append({group->name(), group->contents()});
        for (const QBTClipContainerPtr& container : group->contents()) {
            state.boxes.append({container, container->containingBox()});
            for (const QBTClipBaseElementPtr& element : container->clips()) {
                ElementLayoutState entry{element, {}, element->followsLayoutFlow(), element->contributesToLayoutFlow()};
                for (quint64 edge = 1; edge <= 4; ++edge) {
                    if (const QBTLayoutRulePtr rule = element->priorityRuleForEdge(edge))
                        entry.rules.append({edge, std::dynamic_pointer_cast<QBTLayoutRule>(rule->copyObject())});
                }
                state.elements.append(entry);
            }
        }
    }
    return state;
}

// The smallest screen-relative offsets of the first elements' left and top rules (0 without any), and
// every such rule of the containers' elements moved by them.
void realignInsideBox(const QList<QBTClipContainerPtr>& moved, const QBTClipContainerPtr& box)
{
    // A box with no actual element leaves the moved containers' rules as they are.
    if (!box->firstActualClip())
        return;
    std::optional<double> left;
    std::optional<double> top;
    for (const QBTClipContainerPtr& container : moved) {
        const QBTClipBaseElementPtr first = container->firstActualClip();
        if (!first)
            continue;
        // Only the first element of each moved container is measured; a first element without a
        // screen-constrained rule on the edge counts as 0.
        for (auto [edge, minimum] : {std::pair<quint64, std::optional<double>*>{1, &left}, {3, &top}}) {
            const QBTLayoutRulePtr rule = first->priorityRuleForEdge(edge);
            const double offset = rule && rule->constrainer() == QBTLayoutConstrainerScreen ? rule->pointOffsetFromConstrainer() : 0.0;
            *minimum = minimum->has_value() ? std::min(**minimum, offset) : offset;
        }
    }
    // The minimums are subtracted from every screen-constrained rule on edges 1 and 3 of every
    // moved element. For example, left offsets 40 and 25 give a shift of 25, so the rules become
    // 15 and 0.
    for (const QBTClipContainerPtr& container : moved) {
        for (const QBTClipBaseElementPtr& element : container->clips()) {
            for (auto [edge, shift] : {std::pair<quint64, double>{1, left.value_or(0)}, {3, top.value_or(0)}}) {
                const QBTLayoutRulePtr rule = element->priorityRuleForEdge(edge);
                if (rule && rule->constrainer() == QBTLayoutConstrainerScreen)
                    rule->setPointOffsetFromConstrainer(rule->pointOffsetFromConstrainer() - shift);
            }
        }
    }
}

} // namespace

void QBTSequenceViewController::registerChangeTrackOrderUndo()
{
    ZWUndoManager* undo = undoManager();
    if (!undo || !m_fragment)
        return;
    // The snapshot is taken before the caller changes anything. The undo step first registers a
    // fresh snapshot as its redo and then restores this one.
    const TrackOrderState state = captureTrackOrder(*m_fragment);
    undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)), [this, state](const QVariant&) {
        if (!m_fragment)
            return;
        registerChangeTrackOrderUndo();
        QList<QBTClipContainerPtr> restored;
        // Groups are found by name; a group that no longer exists is skipped, and its containers
        // are not restored.
        for (const auto& [name, contents] : state.groups) {
            if (const QBTClipContainerGroupPtr group = m_fragment->clipContainerGroupNamed(name)) {
                group->setContents(contents);
                restored += contents;
            }
        }
        // Boxes come back from weak references; a box that has since gone leaves the container
        // without a box.
        for (const auto& [container, box] : state.boxes)
            container->setContainingBox(box.lock());
        for (const ElementLayoutState& entry : state.elements) {
            const QBTClipBaseElementPtr element = entry.element.lock();
            if (!element)
                continue;
            // Each recorded edge's current priority rule is removed and a new copy of the
            // snapshot's rule is added, so the snapshot's own rule never becomes live and stays
            // reusable.
            for (const auto& [edge, rule] : entry.rules) {
                if (const QBTLayoutRulePtr current = element->priorityRuleForEdge(edge))
                    element->removeLayoutRule(current);
                element->addLayoutRule(std::dynamic_pointer_cast<QBTLayoutRule>(rule->copyObject()));
            }
            element->setFollowsLayoutFlow(entry.follows);
            element->setContributesToLayoutFlow(entry.contributes);
        }
        m_fragment->contentsDidChangeForClipContainerGroups();
        m_fragment->performClipLayoutForFormat(m_fragment->screenFormatInEditing());
        postPatchModified({{QStringLiteral("layoutModifiedForClips"), entriesAsVariants(restored)}});
        _didModifyTracks();
    });
}

// Returns false, with nothing changed, when no container can move or no target group is found.
// Otherwise it moves the containers, registers an undo step, and selects the moved rows.
bool QBTSequenceViewController::acceptTrackDrop(const QList<qint64>& positions, const ZWObjectPtr& item, int childIndex)
{
    if (!m_fragment)
        return false;
    // The moved list: known positions, no protected container, no duplicate; a box brings its children.
    const QList<QBTClipContainerPtr> all = m_fragment->clipContainers();
    QList<QBTClipContainerPtr> moved;
    // Positions index the screen's full container list. Out-of-range positions, null containers,
    // containers protected from delete and repeats are skipped.
    for (qint64 position : positions) {
        if (position < 0 || position >= all.size())
            continue;
        const QBTClipContainerPtr container = all[position];
        if (!container || container->isProtectedFromDelete() || moved.contains(container))
            continue;
        moved.append(container);
        // A moved box brings all its children after it, so they stay together.
        if (container->isBoxContainer()) {
            for (const QBTClipContainerPtr& child : m_fragment->findChildrenOfBoxContainer(container)) {
                if (!moved.contains(child))
                    moved.append(child);
            }
        }
    }
    if (moved.isEmpty())
        return false;

    // The target: group, box and index in the group's full contents.
    const QList<QBTClipContainerGroupPtr> groups = m_fragment->clipContainerGroups();
    QBTClipContainerGroupPtr target;
    QBTClipContainerPtr box;
    qsizetype index = 0;
    if (!item) {
        // A drop at the root picks a group by childIndex minus one and appends to it; childIndex
        // 1, for example, appends to the first group. Other indexes give no target, and the drop
        // is refused.
        if (childIndex >= 1 && childIndex < groups.size()) {
            target = groups[childIndex - 1];
            index = target->contents().size();
        }
    } else if (const auto group = std::dynamic_pointer_cast<QBTClipContainerGroup>(item)) {
        target = group;
        // The index counts the group's shown children: before the shown child there, or after the last.
        const QList<QBTClipContainerPtr> shown = QBTSequenceOutlineModel::groupContentsWithTopLevelChildrenOnly(*group);
        // The child index counts only the group's shown top-level rows. It is turned into an index
        // in the full contents; past the last shown row it means after that row, and a negative
        // index gives 0.
        if (childIndex >= 0 && childIndex < shown.size())
            index = group->contents().indexOf(shown[childIndex]);
        else if (childIndex >= 0 && !shown.isEmpty())
            index = group->contents().indexOf(shown.constLast()) + 1;
    } else if (const auto container = std::dynamic_pointer_cast<QBTClipContainer>(item)) {
        target = m_fragment->groupForClipContainer(container);
        // Dropping on a box that is not itself moving puts the containers into the box, right
        // after it.
        if (container->isBoxContainer() && !moved.contains(container)) {
            box = container;
            index = target ? target->contents().indexOf(container) + 1 : 0;
        } else {
            // Dropping on any other container puts them before it, inside the same box as that
            // container.
            box = container->containingBox();
            index = target ? target->contents().indexOf(container) : 0;
        }
    }
    // The target must be one of the screen's groups; otherwise the drop is logged and refused.
    if (!target || !groups.contains(target)) {
        ZWLog(QStringLiteral("** acceptTrackDrop: no drop group for item"));
        return false;
    }
    // A box never goes into itself or into one of the moved containers.
    if (box && moved.contains(box))
        return false;

    // The snapshot is taken before the first change, so undo restores the order, boxes and rules
    // as they were.
    registerChangeTrackOrderUndo();
    // Only containers whose box is not also moving get the new box; children of a moved box stay
    // in it.
    for (const QBTClipContainerPtr& container : std::as_const(moved)) {
        const QBTClipContainerPtr current = container->containingBox();
        if (!current || !moved.contains(current))
            container->setContainingBox(box);
    }
    if (box)
        realignInsideBox(moved, box);
    index = std::max<qsizetype>(index, 0);
    // Each moved container that sits in the target before the index shifts the index down by one,
    // since removing it moves later rows up. In [P, A, B, C], moving A to 3 gives 2, which places
    // it between B and C.
    for (const QBTClipContainerPtr& container : std::as_const(moved)) {
        const qsizetype at = target->contents().indexOf(container);
        if (at >= 0 && at < index)
            --index;
    }
    // The moved containers are removed from every group and written back only where something was
    // removed.
    for (const QBTClipContainerGroupPtr& group : groups) {
        QList<QBTClipContainerPtr> contents = group->contents();
        if (contents.removeIf([&](const QBTClipContainerPtr& c) { return moved.contains(c); }) > 0)
            group->setContents(contents);
    }
    QList<QBTClipContainerPtr> contents = target->contents();
    qsizetype protectedCount = 0;
    while (protectedCount < contents.size() && contents[protectedCount]->isProtectedFromDelete())
        ++protectedCount;
    // The index is held after the leading run of protected containers and within the list. With
    // one protected first entry, index 0 becomes 1.
    index = std::clamp(index, protectedCount, contents.size());
    // The moved containers go in together, in the order of the moved list.
    for (qsizetype i = 0; i < moved.size(); ++i)
        contents.insert(index + i, moved[i]);
    target->setContents(contents);
    m_fragment->contentsDidChangeForClipContainerGroups();
    m_fragment->performClipLayoutForFormat(m_fragment->screenFormatInEditing());
    postPatchModified({{QStringLiteral("layoutModifiedForClips"), entriesAsVariants(moved)}});
    _didModifyTracks();
    QList<ZWObjectPtr> selected;
    for (const QBTClipContainerPtr& container : std::as_const(moved))
        selected.append(container);
    // The moved rows are selected in the grid, and the selection is posted as if the user had made
    // it there.
    m_seqView->selectTracks(selected, false);
    sequenceViewSelectionDidChange(m_seqView);
    return true;
}
