/*
 * Implements the recording panes, the counting preview renderer, the recording sheet editor and
 * the project-window fixture. Each recording pane appends one line per request to a PaneLog held
 * by reference, so the log must outlive every pane made from it. registerRecordingPanes captures
 * that log in a factory lambda for each of six slots. DocWindowTest::SetUp initialises the
 * application's classes and saves the current preview renderer factory. openWindow and showWindow
 * keep every controller as a weak pointer, and TearDown waits up to three seconds for all of them
 * to expire before it undoes registrations, hooks and user defaults.
 */
#include "DocWindowTestDoubles.h"

#include "QBTClipBaseElement.h"

#include "BrevaneInitialize.h"
#include "KMPixelBuffer.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTFragment.h"
#include "QBTDocumentPaneLayout.h"
#include "QBTDocumentWindow.h"
#include "QBTScreenPictureView.h"
#include "TBNNode.h"
#include "ZWRunLoop.h"
#include "ZWUserDefaults.h"

#include <QTest>
#include <QDeadlineTimer>
#include <algorithm>
#include <cstring>

RecordingCanvasPane::RecordingCanvasPane(PaneLog& log) : Recording(QBTDocumentPaneSlot::Canvas, log)
{
    // The button is parented to the pane's view, so the view owns and deletes it;
    // detachAsWindowButton returns this same pointer.
    m_detach = new QPushButton(QStringLiteral("Detach"), view());
}

void RecordingCanvasPane::renderNow()
{
    m_log.append(m_name + QStringLiteral(" renderNow"));
    Recording::renderNow();
}

void RecordingCanvasPane::startLayoutBoxingSessionWithClip(const std::shared_ptr<QBTClipBaseElement>& element)
{
    // A null element is written as "none", so a session started without a clip still leaves a line
    // a test can match.
    m_log.append(m_name + QStringLiteral(" startLayoutBoxingSession ") + (element ? element->name() : QStringLiteral("none")));
}

RecordingProjectMapPane::RecordingProjectMapPane(PaneLog& log) : Recording(QBTDocumentPaneSlot::ProjectMap, log)
{
    // Both buttons are owned by the view and returned unchanged by the two collapse-button
    // accessors.
    m_collapseCanvas = new QPushButton(QStringLiteral("Collapse canvas"), view());
    m_collapseLeft = new QPushButton(QStringLiteral("Collapse map"), view());
}

void RecordingProjectMapPane::setTemplateInlineHelpVisible(bool visible)
{
    m_log.append(m_name + QStringLiteral(" setTemplateInlineHelpVisible ") + (visible ? QStringLiteral("yes") : QStringLiteral("no")));
}

void RecordingProjectMapPane::setVisibleInTabs(bool visible)
{
    m_log.append(m_name + QStringLiteral(" setVisibleInTabs ") + (visible ? QStringLiteral("yes") : QStringLiteral("no")));
}

void registerRecordingPanes(PaneLog& log)
{
    using Slot = QBTDocumentPaneSlot;
    // Every factory captures log by reference and ignores its error argument. The caller's log
    // must stay alive until TearDown unregisters the panes, or a later pane would write to a dead
    // list.
    QBTDocumentPaneRegistry::registerPane(Slot::Canvas, [&log](ZWError*) { return std::make_unique<RecordingCanvasPane>(log); });
    QBTDocumentPaneRegistry::registerPane(Slot::Sequence, [&log](ZWError*) { return std::make_unique<RecordingSequencePane>(log); });
    QBTDocumentPaneRegistry::registerPane(Slot::ProjectMap, [&log](ZWError*) { return std::make_unique<RecordingProjectMapPane>(log); });
    QBTDocumentPaneRegistry::registerPane(Slot::ElementBox, [&log](ZWError*) { return std::make_unique<RecordingElementBoxPane>(log); });
    QBTDocumentPaneRegistry::registerPane(Slot::DevicePreview, [&log](ZWError*) { return std::make_unique<RecordingDevicePreviewPane>(log); });
    QBTDocumentPaneRegistry::registerPane(Slot::Inspector, [&log](ZWError*) {
        // The inspector has no dedicated recording class: the generic wrapper over the empty
        // inspector logs only its making, document, delegate and offered actions.
        return std::make_unique<Recording<QBTEmptyInspectorPane>>(Slot::Inspector, log);
    });
}

KMPixelBufferRef CountingRenderer::renderKMPixelBufferForFragment(QBTFragment* fragment, QBTMobileScreenFormat)
{
    // The name is noted before any pixels are made, so a test reading the list sees one entry per
    // render, duplicates included.
    m_rendered.append(fragment->name());
    // Rows are addressed through the rowBytes the lock returns, not assumed to lie 8 × 4 bytes
    // apart, so a padded stride still fills each pixel.
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, 8, 8, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0;
    auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    // Opaque middle grey: R, G, B, A in memory.
    for (size_t y = 0; y < 8; ++y) {
        for (size_t x = 0; x < 8; ++x)
            std::memcpy(rows + y * rowBytes + 4 * x, "\x80\x80\x80\xff", 4);
    }
    // The pixels are unlocked before the buffer is handed to the caller.
    KMPixelBufferUnlockPixels(buffer);
    return buffer;
}

void RecordingSheetEditor::showDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet)
{
    // Showing and setting both replace the shown sheet; only the call log tells the two requests
    // apart.
    calls.append(QStringLiteral("show"));
    shown = sheet;
}

void RecordingSheetEditor::setDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet)
{
    // A null sheet is logged as "set none" and also empties what dataSheet returns.
    calls.append(sheet ? QStringLiteral("set sheet") : QStringLiteral("set none"));
    shown = sheet;
}

void RecordingSheetEditor::close()
{
    calls.append(QStringLiteral("close"));
    // Closing only clears the visibility flag; the sheet last shown stays in shown.
    visible = false;
}

namespace {
// A file-level counter that no fixture resets, so it keeps rising across every test run in the
// process.
int g_windowsOpened = 0;
} // namespace

void DocWindowTest::SetUp()
{
    // Every class registered and the real preview renderer installed, as the application starts.
    BrevaneInitialize(0, 0, nullptr);
    // Saved so TearDown can put back the renderer factory that initialisation installed, after
    // tests replace it.
    m_renderers = QBTDocumentServices::previewRendererFactory();
    // Documents make their windows through the editor's controller factory from here on; TearDown
    // clears it again.
    ZWDocument::setWindowControllerFactory(&QBTDocumentWindowController::makeWindowController);
    // Device previews are on unless the user switched them off (the application registers this).
    if (const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults())
        defaults->registerDefaults({{QStringLiteral("QBTEnableDevicePreviews"), true}});
}

void DocWindowTest::TearDown()
{
    // Detached windows live 0.1 s longer: they go while the application still runs.
    const QDeadlineTimer deadline(3000);
    // Controllers are held weakly, so one counts as alive only while something else, such as its
    // document, still holds it.
    const auto anyAlive = [this] {
        return std::any_of(m_opened.begin(), m_opened.end(), [](const auto& opened) { return !opened.expired(); });
    };
    // Runs the event loop in 20 ms slices so deferred deletions can happen, giving up after 3 s
    // and reporting the survivor below.
    while (anyAlive() && !deadline.hasExpired())
        ZWRunLoop::runFor(0.02);
    EXPECT_FALSE(anyAlive()) << "a project window outlived its document";
    // The factory is cleared before anything else is undone, so no later document makes a window
    // with this test's settings.
    ZWDocument::setWindowControllerFactory(nullptr);
    QBTDocumentPaneRegistry::unregisterAllPanes();
    QBTDocumentServices::setPreviewRendererFactory(m_renderers);
    QBTSheetEditorAccess::install(nullptr);
    QBTDocumentWindowController::setHelpPopUpFactory(nullptr);
    QBTDocumentWindowController::setToolHooks({});
    if (const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults())
    {
        // Removes the saved column width and the device-preview keys, so one test's choices never
        // carry over to the next.
        for (const QString& key : {kQBTDocumentWindowElementBoxAndDevicePreviewTotalWidthKey, QStringLiteral("QBTEnableDevicePreviews"),
                                   QStringLiteral("QBT::didExplainHideDevicePreviews::reminderSuppressed"),
                                   QStringLiteral("QBT::didExplainHideDevicePreviews::t")})
            defaults->removeObjectForKey(key);
    }
}

std::shared_ptr<QBTDocumentWindowController> DocWindowTest::openWindow(QBTDocument& document)
{
    // Exactly one controller is expected; if none is made, a null pointer is recorded and returned
    // after the failed expectation.
    document.makeWindowControllers();
    ++g_windowsOpened;
    EXPECT_EQ(document.windowControllers().size(), 1);
    // dynamic_pointer_cast yields null if the first controller is of another class, which the
    // caller then sees as no window.
    auto controller = document.windowControllers().isEmpty()
        ? nullptr
        : std::dynamic_pointer_cast<QBTDocumentWindowController>(document.windowControllers().first());
    // Recorded even when null; an empty weak pointer already counts as expired in TearDown's wait.
    m_opened.push_back(controller);
    return controller;
}

std::shared_ptr<QBTDocumentWindowController> DocWindowTest::showWindow(QBTDocument& document)
{
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(document);
    // Nothing can be shown without a controller; the failed expectation in openWindow has already
    // reported why.
    if (!controller)
        return nullptr;
    document.showWindows();
    // Waits until the window is really on screen, so later grabs and clicks reach painted widgets.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    return controller;
}

int DocWindowTest::windowsOpened()
{
    return g_windowsOpened;
}

void DocWindowTest::waitForPictures()
{
    // A first pass delivers events already queued before the pending renders are checked.
    QCoreApplication::processEvents();
    const QDeadlineTimer deadline(10000);
    // Polls in 20 ms slices for at most 10 s; a render still pending after that fails the
    // expectation below.
    while (QBTScreenPictureView::hasPendingRenders() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(QBTScreenPictureView::hasPendingRenders());
    // A last pass delivers whatever the final render posted, so the views show its result.
    QCoreApplication::processEvents();
}

void RecordingProjectMapPane::addNodeToSelection(const std::shared_ptr<TBNNode>& node)
{
    // A null node is written as "none", keeping one log line per request.
    m_log.append(m_name + QStringLiteral(" select ") + (node ? node->name() : QStringLiteral("none")));
}
