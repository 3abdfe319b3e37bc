#pragma once

#include "QBTDevicePreviewListDelegate.h"
#include "QBTDevicePreviewPane.h"
#include "QBTDevicePreviewRecord.h"
#include "QBTDocumentServices.h"
#include "ZWNotificationToken.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QBTDevicePreviewListView;
class QBTDevicePreviewViewControllerDelegate;
class QBTFragment;
class QBTTopLevelPanelHeaderView;
class QBTWidgetPreviewView;
class QLabel;
class QPushButton;
class QScrollArea;
class ZWKMPixelBuffer;
class ZWNotification;

extern const QString kQBTDevicePreviewNeedsRenderNotification; // "QBTDevicePreviewNeedsRenderNotification"

// The device preview panel under the element palette: the edited screen rendered in every phone and
// tablet format the project targets, one device above the other at physical size (the list), or, for
// widget screens and smart-glasses apps, the device with the rendered widget (a widget view).
//
// After each canvas render the window asks for a pass. A pass renders the formats seen in the list, then
// the screen's default format, one per main-loop turn with short pauses between them (rendering lays the
// screen out for another format and blocks the main thread), and converts each render to an image on a
// worker thread at the lowest priority. Formats further down render when they scroll into view. The
// default format's render also becomes the screen's map thumbnail. When the pass is over the window
// lays the screen out again for its format in editing.
//
// Threads: everything runs on the GUI thread but the conversion. The previews are kept with the panel's
// lock in a state shared with the conversions in flight, so results that arrive after the panel is gone
// are dropped; the lock is taken before the list's own lock, never after. Nothing of the model is read
// on the worker thread.
class QBTDevicePreviewViewController : public QObject,
                                       public QBTDevicePreviewPane,
                                       public QBTDevicePreviewListDelegate {
    Q_OBJECT
public:
    // Runs `work` `seconds` later on the GUI thread (while the panel lives). The default goes through
    // ZWMainQueue::after with the panel's view as context.
    using Scheduler = std::function<void(double seconds, std::function<void()> work)>;
    // A new renderer per render. The default makes a QBTFragmentPreviewRenderer.
    using RendererFactory = std::function<std::unique_ptr<QBTFragmentPreviewRendering>()>;

    // The groups of devices (toggle tags 401-403, bits of the filter mask).
    static constexpr int kSmallPhonesTag = 401;
    static constexpr int kLargePhonesTag = 402;
    static constexpr int kTabletsTag = 403;
    static constexpr int kTitleTag = 871;

    explicit QBTDevicePreviewViewController(QObject* parent = nullptr);
    ~QBTDevicePreviewViewController() override;

    // --- the project window
    void setDocument(QBTDocument* document) override;
    QBTDocument* document() const { return m_doc; }
    // The window controller, when it is this panel's delegate (any other delegate through
    // setPreviewDelegate).
    void setDelegate(QBTDocumentWindowController* delegate) override;
    void setPreviewDelegate(QBTDevicePreviewViewControllerDelegate* delegate) { m_delegate = delegate; }
    void revealAnimationDidFinish() override;
    void enqueueRender() override;
    void dequeueRender() override;
    bool isSingleImageWidgetPreview() const override;
    void setWidgetPreviewImage(const QImage& image) override;
    QBTMobileScreenFormat lastRenderedScreenFormat() const override { return m_lastRenderedFormat; }
    void setCustomBackgroundTexture(KMTextureRef texture) override { m_customBackgroundTexture = texture; }
    KMTextureRef customBackgroundTexture() const { return m_customBackgroundTexture; }
    void setCustomBackgroundTextureOffset(const QPointF& offset) override { m_customBackgroundTextureOffset = offset; }
    QPointF customBackgroundTextureOffset() const { return m_customBackgroundTextureOffset; }
    void updateViewForDefaultFormat() override;
    void updateViewForScreenFormatInEditing() override;

    // --- the panel's own controls
    // The show/hide button: hides or shows the previews through the delegate (the first hiding explains
    // where to show them again).
    void togglePreviewsVisibleAction(QObject* sender);
    // A group toggle: its bit of the filter mask follows its state; the list is recomputed.
    void selectDeviceFilterAction(QAbstractButton* sender);
    // The list's and the wearable view's double-clicks: the format becomes the one in editing.
    void devicePreviewList(QWidget* view, QBTMobileScreenFormat format) override;

    // --- what the panel shows (tests read it)
    QList<QBTMobileScreenFormat> shownFormats() const { return m_shownFormats; }
    QList<QBTMobileScreenFormat> formatsHiddenByScroll() const { return m_formatsHiddenByScroll; }
    struct RenderEntry {
        double delay = 0;
        QBTMobileScreenFormat format = 0;
    };
    QList<RenderEntry> renderQueue() const { return m_renderQueue; }
    bool renderCancelled() const { return m_renderCancelled; }
    quint64 filterMask() const { return m_filterMask; }
    QBTDevicePreviewDictionary previews() const;
    QBTDevicePreviewListView* previewListView() const { return m_list; }
    QBTWidgetPreviewView* widgetView() const { return m_widgetView; }
    QScrollArea* previewScrollView() const { return m_scroll; }
    QPushButton* showHideButton() const { return m_showHide; }
    QLabel* disabledInfo() const { return m_disabledInfo; }
    QAbstractButton* groupToggle(int tag) const;
    QBTTopLevelPanelHeaderView* header() const { return m_header; }

    // Shows or hides the list (the button reads "Show" while hidden, "Hide" while shown).
    void setPreviewsHidden(bool hidden);
    // The uniform background pattern for the screen's darkness (none of the panel's own steps uses it).
    void _recreateBgColor();
    std::shared_ptr<ZWKMPixelBuffer> bgColorImage() const { return m_bgColorImage; }

    void setScheduler(Scheduler scheduler) { m_schedule = std::move(scheduler); }
    void setRendererFactory(RendererFactory factory) { m_rendererFactory = std::move(factory); }

    // Starts a pass (the coalesced request arrived).
    void needsRenderNotification();

private:
    struct SharedPreviews;
    enum class WidgetKind { None, SamsungEdge, AppleWatch, TizenWearable, SmartGlasses, Unknown };

    void loadView();
    QBTFragment* fragmentInEditing() const;
    void _takeShownFormatsFromDocument();
    WidgetKind widgetKindForEditedScreen() const;
    void _updateTrackingAreas();
    void listViewFrameChanged();
    void listViewScrollBoundsChanged();
    void _processQueue();
    bool _renderPreviewForScreenFormat(QBTMobileScreenFormat format);
    void _didRenderAllPreviews(QBTMobileScreenFormat format);
    void _dequeueAndClearFormats();
    void _togglePreviewsDisabled();
    void documentFocusElementDidChange();
    void screenFormatSetupDidChange();
    void appPatchWasModified(const ZWNotification& notification);
    void observeDocument();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QBTDocument* m_doc = nullptr;
    QBTDevicePreviewViewControllerDelegate* m_delegate = nullptr;

    QBTTopLevelPanelHeaderView* m_header = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_showHide = nullptr;
    QList<QAbstractButton*> m_groupToggles;
    QScrollArea* m_scroll = nullptr;
    QBTDevicePreviewListView* m_list = nullptr;
    QBTWidgetPreviewView* m_widgetView = nullptr;
    WidgetKind m_widgetKind = WidgetKind::None;
    QLabel* m_disabledInfo = nullptr;

    QList<QBTMobileScreenFormat> m_shownFormats;
    QList<QBTMobileScreenFormat> m_formatsHiddenByScroll;
    std::shared_ptr<SharedPreviews> m_shared;
    QList<RenderEntry> m_renderQueue;
    bool m_renderCancelled = false;
    QBTMobileScreenFormat m_lastRenderedFormat = 0;
    quint64 m_filterMask = 1 | 2 | 4;
    KMTextureRef m_customBackgroundTexture = nullptr;
    QPointF m_customBackgroundTextureOffset;
    std::shared_ptr<ZWKMPixelBuffer> m_bgColorImage;

    Scheduler m_schedule;
    RendererFactory m_rendererFactory;
    ZWNotificationToken m_needsRenderObservation;
    std::vector<ZWNotificationToken> m_documentObservations;
};
