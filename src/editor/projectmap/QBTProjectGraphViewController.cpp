/*
 * Builds the project map pane from a registered interface layout, binds it to a document's app
 * patch and serves as the composition editor's model delegate, choosing block view classes,
 * colours, shadows and connectors and answering presses, moves and drops. setDocument unbinds the
 * old patch, sets the zoom from the patch's scale factor, hands displayedGraph() to the editor and
 * observes the patch, so that every later modification rebuilds the graph through
 * appPatchWasModified. The focus section is the state that most methods share: while it is set,
 * only that section is shown, and nodes inside sections otherwise get no view. The constructor
 * must register the interface file before loading it and must fetch the outlets before
 * awakeFromNib runs, because awakeFromNib uses them.
 */
#include "QBTProjectGraphViewController.h"

#include "EDUICompNodeView.h"
#include "EDUICompositionView.h"
#include "QBTAppPatch.h"
#include "QBTCompViewController.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTHelpBubbleNode.h"
#include "QBTInterfaceFile.h"
#include "QBTMapGeometry.h"
#include "QBTProjectGraphBlockStyle.h"
#include "QBTProjectGraphCompConnector.h"
#include "QBTProjectGraphHelpView.h"
#include "QBTProjectGraphNodeView.h"
#include "QBTProjectGraphViewDelegate.h"
#include "QBTProjectMapBackgroundLinks.h"
#include "QBTProjectMapSection.h"
#include "QBTProjectMapThumbnailQueue.h"
#include "QBTProjectNodeViewController.h"
#include "QBTProjectNotifications.h"
#include "QBTSatelliteAppNode.h"
#include "QBTSheetEditorAccess.h"
#include "QBTSwitchNode.h"
#include "QBTTopLevelPanelHeaderView.h"
#include "QBTUserNode.h"
#include "TBNInput.h"
#include "ZWEvent.h"
#include "ZWSystemInfo.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpWindow.h"
#include "ZWUndoManager.h"
#include "ZWUserDefaults.h"
#include "ZWViewWithTag.h"

#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Stored inverted: true in the user defaults means hover previews are off.
const QString kDisableHoverPreviewsKey = QStringLiteral("QBT::ProjectMap::disableHoverPreviews");
// Key in the selection notification's info; its value is a list of the selected nodes wrapped as
// variants.
const QString kSelectedProjectNodesKey = QStringLiteral("selectedProjectNodes");
// Note shown on a connector between two fragment blocks when the target can nest in the source and
// has clips linked to it.
const QString kLinkageNote = QStringLiteral("Linkage by data sheet row");
// Place along the connector handed to setNotePosition for the note above.
constexpr double kLinkageNotePosition = 0.62;
// Up to this many nodes connectors are always drawn in their gradient.
constexpr qsizetype kMaxNodesWithGradientConnectors = 40;

// Keys of a move's undo record: two lists kept in step, so entry i of the centres belongs to entry
// i of the nodes.
const QString kMovedNodesKey = QStringLiteral("nodes");
const QString kMovedCentersKey = QStringLiteral("centerPoints");

// qobject_cast yields null both when the outlet is missing and when it has another class, so
// callers get null rather than a wrong type.
template <class T>
T* outletOf(QWidget* root, const char* name)
{
    return qobject_cast<T*>(QBTInterfaceFile::outlet(root, QString::fromLatin1(name)));
}

// Builder registered for the interface file. Its object names must match the outlets declared in
// registerInterfaceFile and the button names that awakeFromNib looks up, or those lookups come
// back empty.
QWidget* buildProjectGraph(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setObjectName(QStringLiteral("ProjectGraph"));
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QBTTopLevelPanelHeaderView(root);
    header->setObjectName(QStringLiteral("header"));
    column->addWidget(header);

    auto* titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(10, 6, 10, 4);
    auto* title = new QLabel(root);
    title->setObjectName(QStringLiteral("titleLabel"));
    // The title is found later by its tag, not through an outlet.
    ZWSetViewTag(title, QBTProjectGraphViewController::kTitleLabelTag);
    titleBar->addWidget(title);
    titleBar->addStretch(1);
    auto* hover = new QCheckBox(QStringLiteral("Previews"), root);
    hover->setObjectName(QStringLiteral("hoverPreviewsCheckbox"));
    titleBar->addWidget(hover);
    column->addLayout(titleBar);

    // Stretch 1 gives the map all the height the header, title bar and bottom bar leave free.
    auto* map = new EDUICompositionView(root);
    map->setObjectName(QStringLiteral("compView"));
    column->addWidget(map, 1);

    auto* bottom = new QWidget(root);
    bottom->setObjectName(QStringLiteral("bottomBar"));
    auto* bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(8, 4, 8, 4);
    auto* collapseLeft = new QToolButton(bottom);
    collapseLeft->setObjectName(QStringLiteral("collapseCanvasButtonLeft"));
    collapseLeft->setText(QStringLiteral("◀"));
    bar->addWidget(collapseLeft);
    auto* hideHelp = new QToolButton(bottom);
    hideHelp->setObjectName(QStringLiteral("hideHelpButton"));
    hideHelp->setText(QStringLiteral("Hide Help"));
    bar->addWidget(hideHelp);
    // The map's commands, each sending its action to the map.
    const std::pair<const char*, const char*> commands[] = {
        {"cleanUpButton", "Clean Up"},           {"makeSectionButton", "Make Section"},
        {"moveIntoSectionButton", "Move Into…"}, {"moveOutOfSectionButton", "Move Out"},
        {"jumpToSectionButton", "Sections…"},    {"goBackButton", "Back"}};
    // Here the buttons get only a name and a text; awakeFromNib connects each one to its action by
    // object name.
    for (const auto& [name, title] : commands) {
        auto* button = new QToolButton(bottom);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(QString::fromUtf8(title));
        bar->addWidget(button);
    }
    bar->addStretch(1);
    auto* zoom = new QSlider(Qt::Horizontal, bottom);
    zoom->setObjectName(QStringLiteral("zoomSlider"));
    // Slider positions run from 1 to the table's size; position p stands for kZoomTable[p − 1]
    // wherever the slider is read.
    zoom->setRange(1, int(QBTProjectGraphViewController::kZoomTable.size()));
    zoom->setPageStep(1);
    zoom->setSingleStep(1);
    zoom->setTickPosition(QSlider::TicksBelow);
    zoom->setFixedWidth(120);
    bar->addWidget(zoom);
    auto* collapse = new QToolButton(bottom);
    collapse->setObjectName(QStringLiteral("collapseCanvasButton"));
    collapse->setText(QStringLiteral("▶"));
    bar->addWidget(collapse);
    column->addWidget(bottom);
    return root;
}

} // namespace

const QString QBTProjectGraphViewController::kInterfaceFileName = QStringLiteral("ProjectGraph");
const QString QBTProjectGraphViewController::kMoveActionName = QStringLiteral("Move Project Block(s)");
const QString QBTProjectGraphViewController::kBlockDescriptionPboardType = QStringLiteral("com.tavrin.projectBlockClassDesc");
const QString QBTProjectGraphViewController::kDeleteActionName = QStringLiteral("Delete Project Block(s)");
const QString QBTProjectGraphViewController::kDuplicateActionName = QStringLiteral("Duplicate Project Block(s)");
const QString QBTProjectGraphViewController::kCleanActionName = QStringLiteral("Clean Project Map");
const QString QBTProjectGraphViewController::kMakeSectionActionName = QStringLiteral("Make Map Section");
const QString QBTProjectGraphViewController::kMoveIntoSectionActionName = QStringLiteral("Move Into Section");
const QString QBTProjectGraphViewController::kMoveOutOfSectionActionName = QStringLiteral("Move Out of Section");
const QColor QBTProjectGraphViewController::kFocusBackgroundColor = QColor::fromRgbF(0.8f, 0.85f, 0.87f, 1.0f);

// View classes are registered on every call; the interface file only once, guarded by
// isRegistered.
void QBTProjectGraphViewController::registerInterfaceFile()
{
    QBTProjectGraphNodeView::registerViewClasses();
    if (QBTInterfaceFile::isRegistered(kInterfaceFileName))
        return;
    QBTInterfaceFile::Declaration declaration;
    declaration.outlets = {QStringLiteral("compView"),           QStringLiteral("zoomSlider"),
                           QStringLiteral("collapseCanvasButton"), QStringLiteral("collapseCanvasButtonLeft"),
                           QStringLiteral("hideHelpButton"),     QStringLiteral("hoverPreviewsCheckbox"),
                           QStringLiteral("header")};
    declaration.tags = {kTitleLabelTag};
    QBTInterfaceFile::registerFile(kInterfaceFileName, declaration, buildProjectGraph);
}

QBTProjectGraphViewController::QBTProjectGraphViewController()
    : m_compViewController(std::make_unique<QBTCompViewController>()),
      m_thumbnailQueue(std::make_unique<QBTProjectMapThumbnailQueue>()),
      m_clock([] { return ZWReferenceTimeGetCurrent(); })
{
    // Deferred work runs on the main queue tied to this controller.
    m_scheduler = [this](double seconds, std::function<void()> work) { ZWMainQueue::after(seconds, this, std::move(work)); };
    // The thumbnail queue asks this controller which nodes lie near the visible area (see
    // isNodeNearVisibleArea).
    m_thumbnailQueue->setVisibilityTest([this](const TBNNode* node) { return isNodeNearVisibleArea(node); });
    // Registration comes before the load, which looks the file up by name.
    registerInterfaceFile();
    m_root = QBTInterfaceFile::load(kInterfaceFileName);
    m_compView = outletOf<EDUICompositionView>(m_root, "compView");
    m_zoomSlider = outletOf<QSlider>(m_root, "zoomSlider");
    m_collapseCanvasButton = outletOf<QAbstractButton>(m_root, "collapseCanvasButton");
    m_collapseCanvasButtonLeft = outletOf<QAbstractButton>(m_root, "collapseCanvasButtonLeft");
    m_hideHelpButton = outletOf<QAbstractButton>(m_root, "hideHelpButton");
    m_hoverPreviewsCheckbox = outletOf<QCheckBox>(m_root, "hoverPreviewsCheckbox");
    m_header = QBTInterfaceFile::outlet(m_root, QStringLiteral("header"));
    // The outlets are fetched before awakeFromNib, which styles and connects them.
    setView(m_root);
    m_compViewController->setCompView(m_compView);
    awakeFromNib();
}

// Tear-down happens while the view still exists: pop-up observation stops first, the hover pop-up
// and quick tools close, the document is unbound, and only then do the blocks leave the
// composition view.
QBTProjectGraphViewController::~QBTProjectGraphViewController()
{
    m_popUpObserved = false;
    if (m_contextPopUpWindow)
        m_contextPopUpWindow->removeEventFilter(this);
    closeHoverPopUp();
    _hideQuickTools();
    unbind();
    // The blocks go before the view that shows them.
    m_compViewController->setCompView(nullptr);
    setView(nullptr);
}

void QBTProjectGraphViewController::awakeFromNib()
{
    // Only block descriptions are accepted as drops; compViewReceivedDragOfType checks the type
    // again.
    m_compView->setSupportedPboardTypesForDragReceive({kBlockDescriptionPboardType});

    // The map's own dark background behind everything of the pane.
    const QColor background = QColor(0x44, 0x48, 0x52);
    QPalette palette = m_root->palette();
    palette.setColor(QPalette::Window, background);
    m_root->setPalette(palette);
    m_root->setAutoFillBackground(true);

    QPalette checkPalette = m_hoverPreviewsCheckbox->palette();
    checkPalette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.4f));
    m_hoverPreviewsCheckbox->setPalette(checkPalette);

    // Scroll bars that take room push the collapse buttons up, off them.
    if (!m_root->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, m_compView)) {
        if (QWidget* bar = m_collapseCanvasButton->parentWidget()) {
            QMargins margins = bar->layout()->contentsMargins();
            margins.setBottom(margins.bottom() + 12);
            bar->layout()->setContentsMargins(margins);
        }
    }

    // The same colour fills the composition view and the scroll bar tracks; the scroll bar handles
    // are lighter(160), that is 60% brighter.
    m_compView->setBackgroundColor(background);
    for (QScrollBar* scroller : {m_compView->horizontalScrollBar(), m_compView->verticalScrollBar()}) {
        QPalette scrollerPalette = scroller->palette();
        scrollerPalette.setColor(QPalette::Window, background);
        scrollerPalette.setColor(QPalette::Button, background.lighter(160));
        scroller->setPalette(scrollerPalette);
    }
    m_defaultBgColor = background;

    m_header->hide();
    if (auto* title = qobject_cast<QLabel*>(ZWViewWithTag(m_root, kTitleLabelTag))) {
        title->setText(QStringLiteral("Project Map"));
        QFont font = title->font();
        font.setBold(true);
        font.setPixelSize(12);
        title->setFont(font);
        QPalette titlePalette = title->palette();
        titlePalette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.95f));
        title->setPalette(titlePalette);
        auto* shadow = new QGraphicsDropShadowEffect(title);
        shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.6f));
        shadow->setBlurRadius(4);
        shadow->setOffset(0, 0);
        title->setGraphicsEffect(shadow);
    }
    // The help button stays hidden while no help views exist; being checkable, each toggle calls
    // hideCustomHelpAction.
    m_hideHelpButton->hide();
    m_hideHelpButton->setCheckable(true);
    QObject::connect(m_hideHelpButton, &QAbstractButton::toggled, this, [this] { hideCustomHelpAction(m_hideHelpButton); });

    // A 220 × 96 pop-up that is kept rather than released when closed, so the one window is
    // reused; the event filter installed below sees its closing.
    m_contextPopUpWindow = std::make_unique<ZWPopUpWindow>(QRect(0, 0, 220, 96));
    m_contextPopUpWindow->setClosable(false);
    m_contextPopUpWindow->setDraggable(false);
    m_contextPopUpWindow->setPopUpControlTint(0);
    m_contextPopUpWindow->setDrawsWithVendril(false);
    m_contextPopUpWindow->setReleasedWhenClosed(false);
    m_contextPopUpWindow->setClearBackground(true);

    // The checkbox shows the opposite of the stored "disable" flag.
    m_enableHoverPreviews = !ZWUserDefaults::standardUserDefaults()->boolForKey(kDisableHoverPreviewsKey);
    m_hoverPreviewsCheckbox->setChecked(m_enableHoverPreviews);
    QObject::connect(m_hoverPreviewsCheckbox, &QCheckBox::clicked, this, [this] { toggleHoverPreviewsAction(); });
    // The pointer's moves over the map, entering and leaving it; the pop-up's closing.
    m_compView->viewport()->setMouseTracking(true);
    m_compView->viewport()->installEventFilter(this);
    m_contextPopUpWindow->installEventFilter(this);

    // Set before valueChanged is connected, so this first value does not run zoomAction;
    // setDocument later moves the slider to the patch's scale.
    m_zoomSlider->setValue(7);
    QObject::connect(m_zoomSlider, &QSlider::valueChanged, this, [this] { zoomAction(); });

    // Each bottom-bar button maps by object name to its action; a button that findChild cannot
    // find is skipped.
    const std::pair<const char*, void (QBTProjectGraphViewController::*)(QObject*)> commands[] = {
        {"cleanUpButton", &QBTProjectGraphViewController::cleanNodesAction},
        {"makeSectionButton", &QBTProjectGraphViewController::makeSectionFromSelected},
        {"moveIntoSectionButton", &QBTProjectGraphViewController::moveSelectedIntoSection},
        {"moveOutOfSectionButton", &QBTProjectGraphViewController::moveSelectedOutOfFocusSection},
        {"jumpToSectionButton", &QBTProjectGraphViewController::jumpToSection},
        {"goBackButton", &QBTProjectGraphViewController::goBackFromSection}};
    for (const auto& [name, action] : commands) {
        if (auto* button = m_root->findChild<QAbstractButton*>(QString::fromLatin1(name))) {
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [this, button, action = action] { (this->*action)(button); });
        }
    }

    // Thumbnails waiting out of view are due once their blocks come near it.
    for (QScrollBar* scroller : {m_compView->horizontalScrollBar(), m_compView->verticalScrollBar()}) {
        // Both scrolling and a change of scroll range move the visible area, so both re-test the
        // waiting thumbnails.
        QObject::connect(scroller, &QScrollBar::valueChanged, this, [this] { m_thumbnailQueue->visibleAreaDidChange(); });
        QObject::connect(scroller, &QScrollBar::rangeChanged, this, [this] { m_thumbnailQueue->visibleAreaDidChange(); });
    }
}

// --- binding

QBTAppPatch* QBTProjectGraphViewController::graph() const
{
    // Null without a document; unbind and handleAction treat a null graph as "nothing bound".
    return m_document ? m_document->appPatch() : nullptr;
}

EDUICompViewController* QBTProjectGraphViewController::compViewController() const
{
    return m_compViewController.get();
}

// Returns at once when nothing is bound, so unbinding twice, or before any document, does nothing.
void QBTProjectGraphViewController::unbind()
{
    if (!graph())
        return;
    // The hover preview and the help bubbles belong to the project shown.
    closeHoverPopUp();
    m_hoverItem = nullptr;
    m_hoverPendingT = 0;
    m_hoverClosePendingT = 0;
    // Help views are held through guarded pointers; one already destroyed yields null here, and
    // deleting null does nothing.
    for (const HelpEntry& entry : std::as_const(m_customHelpViews))
        delete entry.helpView.data();
    m_customHelpViews.clear();
    m_helpViewsBuilt = false;
    m_hideHelpButton->hide();
    // The graph leaves the editor before the delegate does, so the editor never holds a graph
    // without its delegate.
    m_compViewController->setNodeGraph(nullptr);
    m_compViewController->setModelDelegate(nullptr);
    m_graphObservation = ZWNotificationToken();
    m_thumbnailQueue->clear();
}

// With a focus section, only that section's contents are shown; otherwise the whole patch is.
// Returns null without a patch, and each call wraps the model anew.
std::shared_ptr<EDUINodeGraph> QBTProjectGraphViewController::displayedGraph() const
{
    if (m_focusSection)
        return EDUIMakeNodeGraph(*m_focusSection);
    QBTAppPatch* patch = graph();
    return patch ? EDUIMakeNodeGraph(static_cast<TBNMutablePatch&>(*patch)) : nullptr;
}

// Rebinding always unbinds first; without a patch the focus section is dropped and nothing else is
// set up.
void QBTProjectGraphViewController::setDocument(QBTDocument* document)
{
    unbind();
    m_document = document;
    QBTAppPatch* patch = graph();
    if (!patch) {
        m_focusSection = nullptr;
        return;
    }
    // A focus section survives only if it belongs to the new patch.
    if (m_focusSection && m_focusSection->appPatch() != patch)
        m_focusSection = nullptr;

    const double scale = patch->globalScaleFactor();
    // The first table entry at or above the patch's scale gives the zoom, rounding up between
    // entries. If that is the third entry, the position is 3 and the factor kZoomTable[2]; a scale
    // above every entry takes the last position.
    const auto entry = std::find_if(kZoomTable.begin(), kZoomTable.end(), [scale](double zoom) { return zoom >= scale; });
    const int position = entry == kZoomTable.end() ? int(kZoomTable.size()) : int(entry - kZoomTable.begin()) + 1;
    {
        // The blocker keeps this programmatic change from running zoomAction, which would also
        // hide template help and re-place the help views.
        const QSignalBlocker quiet(m_zoomSlider);
        m_zoomSlider->setValue(position);
    }
    m_compViewController->setGraphZoomFactor(kZoomTable[size_t(position - 1)]);

    ZWLog(QStringLiteral("%s, setting doc, visible %d"), ZW_METHOD_NAME, int(m_visibleInTabs));
    // The margin fix needs the map's real widget size, so it runs only while the pane is visible,
    // and it is skipped for documents fresh from a template.
    if (m_visibleInTabs && !document->isFreshFromTemplate())
        _fixExtraLeftAndBottomMarginOnNodesInPatch(*patch);

    m_compViewController->setModelDelegate(this);
    m_compViewController->setNodeGraph(displayedGraph());
    m_compView->recalcContentBounds();

    // Visible maps also get their content nudged into view; any nudge means the graph is handed
    // over again and the bounds are recalculated.
    const QList<TBNNodePtr>& nodes = patch->allNodes();
    if (m_visibleInTabs && !nodes.isEmpty()) {
        bool moved = false;
        const double originX = m_compView->contentBounds().left();
        // Content whose left edge is below 10 is moved right until that edge sits at 10. With an
        // edge at −40, every node moves 50.
        if (originX < 10) {
            for (const TBNNodePtr& node : nodes)
                node->setCenterPoint(node->centerPoint() + QPointF(10 - originX, 0));
            moved = true;
        }
        const double frameHeight = m_compView->contentBounds().height();
        const double visibleHeight = m_compView->visibleRect().height();
        // Content taller than the view, whose least centre y exceeds 100, moves by the rounded
        // overflow. With heights of 900 and 600 and a least y of 150, every y changes by −300.
        if (frameHeight > visibleHeight) {
            double minY = std::numeric_limits<double>::max();
            for (const TBNNodePtr& node : nodes)
                minY = std::min(minY, node->centerPoint().y());
            if (minY > 100) {
                const double dy = -std::round(frameHeight - visibleHeight);
                for (const TBNNodePtr& node : nodes)
                    node->setCenterPoint(node->centerPoint() + QPointF(0, dy));
                moved = true;
            }
        }
        if (moved) {
            m_compViewController->setNodeGraph(displayedGraph());
            m_compView->recalcContentBounds();
        }
    }
    // The observation starts only after the graph is set; from then on every modification of this
    // patch rebuilds the map.
    m_graphObservation = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, patch, [this](const ZWNotification&) { appPatchWasModified(); });
}

void QBTProjectGraphViewController::setDelegate(QBTDocumentWindowController* delegate)
{
    // A window controller that is not a map delegate leaves the delegate null, and every delegate
    // call below is then skipped.
    m_delegate = dynamic_cast<QBTProjectGraphViewDelegate*>(delegate);
}

// Works on node centres and on the view's widget size, one axis at a time, with the same rule for
// both axes.
void QBTProjectGraphViewController::_fixExtraLeftAndBottomMarginOnNodesInPatch(TBNMutablePatch& patch)
{
    const QList<TBNNodePtr>& nodes = patch.allNodes();
    if (nodes.isEmpty())
        return;
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    for (const TBNNodePtr& node : nodes) {
        minX = std::min(minX, node->centerPoint().x());
        minY = std::min(minY, node->centerPoint().y());
    }
    const double width = m_compView->width();
    const double height = m_compView->height();
    // A least centre beyond 90% of the size moves it back to 10%: with a width of 1000 and a least
    // x of 950, the shift is −round(950 − 100) = −850. A least centre below farOff (−30 for x, −10
    // for y) moves it to 0. Anything else stays put.
    const auto shift = [](double least, double size, double farOff) {
        if (least > 0.9 * size)
            return -std::round(least - 0.1 * size);
        if (least < farOff)
            return -least;
        return 0.0;
    };
    const QPointF delta(shift(minX, width, -30), shift(minY, height, -10));
    if (delta.isNull())
        return;
    for (const TBNNodePtr& node : nodes)
        node->setCenterPoint(node->centerPoint() + delta);
}

// The rebuild would reset scrolling, so the scroll origin is saved first and put back afterwards.
void QBTProjectGraphViewController::appPatchWasModified()
{
    const QPointF origin = m_compView->scrollOrigin();
    m_compViewController->setNodeGraph(displayedGraph());
    m_compView->recalcContentBounds();
    m_compView->setScrollOrigin(origin);
    // Blocks may have moved or gone: the lines behind them are drawn again.
    m_compView->viewport()->update();
}

// --- the pane's slot

bool QBTProjectGraphViewController::handleAction(const QString& selector, QObject* sender, QWidget* window)
{
    // The map's own commands, whoever has the focus.
    const std::pair<QLatin1String, void (QBTProjectGraphViewController::*)(QObject*)> commands[] = {
        {QLatin1String("cleanNodesAction:"), &QBTProjectGraphViewController::cleanNodesAction},
        {QLatin1String("makeSectionFromSelected:"), &QBTProjectGraphViewController::makeSectionFromSelected},
        {QLatin1String("moveSelectedIntoSection:"), &QBTProjectGraphViewController::moveSelectedIntoSection},
        {QLatin1String("moveSelectedOutOfFocusSection:"), &QBTProjectGraphViewController::moveSelectedOutOfFocusSection},
        {QLatin1String("jumpToSection:"), &QBTProjectGraphViewController::jumpToSection},
        {QLatin1String("goBackFromSection:"), &QBTProjectGraphViewController::goBackFromSection}};
    // A map command runs only while a graph is bound; otherwise the loop goes on and the call ends
    // up unhandled.
    for (const auto& [name, action] : commands) {
        if (selector == name && graph()) {
            (this->*action)(sender);
            return true;
        }
    }
    // Duplication is taken only when the focus widget of the given window is the map itself; every
    // other selector returns false, leaving it to other handlers.
    if (selector != QLatin1String("duplicateSelected:") || !window || window->focusWidget() != m_compView)
        return false;
    duplicateSelection();
    // The duplicates join the model, so the graph is handed over again for them to get views.
    m_compViewController->setNodeGraph(displayedGraph());
    m_compView->recalcContentBounds();
    return true;
}

QAbstractButton* QBTProjectGraphViewController::collapseCanvasButton() const
{
    return m_collapseCanvasButton;
}

QAbstractButton* QBTProjectGraphViewController::collapseCanvasButtonLeft() const
{
    return m_collapseCanvasButtonLeft;
}

QRectF QBTProjectGraphViewController::visibleMapRect() const
{
    return m_compView->visibleRect();
}

void QBTProjectGraphViewController::clearSelection()
{
    m_compView->clearSelection();
}

void QBTProjectGraphViewController::addNodeToSelection(const std::shared_ptr<TBNNode>& node)
{
    m_compView->addToSelection(m_compViewController->findNodeViewWithNode(node.get()));
}

QBTDocument* QBTProjectGraphViewController::documentForNodeViewController(QObject*) const
{
    return m_document;
}

QBTProjectMapThumbnailQueue* QBTProjectGraphViewController::thumbnailQueueForNodeViewController(QObject*) const
{
    return m_thumbnailQueue.get();
}

// True when the block's frame meets the visible rect grown by half its width and height on every
// side. A view of 800 × 600 at the origin tests the rect (−400, −300, 1600, 1200). Nodes without a
// view are false.
bool QBTProjectGraphViewController::isNodeNearVisibleArea(const TBNNode* node) const
{
    const EDUICompNodeView* view = m_compViewController->findNodeViewWithNode(node);
    if (!view)
        return false;
    const QRectF visible = m_compView->visibleRect();
    const QRectF near = visible.adjusted(-visible.width() / 2, -visible.height() / 2, visible.width() / 2,
                                         visible.height() / 2);
    return near.intersects(view->frameInScene());
}

// --- zoom

void QBTProjectGraphViewController::zoomAction()
{
    const int value = m_zoomSlider->value();
    const int last = int(kZoomTable.size());
    int position = value;
    // An out-of-range slider value is clamped and logged rather than used to index the table.
    if (value < 1 || value > last) {
        position = std::clamp(value, 1, last);
        ZWLog(QStringLiteral("** %s: zoom level %d out of bounds, using %d"), ZW_METHOD_NAME, value, position);
    }
    m_compViewController->setGraphZoomFactor(kZoomTable[size_t(position - 1)]);
    m_compView->recalcContentBounds();
    // Template inline help is hidden and the help views are placed again for the new zoom.
    setTemplateInlineHelpVisible(false);
    _placeHelpViews();
}

// --- what blocks show

QString QBTProjectGraphViewController::nodeViewClassForNode(const TBNNodePtr& node)
{
    // While the whole patch is shown, a node inside any section gets an empty class, which means
    // the editor makes no block for it.
    if (!m_focusSection) {
        if (QBTAppPatch* patch = graph()) {
            for (const TBNNodePtr& sectionNode : patch->sections()) {
                const auto* section = dynamic_cast<const QBTProjectMapSection*>(sectionNode.get());
                if (section && section->containsNode(node.get()))
                    return QString();
            }
        }
    }
    // The first kind that matches decides. A kind whose own view class is not registered falls
    // back to the plain block, like any other node.
    QString special;
    if (dynamic_cast<const QBTHelpBubbleNode*>(node.get()))
        special = QStringLiteral("QBTHelpBubbleNodeView");
    else if (dynamic_cast<const QBTUserNode*>(node.get()))
        special = QStringLiteral("QBTUserNodeView");
    else if (dynamic_cast<const QBTSatelliteAppNode*>(node.get()))
        special = QStringLiteral("QBTSatelliteAppNodeView");
    else if (dynamic_cast<const QBTSwitchNode*>(node.get()))
        special = QStringLiteral("QBTSwitchNodeView");
    // A kind whose own view has not been registered takes the plain block.
    if (!special.isEmpty() && EDUICompNodeView::isViewClassRegistered(special))
        return special;
    return QBTProjectGraphNodeView::kClassName;
}

// Every block gets the vertical layout, and a plain block's content controller reports to this
// controller.
bool QBTProjectGraphViewController::shouldAddNodeView(EDUICompNodeView* view, const TBNNodePtr&)
{
    // The editor asks only for nodes that have a view class, so the class is not looked up again.
    view->setUsesHorizontalLayout(false);
    if (auto* block = dynamic_cast<QBTProjectGraphNodeView*>(view)) {
        if (QBTProjectNodeViewController* controller = block->embeddedViewController())
            controller->setDelegate(this);
    }
    return true;
}

QColor QBTProjectGraphViewController::unselectedColorForNode(const TBNNode& node)
{
    return QBTProjectGraphBlockStyle::unselectedColor(node, QBTProjectGraphBlockStyle::reachFactor(node, graph()));
}

QColor QBTProjectGraphViewController::selectedColorForNode(const TBNNode& node)
{
    return QBTProjectGraphBlockStyle::selectedColor(node);
}

QColor QBTProjectGraphViewController::borderLineColorForNode(const TBNNode& node)
{
    return QBTProjectGraphBlockStyle::borderColor(node);
}

ZWShadowPtr QBTProjectGraphViewController::shadowForNode(const TBNNode& node)
{
    QBTAppPatch* patch = graph();
    // Passes zero nodes when no patch is bound.
    return QBTProjectGraphBlockStyle::shadow(node, patch ? patch->allNodes().size() : 0);
}

// The connector takes its type key from the target's input port, or an empty key when there is no
// port at that index.
EDUICompConnector* QBTProjectGraphViewController::customConnectorForConnection(EDUICompOutputView* output,
                                                                               EDUICompInputView* input)
{
    const TBNNodePtr& target = input->nodeView()->node();
    const TBNInputPtr port = target->inputAtIndex(input->index());
    auto* connector = new QBTProjectGraphCompConnector;
    connector->setTypeKey(port ? port->typeKey() : QString());
    connector->connectFrom(output, input);
    const auto* source = dynamic_cast<const QBTFragment*>(output->nodeView()->node().get());
    const auto* targetScreen = dynamic_cast<const QBTFragment*>(target.get());
    const auto* nestable = dynamic_cast<const QBTNestableFragmentTraits*>(target.get());
    // The linkage note needs all four conditions: both ends are fragments, the target can nest
    // inside the source, and the target has clips linked to the source.
    if (source && targetScreen && nestable && nestable->canBeNestedInsideFragment(source)
        && !targetScreen->clipsWithLinksTo(source).isEmpty()) {
        connector->setNote(kLinkageNote);
        connector->setNotePosition(kLinkageNotePosition);
    }
    QBTAppPatch* patch = graph();
    // Gradient strokes are forced only for maps of at most 40 nodes.
    if (patch && patch->allNodes().size() <= kMaxNodesWithGradientConnectors)
        connector->setUseConnectorGradientStroke(true);
    return connector;
}

// --- lines behind the blocks

void QBTProjectGraphViewController::compViewCustomBackgroundDrawInRect(QPainter& painter, const QRectF& rect)
{
    // Without a patch nothing is drawn behind the blocks.
    QBTAppPatch* patch = graph();
    if (!patch)
        return;
    // The visible height is passed to the link walk; each link is drawn clipped to the rect being
    // repainted.
    QBTProjectMapBackgroundLinks::forEachLink(*patch, *m_compViewController, m_compView->visibleRect().height(),
                                              [&painter, &rect](const QBTProjectMapBackgroundLink& link) {
                                                  QBTProjectMapBackgroundLinks::draw(painter, link, rect);
                                              });
}

// Repaints only the scene bounds of links whose either end is selected; without a patch or a
// selection, nothing is repainted.
void QBTProjectGraphViewController::updateLinksOfSelection()
{
    QBTAppPatch* patch = graph();
    const QList<EDUICompNodeView*> selection = m_compView->selection();
    if (!patch || selection.isEmpty())
        return;
    QGraphicsScene* scene = m_compView->scene();
    const auto moving = [&selection](const TBNNode* node) {
        return std::any_of(selection.begin(), selection.end(),
                           [node](const EDUICompNodeView* view) { return view->node().get() == node; });
    };
    QBTProjectMapBackgroundLinks::forEachLink(*patch, *m_compViewController, m_compView->visibleRect().height(),
                                              [&](const QBTProjectMapBackgroundLink& link) {
                                                  if (moving(link.leaving) || moving(link.toward))
                                                      scene->update(QBTProjectMapBackgroundLinks::sceneBounds(link));
                                              });
}

// Called both before and after the frames change, so the links' old and new areas are both
// redrawn.
void QBTProjectGraphViewController::compViewNodeFramesWillChange()
{
    updateLinksOfSelection();
}

void QBTProjectGraphViewController::compViewNodeFramesDidChange()
{
    updateLinksOfSelection();
}

// --- selection and presses

void QBTProjectGraphViewController::compViewSelectionWasModified()
{
    // Nodeless views are left out of the posted list. Without a document nothing is posted, but
    // focus and quick tools are still updated.
    QVariantList selected;
    for (const EDUICompNodeView* view : m_compView->selection()) {
        if (view->node())
            selected.append(ZWVariant(std::static_pointer_cast<ZWObject>(view->node())));
    }
    if (m_document) {
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification, m_document,
                                                   {{kSelectedProjectNodesKey, selected}});
    }
    m_compView->setFocus(Qt::OtherFocusReason);
    _showOrHideQuickTools();
}

void QBTProjectGraphViewController::nodeViewWasReselected(EDUICompNodeView*)
{
    // The editor reports reselection at the left button's release.
    if (m_compView->selection().size() == 1)
        compViewSelectionWasModified();
}

void QBTProjectGraphViewController::compViewNodesWereRecreated()
{
    setTemplateInlineHelpVisible(false);
}

bool QBTProjectGraphViewController::mouseDownInCompView(EDUICompositionView*, const ZWEvent&)
{
    if (m_delegate)
        m_delegate->projectMapClicked();
    // Returning false lets the editor handle the press. The quick tools are updated after 0.001 s,
    // once the editor has applied the press to the selection.
    ZWMainQueue::after(0.001, this, [this] { _showOrHideQuickTools(); });
    return false;
}

bool QBTProjectGraphViewController::keyDownInCompView(EDUICompositionView*, const ZWEvent& event)
{
    // Only key code 51 is taken; every other key goes on to the editor.
    if (event.keyCode() != 51)
        return false;
    _deleteSelectedNodes();
    return true;
}

// Sections are focused, fragments opened for editing and data sheets shown in the sheet editor;
// double clicks on any other block do nothing.
void QBTProjectGraphViewController::doubleClickOnNodeView(EDUICompNodeView* view)
{
    const TBNNodePtr node = view->node();
    if (auto* section = dynamic_cast<QBTProjectMapSection*>(node.get())) {
        _focusOnSection(section);
        return;
    }
    if (auto* screen = dynamic_cast<QBTFragment*>(node.get())) {
        if (!m_document)
            return;
        // The clip in focus is cleared even when the delegate then refuses the change.
        m_document->setClipInFocus(nullptr);
        if (!m_delegate || !m_delegate->fragmentInEditingShouldChange(screen))
            return;
        closeHoverPopUp();
        m_hoverItem = nullptr;
        m_delegate->fragmentInEditingWillChange();
        m_document->setFragmentInEditing(screen);
        m_delegate->fragmentInEditingDidChange();
        // The map keeps showing what it showed: a focused section stays focused.
        m_compViewController->setNodeGraph(displayedGraph());
        const std::weak_ptr<TBNNode> opened = node;
        // The weak pointer lets a node removed within the 0.05 s delay be skipped instead of kept
        // alive.
        ZWMainQueue::after(0.05, this, [this, opened] {
            if (const TBNNodePtr shown = opened.lock())
                _centerOnNode(shown.get());
        });
        return;
    }
    if (auto sheet = std::dynamic_pointer_cast<QBTDataSheetNode>(node)) {
        // The sheet's block opens it in the shared sheet editor.
        if (QBTSheetEditorAccess* sheets = QBTSheetEditorAccess::shared())
            sheets->showDataSheet(sheet);
        return;
    }
}

void QBTProjectGraphViewController::_centerOnNode(const TBNNode* node)
{
    const EDUICompNodeView* view = m_compViewController->findNodeViewWithNode(node);
    if (!view)
        return;
    // Only horizontal scrolling changes: the block's left edge becomes the origin's x, and y stays
    // where it was.
    m_compView->setScrollOrigin(QPointF(view->frameInScene().left(), m_compView->scrollOrigin().y()));
}

// --- moving blocks

void QBTProjectGraphViewController::compViewDidMoveNodes(const QList<std::pair<TBNNodePtr, QPointF>>& centersBefore)
{
    // With no undo manager or no moved nodes, no undo step is recorded.
    ZWUndoManager* undo = m_document ? m_document->undoManager() : nullptr;
    if (!undo || centersBefore.isEmpty())
        return;
    QVariantList nodes, centers;
    for (const auto& [node, center] : centersBefore) {
        nodes.append(ZWVariant(std::static_pointer_cast<ZWObject>(node)));
        centers.append(center);
    }
    // The centres from before the move make the record that undo replays, under the move's action
    // name.
    undo->registerUndo(this, &QBTProjectGraphViewController::_repositionNodesFromUndo,
                       QVariantMap{{kMovedNodesKey, nodes}, {kMovedCentersKey, centers}});
    undo->setActionName(kMoveActionName);
}

// Moves each node back to its saved centre and records the centres it had before this replay, so
// replaying that record moves the nodes back again. A node that is gone saves a null point and is
// not moved.
void QBTProjectGraphViewController::_repositionNodesFromUndo(const QVariantMap& record)
{
    const QVariantList nodes = record.value(kMovedNodesKey).toList();
    const QVariantList centers = record.value(kMovedCentersKey).toList();
    QVariantList currentCenters;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const auto node = ZWObjectFromVariant<TBNNode>(nodes.at(i));
        currentCenters.append(node ? node->centerPoint() : QPointF());
        if (node && i < centers.size())
            node->setCenterPoint(centers.at(i).toPointF());
    }
    if (ZWUndoManager* undo = m_document ? m_document->undoManager() : nullptr) {
        undo->registerUndo(this, &QBTProjectGraphViewController::_repositionNodesFromUndo,
                           QVariantMap{{kMovedNodesKey, nodes}, {kMovedCentersKey, currentCenters}});
    }
    // The map is rebuilt so the blocks show their restored places.
    appPatchWasModified();
}

// --- drops

bool QBTProjectGraphViewController::compViewReceivedDragOfURL(const QUrl&, const QPointF&)
{
    // URL drops are refused.
    return false;
}

void QBTProjectGraphViewController::compViewReceivedDragOfType(const QString& type, const QVariant& list,
                                                               const QPointF& point)
{
    // Only block descriptions that arrive as a dictionary are handed on; anything else is logged
    // and dropped.
    if (type != kBlockDescriptionPboardType) {
        ZWLog(QStringLiteral("** %s: ignoring a drop of \"%@\""), ZW_METHOD_NAME, type);
        return;
    }
    if (list.typeId() != QMetaType::QVariantMap) {
        ZWLog(QStringLiteral("** %s: ignoring a dropped block description that is not a dictionary"), ZW_METHOD_NAME);
        return;
    }
    // The drop point goes from viewport to scene coordinates and is then taken relative to the
    // visible rect's top-left corner, the form the delegate receives.
    const QPointF inVisibleArea = m_compView->scenePointFromViewport(point) - m_compView->visibleRect().topLeft();
    if (m_delegate)
        m_delegate->projectGraphReceivedDrag(list.toMap(), inVisibleArea);
}
