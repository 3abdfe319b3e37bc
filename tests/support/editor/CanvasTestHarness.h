#pragma once

// The canvas tests' setting: a document made in memory with one single-page screen in editing, and the
// canvas controller bound to it, its canvas view 400 × 300 points, in an offscreen window, with a delegate that records.

#include "EditorTestSupport.h"
#include "KMTypes.h"
#include "QBTCanvasViewController.h"
#include "QBTCanvasViewControllerDelegate.h"
#include "QBTMobileScreenFormat.h"
#include "ZWColor.h"

#include <QColor>
#include <QRectF>
#include <memory>

class QBTDocument;
class QBTGraphicClip;
class QBTFragment;
class QBTMenuFragment;
class QBTSequenceFragment;
class VivuCanvasOSCHost;

// Records what the canvas tells its delegate; renders are allowed unless a test says otherwise.
class RecordingCanvasDelegate : public QBTCanvasViewControllerDelegate {
public:
    bool shouldRender = true;
    int shouldRenderAsked = 0;
    int didRender = 0;

    bool canvasViewControllerShouldRender(QBTCanvasViewController*) override
    {
        ++shouldRenderAsked;
        return shouldRender;
    }
    void canvasViewControllerDidRender(QBTCanvasViewController*) override { ++didRender; }
    int actionsStarted = 0;
    int actionsEnded = 0;
    void actionDidStartInCanvasViewController(QBTCanvasViewController*) override { ++actionsStarted; }
    void actionDidEndInCanvasViewController(QBTCanvasViewController*) override { ++actionsEnded; }
    // The changes of the screen in editing, noted in order: "should <screen>", "will", "did", "select
    // <screens>"; `allowFragmentChange` is the answer to "should".
    bool allowFragmentChange = true;
    QStringList fragmentChangeCalls;
    bool fragmentInEditingShouldChange(QBTFragment* proposed) override;
    void fragmentInEditingWillChange() override { fragmentChangeCalls.append(QStringLiteral("will")); }
    void fragmentInEditingDidChange() override { fragmentChangeCalls.append(QStringLiteral("did")); }
    void setSelectedNodes(const QList<std::shared_ptr<TBNNode>>& nodes) override;
    // As the project window does: a container of the screen's container class named uniquely, holding a
    // new element of the class (none for a class that is not registered), added to the screen in
    // editing with the default layout rules, and following the layout flow in a flow group. Each call
    // is noted as "class plugin name".
    QBTDocument* document = nullptr;
    QStringList containersAsked;
    std::shared_ptr<QBTClipContainer> addClipContainerWithClipClass(const QString& clipClass, const QString& plugin,
                                                                   const QString& name, bool) override;
    int trackContentsChanges = 0;
    void trackContentsInSequenceDidChange() override { ++trackContentsChanges; }
    QBTProjectMapSection* focusedProjectMapSection() const override { return nullptr; }
};

// A new document whose only screen is a single-page screen in editing at `format`.
std::shared_ptr<QBTDocument> makeCanvasTestDocument(QBTMobileScreenFormat format,
                                                    std::shared_ptr<QBTMenuFragment>* screen = nullptr);
// A graphic element filled with one colour, placed at `frame` (points from the screen's top left).
std::shared_ptr<QBTGraphicClip> addColourBlock(QBTFragment& screen, const QString& name, const QRectF& frame,
                                               const ZWColor& colour);
// The same on a multi-page screen: a new track whose one element is the block, added as an editor adds
// tracks; with `group` named, the track moves to the back of that group.
std::shared_ptr<QBTGraphicClip> addColourTrack(QBTSequenceFragment& screen, const QString& name, const QRectF& frame,
                                               const ZWColor& colour, const QString& group = QString());

// A tab bar screen (menu format tab bar) added to the document, whose one tab goes to `target`.
std::shared_ptr<QBTMenuFragment> addTabBarLinkingTo(QBTDocument& document, QBTFragment& target);

// Compares what the canvas view shows (`shown`, grabbed from it) with a render from nothing of `screen`
// through the canvas's zoom and pan, at every `step`-th view pixel whose screen pixel has the same colour
// all around it (so sampling between pixels does not matter); each mismatch is a test failure. Answers
// the screen colours compared, one per point.
QList<uint32_t> expectCanvasShowsRenderFromNothing(QBTCanvasViewController& canvas, QBTFragment& screen,
                                                   const QImage& shown, int step = 7);

// Fills an image rectangle of a canvas drawing with one colour (straight alpha), through the canvas's
// image-to-view transform, as a control draws.
void fillImageRectAsControl(KMSurfaceRef surface, const QRectF& imageRect, KMRGBA colour, VivuCanvasOSCHost& host);

class CanvasTestHarness {
public:
    // Small Android formats keep the renders fast; format 18 where a case needs a phone screen.
    explicit CanvasTestHarness(QBTMobileScreenFormat format = 2, bool attach = true);
    ~CanvasTestHarness();

    QBTCanvasViewController& canvas() { return *m_canvas; }
    QBTDocument& document() { return *m_document; }
    QBTMenuFragment& screen() { return *m_screen; }
    RecordingCanvasDelegate delegate;

    // Lays the screen out at its format in editing and tells the canvas, as an edit does.
    void layOutAndNotify();
    // Puts `screen` into the document, laid out at its format in editing, as the screen in editing.
    void editScreen(const std::shared_ptr<QBTFragment>& screen);
    // Runs the event loop until nothing is left to do (posted events, as-soon-as-possible and idle
    // notifications).
    static void runEventLoop();

private:
    std::shared_ptr<QBTDocument> m_document;
    std::shared_ptr<QBTMenuFragment> m_screen;
    std::unique_ptr<EditorTestWindow> m_window;
    std::unique_ptr<QBTCanvasViewController> m_canvas;
};
