/*
 * Builds the device preview panel, keeps the previews of the edited screen up to date, and routes
 * the user's choices back to the document window. The panel holds a header, a show/hide button,
 * one toggle per device group and a scroll area; the scroll area shows either the device list or a
 * widget preview view, chosen by _takeShownFormatsFromDocument. A render starts when enqueueRender
 * posts an idle notification. needsRenderNotification turns it into a queue of formats, and
 * _processQueue renders them one at a time, each on a timer. Each pixel buffer is turned into an
 * image on the thread pool and stored in SharedPreviews under its mutex, then handed to the view
 * that is the current target.
 */
#include "QBTDevicePreviewViewController.h"

#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAppleWatchWidgetFragment.h"
#include "QBTAppleWatchWidgetPreviewView.h"
#include "QBTDevicePreviewListView.h"
#include "QBTDevicePreviewViewControllerDelegate.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTEpsonBTPreviewView.h"
#include "QBTFragmentPreviewRenderer.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTSamsungEdgeWidgetFragment.h"
#include "QBTSamsungEdgeWidgetPreviewView.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "QBTTizenWearableWidgetPreviewView.h"
#include "QBTTopLevelPanelHeaderView.h"
#include "QBTWidgetFragment.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWNotificationQueue.h"
#include "ZWPropertyList.h"
#include "ZWPrompter.h"
#include "ZWRunLoop.h"
#include "ZWUserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <cmath>
#include <mutex>

// Posted by enqueueRender and observed in loadView; it is coalesced on name and sender, so several
// enqueues before the run loop goes idle yield one render pass.
const QString kQBTDevicePreviewNeedsRenderNotification = QStringLiteral("QBTDevicePreviewNeedsRenderNotification");
// Read by previewsEnabled and togglePreviewsVisibleAction; when there is no defaults object,
// previews count as disabled.
const QString kQBTEnableDevicePreviewsKey = QStringLiteral("QBTEnableDevicePreviews");
// Its presence means the hide explanation was already shown; the value stored is seconds since the
// property list reference date.
const QString kQBTDidExplainHideDevicePreviewsKey = QStringLiteral("QBT::didExplainHideDevicePreviews::t");

namespace {

// The scroll bar's style sheet repeats this colour as #4c5664, so the two must be changed
// together.
const QColor kPanelColor(0x4c, 0x56, 0x64);

constexpr int kHeaderHeight = 24;
// The scroll area starts at kHeaderHeight + kControlsHeight - 20 = 56, so it overlaps the bottom
// 20 points of the controls strip.
constexpr int kControlsHeight = 52;
// The hidden-previews label sits 20 points below the scroll area's top, at 76, and is this tall.
constexpr int kDisabledInfoHeight = 40;

// The device groups in display order: tag, bit, formats (portrait even, landscape odd), tablets or phones.
struct DeviceGroup {
    // Matched against each toggle's "tag" property; selectDeviceFilterAction uses tag -
    // kSmallPhonesTag as the bit index, so `bit` must equal 1 << (tag - kSmallPhonesTag) for a
    // click to flip the bit this group is filtered by.
    int tag;
    // A bit of m_filterMask; a group whose bit is clear contributes no formats.
    quint64 bit;
    // _takeShownFormatsFromDocument treats an even format as portrait and an odd one as landscape.
    QList<QBTMobileScreenFormat> formats;
    // Selects which root node flag gates the group: supportsTabletLayouts when true,
    // supportsPhoneLayouts when false.
    bool tablets;
    const char* title;
};

const QList<DeviceGroup>& deviceGroups()
{
    // Function-local static, built once on first use; the constructor's loadView is the first
    // caller.
    static const QList<DeviceGroup> groups = {
        {QBTDevicePreviewViewController::kSmallPhonesTag, 1, {2, 1, 4, 3, 6, 5, 8, 7, 18, 17, 10, 9}, false, "Phones"},
        {QBTDevicePreviewViewController::kLargePhonesTag, 2, {20, 19, 12, 11, 24, 23}, false, "Large"},
        {QBTDevicePreviewViewController::kTabletsTag, 4, {16, 15}, true, "Tablets"},
    };
    return groups;
}

bool previewsEnabled()
{
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    // A missing defaults object reads as disabled.
    return defaults && defaults->boolForKey(kQBTEnableDevicePreviewsKey);
}

// The tab bar sits at the bottom on iOS and watch formats.
bool tabBarAtBottom(QBTMobileScreenFormat format)
{
    // Both ends of each range are included; for example format 4 gives true, 7 gives false, and
    // every value from 0x1000 through 0x2001 gives true.
    return (format >= 3 && format <= 6) || (format >= 15 && format <= 20) || format == 23 || format == 24 ||
           (format >= 0x1000 && format <= 0x2001);
}

// How the list places a preview of `screen` rendered in `format`; a stencil first (it is a menu screen too).
quint64 placementFor(const QBTFragment& screen, QBTMobileScreenFormat format)
{
    // Passing nullptr asks whether the fragment can be nested at top level; a nestable fragment
    // that cannot be falls through to the menu check.
    if (const auto* stencil = dynamic_cast<const QBTNestableFragment*>(&screen);
        stencil && stencil->canBeNestedInsideFragment(nullptr))
        return stencil->fillScreenHorizontally() ? QBTDevicePreviewPlacementStencilFillingWidth
                                                 : QBTDevicePreviewPlacementStencil;
    if (const auto* menu = dynamic_cast<const QBTMenuFragment*>(&screen)) {
        // Example: menuFormat 2 rendered in format 4 gives BottomEdge, in format 1 gives TopEdge;
        // any menuFormat other than 1–3 falls out of the switch to full screen.
        switch (menu->menuFormat()) {
        case 1:
            return QBTDevicePreviewPlacementLeftEdge;
        case 2:
            return tabBarAtBottom(format) ? QBTDevicePreviewPlacementBottomEdge : QBTDevicePreviewPlacementTopEdge;
        case 3:
            return QBTDevicePreviewPlacementTopEdge;
        default:
            break;
        }
    }
    return QBTDevicePreviewPlacementFullScreen;
}

QString errorText(const KMError& error)
{
    // A null message gives an empty string, so the log lines below always have text to insert.
    return error.message ? QString::fromUtf8(error.message) : QString();
}

} // namespace

// What the conversions in flight share with the panel: the previews under the panel's lock and the view
// they go to (none once the panel is gone).
struct QBTDevicePreviewViewController::SharedPreviews {
    // Held by the pool tasks while they insert and hand over previews, and by the panel whenever
    // it swaps the target or clears the previews.
    std::mutex lock;
    QBTDevicePreviewDictionary previews;
    // Null once the controller is destroyed; a conversion that finds it null drops its image.
    QBTDevicePreviewView* target = nullptr;
    // True while the target is a widget preview view; conversions then leave out the placement and
    // never treat the target as the list.
    bool widgetRecords = false;
};

// m_shared is created before loadView runs, because loadView registers the list as its target
// under its lock.
QBTDevicePreviewViewController::QBTDevicePreviewViewController(QObject* parent)
    : QObject(parent), m_shared(std::make_shared<SharedPreviews>())
{
    // Both hooks must be set before loadView, which already schedules work; every delayed step in
    // this file goes through m_schedule.
    m_schedule = [this](double seconds, std::function<void()> work) {
        ZWMainQueue::after(seconds, view(), std::move(work));
    };
    m_rendererFactory = [] { return std::make_unique<QBTFragmentPreviewRenderer>(); };
    loadView();
}

// The observations are dropped first so no document notification reaches a controller that is
// being torn down. Conversions still running hold their own shared_ptr to SharedPreviews, so
// clearing the target under the lock makes them skip the hand-over.
QBTDevicePreviewViewController::~QBTDevicePreviewViewController()
{
    m_documentObservations.clear();
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->target = nullptr;
}

// --- the view

void QBTDevicePreviewViewController::loadView()
{
    // Built without a parent; setView makes it the controller's view before any child widget is
    // made.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("DevicePreview"));
    panel->setAutoFillBackground(true);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, kPanelColor);
    panel->setPalette(colours);
    setView(panel);

    m_header = new QBTTopLevelPanelHeaderView(panel);
    m_header->setTitle(QStringLiteral("Device Previews"));

    // The loop further down lightens only labels whose tag is above kTitleTag, so this title keeps
    // its own colour.
    m_title = new QLabel(QStringLiteral("Device Previews"), panel);
    m_title->setProperty("tag", kTitleTag);
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(12);
    m_title->setFont(bold);
    m_title->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 242);"));
    auto* shadow = new QGraphicsDropShadowEffect(m_title);
    shadow->setColor(QColor(0, 0, 0, 153));
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 0);
    m_title->setGraphicsEffect(shadow);

    m_showHide = new QPushButton(panel);
    m_showHide->setProperty("tag", 872);
    connect(m_showHide, &QPushButton::clicked, this, [this] { togglePreviewsVisibleAction(m_showHide); });
    // One checkable toggle per group, checked from m_filterMask and tagged so a click can be
    // turned back into a filter bit.
    for (const DeviceGroup& group : deviceGroups()) {
        auto* toggle = new QPushButton(QString::fromLatin1(group.title), panel);
        toggle->setCheckable(true);
        toggle->setChecked((m_filterMask & group.bit) != 0);
        toggle->setProperty("tag", group.tag);
        connect(toggle, &QPushButton::clicked, this, [this, toggle] { selectDeviceFilterAction(toggle); });
        m_groupToggles.append(toggle);
    }

    // With widgetResizable off, the scroll area leaves sizing to this code: eventFilter matches
    // the width to the viewport and the list sets its own height.
    m_scroll = new QScrollArea(panel);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setPalette(colours);
    m_scroll->viewport()->setPalette(colours);
    m_scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: #4c5664; width: 11px; }"
                       "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 110); border-radius: 3px; }"));
    m_list = new QBTDevicePreviewListView;
    m_list->setDelegate(this);
    m_scroll->setWidget(m_list);
    {
        // From now on conversions hand their previews to the list, until a widget view takes over.
        std::lock_guard<std::mutex> guard(m_shared->lock);
        m_shared->target = m_list;
    }

    // Stays hidden until setPreviewsHidden(true) gives it text and shows it.
    m_disabledInfo = new QLabel(panel);
    m_disabledInfo->setAlignment(Qt::AlignCenter);
    m_disabledInfo->raise();
    m_disabledInfo->hide();

    // The labels after the title read lighter.
    for (QObject* child : panel->children()) {
        auto* label = qobject_cast<QLabel*>(child);
        if (label && label->property("tag").toInt() > kTitleTag)
            label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 173);"));
    }

    // Resizes of these three widgets come to eventFilter, which lays out the panel by hand.
    panel->installEventFilter(this);
    m_list->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    // Scrolling may bring formats into view that the last pass skipped;
    // listViewScrollBoundsChanged renders them.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { listViewScrollBoundsChanged(); });

    setPreviewsHidden(false);
    // Each posting of the needs-render notification by this controller starts one render pass.
    m_needsRenderObservation = ZWNotificationCenter::defaultCenter().observe(
        kQBTDevicePreviewNeedsRenderNotification, this, [this](const ZWNotification&) { needsRenderNotification(); });
    // The list starts at its top.
    QPointer<QScrollArea> scroll = m_scroll;
    // The QPointer lets the step do nothing if the scroll area is gone before it runs.
    m_schedule(0.01, [scroll] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->minimum());
    });
}

// Only Resize events are handled, and every event is then passed to the base class, so this filter
// never consumes an event.
bool QBTDevicePreviewViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        QWidget* panel = view();
        if (watched == panel) {
            // Example for a width of 300: the title is 200 wide, the button sits at x 236, each
            // toggle is (300 - 16) / 3 = 94 apart at x 8, 102 and 196 and is 92 wide, and the
            // scroll area starts at y 56.
            const int width = panel->width();
            m_header->setGeometry(0, 0, width, kHeaderHeight);
            m_title->setGeometry(8, 2, std::max(0, width - 100), kHeaderHeight - 4);
            m_showHide->setGeometry(std::max(0, width - 64), 2, 58, kHeaderHeight - 4);
            const int toggleWidth = std::max(0, (width - 16) / 3);
            for (int i = 0; i < m_groupToggles.size(); ++i)
                m_groupToggles.at(i)->setGeometry(8 + i * toggleWidth, kHeaderHeight + 4, toggleWidth - 2, 22);
            const int top = kHeaderHeight + kControlsHeight - 20;
            m_scroll->setGeometry(0, top, width, std::max(0, panel->height() - top));
            m_disabledInfo->setGeometry(0, top + 20, width, kDisabledInfoHeight);
        } else if (watched == m_scroll->viewport()) {
            // The list and the widget view are as wide as the scroll area.
            QWidget* document = m_scroll->widget();
            // Only the width is forced, and only when it differs; the height is kept, with at
            // least 1.
            if (document && document->width() != m_scroll->viewport()->width())
                document->resize(m_scroll->viewport()->width(), std::max(document->height(), 1));
            // A widget view lays itself out again for its format after its width changed.
            if (m_widgetView && document == m_widgetView)
                m_widgetView->resizeForFormat();
        } else if (watched == m_list) {
            // A new list width changes the scale at which devices are drawn.
            listViewFrameChanged();
        }
    }
    return QObject::eventFilter(watched, event);
}

// Returns null when no toggle carries that tag.
QAbstractButton* QBTDevicePreviewViewController::groupToggle(int tag) const
{
    for (QAbstractButton* toggle : m_groupToggles) {
        if (toggle->property("tag").toInt() == tag)
            return toggle;
    }
    return nullptr;
}

// --- the document

QBTFragment* QBTDevicePreviewViewController::fragmentInEditing() const
{
    return m_doc ? m_doc->fragmentInEditing() : nullptr;
}

// Observations of the previous document are dropped and any pending render is cancelled before the
// new one is used. With a null document the panel keeps its current views and formats.
void QBTDevicePreviewViewController::setDocument(QBTDocument* document)
{
    m_documentObservations.clear();
    m_doc = document;
    dequeueRender();
    if (!document)
        return;
    _takeShownFormatsFromDocument();
    updateViewForDefaultFormat();
    observeDocument();
}

void QBTDevicePreviewViewController::observeDocument()
{
    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    m_documentObservations.push_back(center.observe(kQBTDocumentFocusElementDidChangeNotification, m_doc,
                                                 [this](const ZWNotification&) { documentFocusElementDidChange(); }));
    // The patch-modified observation is tied to the app patch present now; a document with no
    // patch gets none.
    if (QBTAppPatch* graph = m_doc->appPatch())
        m_documentObservations.push_back(center.observe(kQBTDocumentAppPatchWasModifiedNotification, graph,
                                                     [this](const ZWNotification& n) { appPatchWasModified(n); }));
    m_documentObservations.push_back(center.observe(kQBTDocumentScreenFormatSetupDidChangeNotification, m_doc,
                                                 [this](const ZWNotification&) { screenFormatSetupDidChange(); }));
}

// A window controller that is not a QBTDevicePreviewViewControllerDelegate gives null, and every
// delegate call in this file is then skipped.
void QBTDevicePreviewViewController::setDelegate(QBTDocumentWindowController* delegate)
{
    m_delegate = dynamic_cast<QBTDevicePreviewViewControllerDelegate*>(delegate);
}

// _takeShownFormatsFromDocument does nothing while the panel is narrower than one pixel, so a
// panel that was collapsed when the document was set gets its formats here.
void QBTDevicePreviewViewController::revealAnimationDidFinish()
{
    _takeShownFormatsFromDocument();
}

// Scrolls before the tracking areas are rebuilt, so they match the final scroll position.
void QBTDevicePreviewViewController::updateViewForDefaultFormat()
{
    if (QBTFragment* screen = fragmentInEditing())
        m_list->scrollToShowFormat(screen->defaultScreenFormat());
    _updateTrackingAreas();
}

void QBTDevicePreviewViewController::updateViewForScreenFormatInEditing()
{
    if (QBTFragment* screen = fragmentInEditing())
        m_list->setScreenFormatInEditing(screen->screenFormatInEditing());
}

// --- shown formats

QBTDevicePreviewViewController::WidgetKind QBTDevicePreviewViewController::widgetKindForEditedScreen() const
{
    // An app patch whose appType is 0x2000 counts as a widget case even when the edited screen is
    // not a widget fragment.
    QBTFragment* screen = fragmentInEditing();
    const QBTAppPatch* graph = m_doc ? m_doc->appPatch() : nullptr;
    const bool smartGlasses = graph && graph->appType() == 0x2000;
    if (!dynamic_cast<QBTWidgetFragment*>(screen) && !smartGlasses)
        return WidgetKind::None;
    // The specific widget classes are tested before the smart-glasses fallback, so such a widget
    // inside that app type still gets its own view.
    if (dynamic_cast<QBTSamsungEdgeWidgetFragment*>(screen))
        return WidgetKind::SamsungEdge;
    if (dynamic_cast<QBTAppleWatchWidgetFragment*>(screen))
        return WidgetKind::AppleWatch;
    if (dynamic_cast<QBTTizenWearableWidgetFragment*>(screen))
        return WidgetKind::TizenWearable;
    if (smartGlasses)
        return WidgetKind::SmartGlasses;
    ZWLog(QStringLiteral("** unknown widget fragment class, can't preview: %@"), screen);
    return WidgetKind::Unknown;
}

// Chooses between the list and a widget view for the edited screen and recomputes the formats the
// list shows. For a widget screen m_shownFormats stays empty; for an Unknown kind the view already
// in the scroll area is kept.
void QBTDevicePreviewViewController::_takeShownFormatsFromDocument()
{
    // Returns without clearing m_shownFormats; revealAnimationDidFinish calls again once the panel
    // has width.
    if (view()->width() < 1)
        return;
    m_shownFormats.clear();
    const WidgetKind kind = widgetKindForEditedScreen();
    if (kind != WidgetKind::None) {
        // A new widget view is made only when there is none or the kind changed, so re-entering
        // with the same kind keeps its images.
        if (kind != WidgetKind::Unknown && (!m_widgetView || m_widgetKind != kind)) {
            QBTWidgetPreviewView* made = nullptr;
            switch (kind) {
            case WidgetKind::SamsungEdge:
                made = new QBTSamsungEdgeWidgetPreviewView;
                break;
            case WidgetKind::AppleWatch:
                made = new QBTAppleWatchWidgetPreviewView;
                break;
            case WidgetKind::TizenWearable:
                made = new QBTTizenWearableWidgetPreviewView;
                break;
            default:
                made = new QBTEpsonBTPreviewView;
                break;
            }
            made->setDelegate(this);
            made->resize(m_scroll->viewport()->width(), 500);
            {
                // The target is swapped before the old widget view is deleted, so a pool task that
                // takes the lock afterwards never hands previews to a deleted view.
                std::lock_guard<std::mutex> guard(m_shared->lock);
                m_shared->target = made;
                m_shared->widgetRecords = true;
            }
            // takeWidget detaches the current content without deleting it; the old widget view is
            // then deleted by hand, or the list is kept hidden in the panel.
            m_scroll->takeWidget();
            if (m_widgetView) {
                delete m_widgetView;
            } else {
                // The list waits hidden in the panel (which deletes it) while a widget view shows.
                m_list->setParent(view());
                m_list->hide();
            }
            m_widgetView = made;
            m_widgetKind = kind;
            m_scroll->setWidget(made);
        }
    } else {
        if (m_widgetView) {
            {
                // As above, the list becomes the target before the widget view is deleted.
                std::lock_guard<std::mutex> guard(m_shared->lock);
                m_shared->target = m_list;
                m_shared->widgetRecords = false;
            }
            m_scroll->takeWidget();
            delete m_widgetView;
            m_widgetView = nullptr;
            m_widgetKind = WidgetKind::None;
            // Matches the viewport width before the list goes back in, because the scroll area
            // does not resize it.
            m_list->resize(m_scroll->viewport()->width(), m_list->height());
            m_scroll->setWidget(m_list);
            m_list->show();
        }
        const QBTAppPatch* graph = m_doc ? m_doc->appPatch() : nullptr;
        const QBTAppPatchRootNode* root = graph ? graph->rootNode() : nullptr;
        const QBTFragment* screen = fragmentInEditing();
        if (root && screen) {
            // Example: with only the Large group's bit set, phones supported and a portrait-only
            // screen, the even formats 20, 12 and 24 are shown.
            for (const DeviceGroup& group : deviceGroups()) {
                if (!(m_filterMask & group.bit))
                    continue;
                if (!(group.tablets ? root->supportsTabletLayouts() : root->supportsPhoneLayouts()))
                    continue;
                for (QBTMobileScreenFormat format : group.formats) {
                    const bool portrait = format % 2 == 0;
                    if (portrait ? screen->supportsPortraitLayouts() : screen->supportsLandscapeLayouts())
                        m_shownFormats.append(format);
                }
            }
        }
    }
    // The content widget's size has to be set here, because the scroll area never sizes it.
    if (m_widgetView)
        m_widgetView->resizeForFormat();
    else
        m_list->resizeToShowFormats(m_shownFormats);
    // The group filter applies only to the list, so the toggles are disabled while a widget view
    // shows.
    for (QAbstractButton* toggle : m_groupToggles)
        toggle->setEnabled(!m_widgetView);
    _updateTrackingAreas();
}

void QBTDevicePreviewViewController::_updateTrackingAreas()
{
    if (m_widgetView)
        m_widgetView->updateTrackingAreas();
    else
        m_list->updateTrackingAreas();
}

// Scales the list so that a format-15 device plus 30 mm fits its width. Example: if that device is
// 200 mm wide and the list 460 px, the scale is 460 / 230 = 2 pixels per millimetre.
void QBTDevicePreviewViewController::listViewFrameChanged()
{
    const double deviceWidth = QBTMobileScreenFormatSizeInMillimeters(15).width();
    const double ppm = m_list->width() / (deviceWidth + 30);
    // Resizing happens only when the scale really changed, so a list resize that comes back here
    // with the same width does no further work.
    if (ppm > 0 && std::abs(ppm - m_list->pixelsPerScreenMillimeter()) > 1e-9) {
        m_list->setPixelsPerScreenMillimeter(ppm);
        m_list->resizeToShowFormats(m_shownFormats);
    }
    if (m_widgetView)
        m_widgetView->resizeForFormat();
    _updateTrackingAreas();
}

// --- passes

void QBTDevicePreviewViewController::enqueueRender()
{
    dequeueRender();
    const bool enabled = previewsEnabled();
    if (!enabled && !m_scroll->isHidden())
        setPreviewsHidden(true);
    else if (enabled && m_scroll->isHidden())
        setPreviewsHidden(false);
    // Coalescing on name and sender keeps at most one pending pass for this controller; the extra
    // run loop modes let it fire during mouse tracking and modal panels.
    ZWNotificationQueue::defaultQueue().enqueue(
        ZWNotification(kQBTDevicePreviewNeedsRenderNotification, this), ZWNotificationQueue::PostingStyle::WhenIdle,
        ZWNotificationQueue::Coalescing(ZWNotificationQueue::CoalesceOnName) | ZWNotificationQueue::CoalesceOnSender,
        ZWRunLoopModes(ZWRunLoopMode::Default) | ZWRunLoopMode::EventTracking | ZWRunLoopMode::ModalPanel);
    // Reset after dequeueRender set it, so the pass posted here is allowed to render.
    m_renderCancelled = false;
}

void QBTDevicePreviewViewController::dequeueRender()
{
    ZWNotificationQueue::defaultQueue().dequeueNotificationsMatching(
        ZWNotification(kQBTDevicePreviewNeedsRenderNotification, this),
        ZWNotificationQueue::Coalescing(ZWNotificationQueue::CoalesceOnName) | ZWNotificationQueue::CoalesceOnSender);
    // Steps already handed to m_schedule still run, but _renderPreviewForScreenFormat sees this
    // flag and returns false, which ends the chain.
    m_renderCancelled = true;
    m_renderQueue.clear();
}

void QBTDevicePreviewViewController::needsRenderNotification()
{
    // Builds the list of formats for one pass and starts it.
    QBTFragment* screen = fragmentInEditing();
    m_renderQueue.clear();
    QList<QBTMobileScreenFormat> pass;
    // A widget view renders the widget's own formats, or just the default format for a screen that
    // is not a widget fragment.
    if (m_widgetView) {
        if (const auto* widget = dynamic_cast<const QBTWidgetFragment*>(screen))
            pass = widget->widgetScreenFormats();
        else if (screen)
            pass = {screen->defaultScreenFormat()};
    } else if (screen) {
        m_list->setBaseScreenFormat(screen->defaultScreenFormat());
        m_list->setScreenFormatInEditing(screen->screenFormatInEditing());
        // For the list, only the visible formats plus the default are rendered now; the default is
        // always included because it also gives the thumbnail.
        pass = m_list->visibleFormats();
        if (!pass.contains(screen->defaultScreenFormat()))
            pass.append(screen->defaultScreenFormat());
        // Shown formats left out of this pass are remembered so listViewScrollBoundsChanged can
        // render them when they scroll into view.
        m_formatsHiddenByScroll.clear();
        for (QBTMobileScreenFormat format : m_shownFormats) {
            if (!pass.contains(format))
                m_formatsHiddenByScroll.append(format);
        }
    }
    // Each delay counts from the end of the previous render, since _processQueue schedules one
    // entry at a time; three formats wait 0.02, 0.03 and 0.04 seconds.
    for (int i = 0; i < pass.size(); ++i)
        m_renderQueue.append({0.02 + 0.01 * i, pass.at(i)});
    _processQueue();
}

void QBTDevicePreviewViewController::_processQueue()
{
    // A disabled list drops the whole queue, and this check applies even while a widget view is
    // showing.
    if (m_list->isDisabled()) {
        m_renderQueue.clear();
        return;
    }
    if (m_renderQueue.isEmpty())
        return;
    // Only the head entry is scheduled; the step schedules the next one when it finishes.
    const RenderEntry entry = m_renderQueue.takeFirst();
    m_schedule(entry.delay, [this, format = entry.format] {
        if (!_renderPreviewForScreenFormat(format))
            return;
        // A render that returns false ends the chain, and the delegate is not told.
        if (!m_renderQueue.isEmpty())
            _processQueue();
        else
            _didRenderAllPreviews(format);
    });
}

// Reports the last format of the pass, not every format rendered.
void QBTDevicePreviewViewController::_didRenderAllPreviews(QBTMobileScreenFormat format)
{
    if (m_delegate)
        m_delegate->fragmentInEditingWasRenderedForPreviews(format);
}

bool QBTDevicePreviewViewController::_renderPreviewForScreenFormat(QBTMobileScreenFormat format)
{
    // Returns false when cancelled, when the screen has no tiled patch, when the factory gives no
    // renderer, or when rendering gives no buffer; true means only that the conversion was handed
    // to the thread pool.
    if (m_renderCancelled)
        return false;
    QBTFragment* screen = fragmentInEditing();
    const std::shared_ptr<VivuTiledPatch> patch = screen ? screen->tiledPatch() : nullptr;
    if (!patch) {
        if (m_doc)
            ZWLog(QStringLiteral("** can't render preview, no patch for document: %@"), m_doc);
        return false;
    }
    const bool isDefault = format == screen->defaultScreenFormat();
    KMPixelBufferRef buffer = nullptr;
    {
        // The renderer lives only in this scope; the buffer it returns is kept and released by the
        // pool task on every path.
        std::unique_ptr<QBTFragmentPreviewRendering> renderer = m_rendererFactory();
        if (!renderer)
            return false;
        renderer->setPixelBufferMaxSize(QSize(4096, 4096));
        // Background settings apply only to the concrete renderer; other renderers from the
        // factory keep their own.
        if (auto* real = dynamic_cast<QBTFragmentPreviewRenderer*>(renderer.get())) {
            real->setBackgroundColor(ZWColor::colorWithWhite(0.9, 1));
            real->setBackgroundColorDark(ZWColor::colorWithWhite(0.18, 1));
            real->setCustomBackgroundTexture(m_customBackgroundTexture);
            real->setCustomBackgroundTextureOffset(m_customBackgroundTextureOffset);
        }
        buffer = renderer->renderKMPixelBufferForFragment(screen, format);
    }
    if (!buffer)
        return false;
    m_lastRenderedFormat = format;
    // Half the canvas is taken as the size in points. Example: a canvas 800 wide gives 400, so a
    // 1600-pixel image gets a device pixel ratio of 4.
    const QSizeF half = patch->canvasSize() / 2;

    // What the conversion needs of the model, taken here on the main thread.
    const quint64 placement = placementFor(*screen, format);
    const auto* stencil = dynamic_cast<const QBTNestableFragment*>(screen);
    const std::optional<QSizeF> stencilSize =
        stencil && stencil->canBeNestedInsideFragment(nullptr) ? std::optional<QSizeF>(stencil->contentSizeInPoints())
                                                               : std::nullopt;
    const QSizeF thumbnailSize = screen->thumbnailDefaultSize();
    // A weak reference, so a pending thumbnail does not keep a closed screen alive.
    const std::weak_ptr<QBTFragment> weakScreen = screen->sharedAs<QBTFragment>();
    // The task holds its own reference, so SharedPreviews outlives the controller while
    // conversions are in flight.
    const std::shared_ptr<SharedPreviews> shared = m_shared;

    // Everything is captured by value, including the raw buffer pointer, which the task releases
    // at its end.
    QThreadPool::globalInstance()->start([=] {
        QThread::currentThread()->setPriority(QThread::LowestPriority);
        // Returns nullopt on a failed conversion after logging it and freeing the error.
        const auto toImage = [&half](KMPixelBufferRef pixels, const char* method) -> std::optional<QImage> {
            KMError error{};
            QImage image = KMPixelBufferCopyAsNSBitmapImageRep(pixels, nullptr, &error);
            if (image.isNull()) {
                ZWLog(QStringLiteral("** %s: could not convert pixbuf: %i / %s"), method, int(error.code),
                      errorText(error));
                KMErrorFree(&error);
                return std::nullopt;
            }
            // Skipped for a zero-width canvas so there is no division by zero.
            if (half.width() > 0)
                image.setDevicePixelRatio(image.width() / half.width());
            return image;
        };
        const char* method = "-[QBTDevicePreviewViewController _convertPreview]";
        if (std::optional<QImage> image = toImage(buffer, method)) {
            // The view's own lock is taken inside setPreviewImagesDictionary while this one is
            // held, the order the view's class asks for.
            std::lock_guard<std::mutex> guard(shared->lock);
            if (shared->target) {
                QBTDevicePreviewRecord record;
                record.image = *image;
                // widgetRecords and target are always changed together under this lock, which is
                // what makes the cast below valid.
                if (!shared->widgetRecords) {
                    record.previewFormat = placement;
                    // Without widget records the target is the list, alive while it is the target.
                    if (stencilSize)
                        static_cast<QBTDevicePreviewListView*>(shared->target)->setFixedContentSizeInPoints(*stencilSize);
                }
                // A later render of the same format replaces its record, and the whole dictionary
                // is copied to the view each time.
                shared->previews.insert(format, record);
                shared->target->setPreviewImagesDictionary(shared->previews);
            }
        }
        // Only the default format makes a thumbnail.
        if (isDefault) {
            KMError error{};
            // Fractions are truncated and negatives clamped to 0; a thumbnail size of 120.7 by
            // 213.4 gives 120 by 213.
            const auto width = uint32_t(std::max(0.0, std::trunc(thumbnailSize.width())));
            const auto height = uint32_t(std::max(0.0, std::trunc(thumbnailSize.height())));
            KMPixelBufferRef scaled = KMPixelBufferCreateScaled(buffer, width, height, &error);
            if (!scaled) {
                ZWLog(QStringLiteral("** %s: could not scale pixbuf: %i / %s"), method, int(error.code),
                      errorText(error));
                KMErrorFree(&error);
            } else {
                if (std::optional<QImage> thumbnail = toImage(scaled, method)) {
                    // Queued to the application object, so the thumbnail is set on the GUI thread.
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [weakScreen, thumbnail = *thumbnail] {
                            // Does nothing if the screen or its owner is gone by the time this
                            // runs.
                            const std::shared_ptr<QBTFragment> target = weakScreen.lock();
                            TBNMutablePatch* graph = target ? target->owner() : nullptr;
                            if (!graph)
                                return;
                            target->setThumbnailImage(thumbnail);
                            // appPatchWasModified ignores this post because the modified node is
                            // the screen, not the root node, so it does not start another layout.
                            ZWNotificationCenter::defaultCenter().post(
                                kQBTDocumentAppPatchWasModifiedNotification, graph,
                                {{QStringLiteral("modifiedNode"), ZWVariant(target)}});
                        },
                        Qt::QueuedConnection);
                }
                KMPixelBufferRelease(scaled);
            }
        }
        KMPixelBufferRelease(buffer);
    });
    return true;
}

// Renders formats that come into view after a pass skipped them; it does nothing while a widget
// view shows.
void QBTDevicePreviewViewController::listViewScrollBoundsChanged()
{
    if (m_widgetView)
        return;
    double delay = 0.02;
    // Formats already in the queue are not added twice, and each one found is removed from the
    // hidden list so it is rendered once.
    for (QBTMobileScreenFormat format : m_list->visibleFormats()) {
        if (!m_formatsHiddenByScroll.contains(format))
            continue;
        // Rendering is re-enabled only when a hidden format actually scrolled into view.
        m_renderCancelled = false;
        const bool queued = std::any_of(m_renderQueue.cbegin(), m_renderQueue.cend(),
                                        [format](const RenderEntry& entry) { return entry.format == format; });
        if (!queued) {
            m_renderQueue.append({delay, format});
            delay += 0.01;
        }
        m_formatsHiddenByScroll.removeAll(format);
    }
    _processQueue();
}

// --- widget previews

bool QBTDevicePreviewViewController::isSingleImageWidgetPreview() const
{
    // False while the list is showing.
    return m_widgetView && m_widgetView->takesSinglePreviewImage();
}

void QBTDevicePreviewViewController::setWidgetPreviewImage(const QImage& image)
{
    if (m_widgetView)
        m_widgetView->setPreviewImage(image);
}

QBTDevicePreviewDictionary QBTDevicePreviewViewController::previews() const
{
    // Returns a copy taken under the lock, so callers on the GUI thread never race the pool tasks.
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->previews;
}

// --- hiding, groups and double-clicks

void QBTDevicePreviewViewController::togglePreviewsVisibleAction(QObject* sender)
{
    // The explanation is shown only when previews are currently enabled, that is when this click
    // hides them, and only if it was never shown before.
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    if (defaults && defaults->boolForKey(kQBTEnableDevicePreviewsKey) && !defaults->objectForKey(kQBTDidExplainHideDevicePreviewsKey).isValid()) {
        // Delayed so the alert runs after the click has been handled; the task captures nothing
        // from the controller.
        m_schedule(0.1, [] {
            ZWAlert alert;
            alert.style = ZWAlertStyle::Informational;
            alert.messageText = QStringLiteral("To show device previews again, look in the View menu.\n");
            alert.buttons = {QStringLiteral("Got it")};
            if (const std::shared_ptr<ZWPrompter> prompter = ZWPrompter::current())
                prompter->runAlert(alert);
        });
        // Stored as seconds since the property list reference date; only the key's presence is
        // checked later.
        const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000 -
                           double(ZWPropertyList::kReferenceDateOffsetSeconds);
        defaults->setDouble(now, kQBTDidExplainHideDevicePreviewsKey);
    }
    // The delegate changes the preference; this method never changes it itself.
    if (m_delegate)
        m_delegate->toggleDevicePreviews(sender);
}

void QBTDevicePreviewViewController::setPreviewsHidden(bool hidden)
{
    // The scroll area and the info label take turns: one is visible exactly when the other is
    // hidden.
    m_scroll->setHidden(hidden);
    m_showHide->setText(hidden ? QStringLiteral("Show") : QStringLiteral("Hide"));
    m_disabledInfo->setVisible(hidden);
    if (hidden) {
        QWidget* panel = view();
        // Only the width is stretched to the panel; the label keeps the y and height eventFilter
        // gave it.
        m_disabledInfo->setGeometry(0, m_disabledInfo->y(), panel->width(), m_disabledInfo->height());
        QFont font = m_disabledInfo->font();
        font.setPointSizeF(11);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        m_disabledInfo->setFont(font);
        m_disabledInfo->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 128);"));
        m_disabledInfo->setText(QStringLiteral("Previews hidden.\n"));
        m_disabledInfo->raise();
    }
}

void QBTDevicePreviewViewController::selectDeviceFilterAction(QAbstractButton* sender)
{
    // A null sender gives -1, and any bit outside 0–62 ignores the click. Example: a tag of
    // kSmallPhonesTag + 2 gives bit 2 and mask 4, the tablets group.
    const int bit = sender ? sender->property("tag").toInt() - kSmallPhonesTag : -1;
    if (bit < 0 || bit > 62)
        return;
    const quint64 mask = quint64(1) << bit;
    if (sender->isChecked())
        m_filterMask |= mask;
    else
        m_filterMask &= ~mask;
    // The shown formats are recomputed before scrolling to the default format, so the scroll lands
    // in the new layout.
    _takeShownFormatsFromDocument();
    updateViewForDefaultFormat();
}

void QBTDevicePreviewViewController::devicePreviewList(QWidget*, QBTMobileScreenFormat format)
{
    QBTFragment* screen = fragmentInEditing();
    if (!screen)
        return;
    // The previous format is read first so the delegate can be told what it changed from.
    const QBTMobileScreenFormat previous = screen->screenFormatInEditing();
    screen->setScreenFormatInEditing(format);
    if (m_delegate)
        m_delegate->fragmentScreenFormatInEditingDidChangeFrom(previous);
}

// --- document notifications

void QBTDevicePreviewViewController::_dequeueAndClearFormats()
{
    // Clears the stored previews; only the list's display is cleared, so a widget view keeps its
    // images until new ones come.
    dequeueRender();
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->previews.clear();
    // Called while the shared lock is held, keeping the same lock order as the pool tasks.
    if (m_shared->target == m_list)
        m_list->setPreviewImagesDictionary(std::nullopt);
}

void QBTDevicePreviewViewController::_togglePreviewsDisabled()
{
    // Disabled while a clip is in focus; _processQueue then drops every queued render.
    m_list->setIsDisabled(m_doc && m_doc->clipInFocus());
    m_list->update();
}

void QBTDevicePreviewViewController::documentFocusElementDidChange()
{
    _dequeueAndClearFormats();
    _togglePreviewsDisabled();
    // Formats are recomputed only when enabled; a disabled list keeps the old layout with its
    // previews cleared.
    if (!m_list->isDisabled())
        _takeShownFormatsFromDocument();
    _updateTrackingAreas();
}

void QBTDevicePreviewViewController::screenFormatSetupDidChange()
{
    // Clears the previews but queues no new render; that waits for the next enqueueRender.
    _dequeueAndClearFormats();
    _updateTrackingAreas();
}

void QBTDevicePreviewViewController::appPatchWasModified(const ZWNotification& notification)
{
    const QBTAppPatch* graph = m_doc ? m_doc->appPatch() : nullptr;
    const QBTAppPatchRootNode* root = graph ? graph->rootNode() : nullptr;
    const auto modified = ZWObjectFromVariant<ZWObject>(notification.userInfo().value(QStringLiteral("modifiedNode")));
    // Only changes to the root node matter here; changes to any other node, such as the thumbnail
    // posts above, return early.
    if (!root || modified.get() != static_cast<const ZWObject*>(root))
        return;
    _takeShownFormatsFromDocument();
    // Dropped so it is rebuilt later for the root node's new settings.
    m_bgColorImage.reset();
}

void QBTDevicePreviewViewController::_recreateBgColor()
{
    const QBTFragment* screen = fragmentInEditing();
    const QBTAppPatch* graph = m_doc ? m_doc->appPatch() : nullptr;
    const QBTAppPatchRootNode* root = graph ? graph->rootNode() : nullptr;
    // Dark when the screen uses a dark background or the root node wants white status bar text;
    // the two greys are the ones the renderer uses for its backgrounds.
    const bool dark = (screen && screen->usesDarkBackground()) || (root && root->useWhiteTextInStatusBar());
    const double grey = dark ? 0.18 : 0.9;
    const KMRGBA colour = KMRGBAMake(grey, grey, grey, 1);
    // Both checker colours are the same, so the pattern is one flat grey.
    KMPixelBufferRef pattern =
        KMPatternCreateCheckerboardWithTileSizeAndColors(100, KMSizeMake(4, 4), colour, colour, nullptr);
    // A failed pattern leaves m_bgColorImage null.
    m_bgColorImage = pattern ? ZWKMPixelBuffer::createWithKMPixelBuffer(pattern, false) : nullptr;
}
