/*
 * Sets up editor canvas tests: a document holding one screen, helpers that add single-colour
 * elements, tracks and a tab bar, a delegate that records what the canvas asks of it, and the
 * harness that builds the canvas through the pane registry inside a window sized for a 400 × 300
 * canvas. expectCanvasShowsRenderFromNothing then renders the screen afresh and compares it pixel
 * by pixel with what the canvas shows.
 */
#include "CanvasTestHarness.h"

#include "BrevaneInitialize.h"
#include "KMDrawing.h"
#include "KMPatterns.h"
#include "KMSurface.h"
#include "PixelTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTCanvasVendrilView.h"
#include "QBTCanvasRegisterPanes.h"
#include "QBTDocument.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTFragmentLayoutAndNotify.h"
#include "QBTGraphicClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTSequenceFragment.h"
#include "QBTTrack.h"
#include "QBTClipContainerGroup.h"
#include "QBTSingleClipContainer.h"
#include "QBTScreenElements.h"
#include "ZWClassRegistry.h"
#include "VivuCanvasOSCHost.h"
#include "VivuDocumentServices.h"
#include "VivuRenderRequest.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWNotificationCenter.h"
#include "ZWStyledRect.h"

#include <QCoreApplication>
#include <QImage>
#include <QEventLoop>
#include <QLayout>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

std::shared_ptr<QBTDocument> makeCanvasTestDocument(QBTMobileScreenFormat format, std::shared_ptr<QBTMenuFragment>* made)
{
    auto document = std::make_shared<QBTDocument>();
    QBTAppPatch& graph = *document->appPatch();
    // Editing is cleared before the fragments are deleted, so the document never points at a
    // deleted screen.
    document->setFragmentInEditing(nullptr);
    for (const TBNNodePtr& fragment : graph.fragments())
        graph.deleteNode(fragment);
    auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Canvas screen"));
    screen->makeDefaultClipContainers();
    graph.addNode(screen);
    screen->setScreenFormatInEditing(format);
    screen->applyScreenFormat(format);
    document->setFragmentInEditing(screen.get());
    if (made)
        *made = screen;
    return document;
}

namespace {

// Places the graphic at `frame` with screen-edge rules and fills it with one colour.
std::shared_ptr<QBTGraphicClip> makeColourBlock(const QBTClipBaseElementPtr& element, const QRectF& frame,
                                                const ZWColor& colour)
{
    // Null when the element is not a graphic clip or has no sub-patch yet; callers get null back
    // too.
    auto graphic = std::dynamic_pointer_cast<QBTGraphicClip>(element);
    // The element's sub-patch comes with its place in the screen's patch.
    if (!graphic || !graphic->subpatch())
        return nullptr;
    graphic->setContentSizeInPoints(frame.size());
    // Two rules, left and top, pin the graphic to the screen edges at frame.x() and frame.y(); the
    // size comes from the content size.
    for (const auto& [edge, offset] : {std::pair{QBTLayoutEdgeLeft, frame.x()}, std::pair{QBTLayoutEdgeTop, frame.y()}}) {
        auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
        rule->setConstrainer(QBTLayoutConstrainerScreen);
        rule->setPointOffsetFromConstrainer(offset);
        graphic->addLayoutRule(rule);
    }
    auto rect = std::make_shared<ZWStyledRect>();
    // The rectangle is in the graphic's own coordinates, so it starts at the origin, not at the
    // frame's position.
    rect->setKMRect(KMRect{0, 0, frame.width(), frame.height()});
    rect->setFillStyle(1);
    rect->setFillColor(colour);
    // The shape layer is added and filled between the enter-focus and exit-focus calls.
    graphic->clipWillEnterFocus();
    auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
    graphic->subpatch()->addLayer(layer);
    layer->shapesNode()->setShapes({rect});
    graphic->clipWillExitFocus();
    return graphic;
}

} // namespace

std::shared_ptr<QBTGraphicClip> addColourBlock(QBTFragment& screen, const QString& name, const QRectF& frame,
                                               const ZWColor& colour)
{
    // The container is made for the graphic clip class, so its clip is expected to be a
    // QBTGraphicClip.
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &QBTGraphicClip::staticClassInfo());
    screen.addClipContainer(container);
    return makeColourBlock(container->clip(), frame, colour);
}

std::shared_ptr<QBTGraphicClip> addColourTrack(QBTSequenceFragment& screen, const QString& name, const QRectF& frame,
                                               const ZWColor& colour, const QString& group)
{
    auto track = QBTClipContainer::create<QBTTrack>(name, &QBTGraphicClip::staticClassInfo());
    screen.addClipContainer(track);
    if (!group.isEmpty()) {
        // The track first leaves whatever group it landed in, then goes to the end of the named
        // group; a missing group throws instead of returning null.
        if (const QBTClipContainerGroupPtr current = screen.groupForClipContainer(track))
            current->removeClipContainer(track);
        const QBTClipContainerGroupPtr named = screen.clipContainerGroupNamed(group);
        if (!named)
            throw std::logic_error("the screen has no such group");
        named->insertClipContainer(track, named->contents().size());
        screen.contentsDidChangeForClipContainerGroups();
    }
    // The page in view is put into the screen's patch, which gives the element its owner.
    screen.applyClipsToPatch();
    return makeColourBlock(track->firstActualClip(), frame, colour);
}

std::shared_ptr<QBTMenuFragment> addTabBarLinkingTo(QBTDocument& document, QBTFragment& target)
{
    auto tabBar = std::make_shared<QBTMenuFragment>(QStringLiteral("Tabs"));
    tabBar->makeDefaultClipContainers();
    tabBar->setMenuFormat(QBTMenuFormatTabBar);
    document.appPatch()->addNode(tabBar);
    // A 40 × 20 mid-grey tab at the screen's top-left corner.
    auto tab = addColourBlock(*tabBar, QStringLiteral("tab"), QRectF(0, 0, 40, 20), ZWColor::colorWithWhite(0.5, 1));
    auto step = std::make_shared<QBTInteractEventDescriptor>();
    step->setEventAction(QBTInteractEventActionGoToTarget);
    step->setTargetInProject(target.sharedAs<ZWObject>());
    auto sequence = std::make_shared<QBTInteractEventSequence>();
    sequence->insertInteractEvent(step, 0);
    // Tap is enabled and then given the sequence whose one step goes to `target`.
    tab->setEnabledInteractions(QBTTouchInteractionTap);
    tab->setInteractEvents(sequence, QBTTouchInteractionTap);
    return tabBar;
}

void fillImageRectAsControl(KMSurfaceRef surface, const QRectF& frame, KMRGBA colour, VivuCanvasOSCHost& host)
{
    KMDrawContextRef context = KMDrawContextCreate();
    KMShaderRef shader = KMCreateShader_SolidColor(colour);
    KMDrawContextSetShader(context, shader);
    KMShaderRelease(shader);
    KMDrawContextSetModelViewTransform(context, host.imageToViewKMTransform());
    // Four homogeneous (x, y, 0, 1) corners, clockwise from top-left, in image coordinates; the
    // model-view transform maps them onto the view.
    const double vertices[16] = {frame.left(), frame.top(), 0, 1, frame.right(), frame.top(), 0, 1,
                                 frame.right(), frame.bottom(), 0, 1, frame.left(), frame.bottom(), 0, 1};
    KMSurfaceDrawPrimitive(surface, kKMPrimitive_Quad, vertices, 4, 1, context);
    KMDrawContextRelease(context);
}

bool RecordingCanvasDelegate::fragmentInEditingShouldChange(QBTFragment* proposed)
{
    // Logs "should <name>", or "should none" for no screen, and answers with allowFragmentChange.
    fragmentChangeCalls.append(QStringLiteral("should ") + (proposed ? proposed->name() : QStringLiteral("none")));
    return allowFragmentChange;
}

void RecordingCanvasDelegate::setSelectedNodes(const QList<std::shared_ptr<TBNNode>>& nodes)
{
    QStringList names;
    for (const std::shared_ptr<TBNNode>& node : nodes)
        names.append(node ? node->name() : QStringLiteral("none"));
    // Logs e.g. "select A,B"; a null node shows as "none" and an empty list leaves just "select ".
    fragmentChangeCalls.append(QStringLiteral("select ") + names.join(QLatin1Char(',')));
}

std::shared_ptr<QBTClipContainer> RecordingCanvasDelegate::addClipContainerWithClipClass(const QString& clipClass,
                                                                                        const QString& plugin,
                                                                                        const QString& name, bool)
{
    // Each request is logged as "<class> <plugin> <name>" before anything can fail; the trailing
    // bool is ignored.
    containersAsked.append(QStringLiteral("%1 %2 %3").arg(clipClass, plugin, name));
    QBTFragment* screen = document ? document->fragmentInEditing() : nullptr;
    const ZWClassInfo* elementClass = ZWClassRegistry::shared().classNamed(clipClass);
    const ZWClassInfo* containerClass = screen ? screen->clipContainerClass() : nullptr;
    // Null without an attached document, a screen in editing, a registered element class or a
    // container class for the screen.
    if (!screen || !elementClass || !containerClass)
        return nullptr;
    const auto container = std::dynamic_pointer_cast<QBTClipContainer>(containerClass->create());
    if (!container)
        return nullptr;
    container->initWithName(screen->validateClipContainerName(name), elementClass, nullptr);
    const QBTClipBaseElementPtr element = QBTElementOfClipContainer(container);
    if (!element)
        return nullptr;
    element->setNewlyCreated(true);
    // The container joins the screen before the default layout rules are set, and its group is
    // looked up only after it is added.
    screen->addClipContainer(container);
    element->setDefaultLayoutRules();
    const QBTClipContainerGroupPtr group = screen->groupForClipContainer(container);
    if (group && group->placesClipsInLayoutFlow()) {
        element->setFollowsLayoutFlow(true);
        // In a flowing group the top edge hangs from the bottom edge of the flow before it,
        // instead of from the screen.
        if (const QBTLayoutRulePtr top = element->priorityRuleForEdge(QBTLayoutEdgeTop)) {
            top->setConstrainer(QBTLayoutConstrainerLayoutFlow);
            top->setConstrainingEdge(QBTLayoutEdgeBottom);
        }
        element->setContributesToLayoutFlow(true);
    }
    return container;
}

CanvasTestHarness::CanvasTestHarness(QBTMobileScreenFormat format, bool attach)
{
    // The application's start-up: classes, resources and the render templates.
    BrevaneInitialize(0, 0, nullptr);
    m_document = makeCanvasTestDocument(format, &m_screen);
    // The canvas as the project window makes it: through the pane registry.
    QBTCanvasRegisterPanes();
    std::unique_ptr<QBTDocumentPane> pane = QBTDocumentPaneRegistry::factoryForSlot(QBTDocumentPaneSlot::Canvas)(nullptr);
    // Until release() below the unique_ptr still owns the pane, so on a failed cast it is deleted
    // once, before the throw.
    m_canvas.reset(dynamic_cast<QBTCanvasViewController*>(pane.get()));
    if (!m_canvas)
        throw std::logic_error("the pane registry makes no canvas controller");
    pane.release();
    // The canvas view itself is 400 × 300 points; the palette and the control bar come on top.
    QWidget* view = m_canvas->view();
    view->resize(800, 600);
    view->layout()->activate();
    // `extra` is the room the palette and control bar take; adding it to 400 × 300 leaves the
    // canvas view itself at 400 × 300.
    const QSize extra = view->size() - m_canvas->vendrilView()->size();
    m_window = std::make_unique<EditorTestWindow>(view, QSize(400, 300) + extra);
    // The layout runs again at the window's size so the canvas view takes its final size.
    view->layout()->invalidate();
    view->layout()->activate();
    if (attach) {
        m_canvas->setDocument(m_document.get());
        // The delegate gets the document as well, which addClipContainerWithClipClass needs to
        // find the screen.
        m_canvas->setCanvasDelegate(&delegate);
        delegate.document = m_document.get();
    }
}

CanvasTestHarness::~CanvasTestHarness()
{
    // The pane goes first: it owns the view the window shows.
    m_canvas.reset();
    m_window.reset();
}

void CanvasTestHarness::layOutAndNotify()
{
    // Lays out only the screen made by the constructor, not one passed later to editScreen.
    QBTPerformClipLayoutAndNotify(*m_screen, {}, std::nullopt);
}

void CanvasTestHarness::editScreen(const std::shared_ptr<QBTFragment>& screen)
{
    m_document->appPatch()->addNode(screen);
    // The screen keeps its own editing format, which may differ from the harness's format.
    const QBTMobileScreenFormat format = screen->screenFormatInEditing();
    screen->applyScreenFormat(format);
    screen->performClipLayoutForFormat(format);
    m_document->setFragmentInEditing(screen.get());
    // The canvas reloads only after the document points at the new screen.
    m_canvas->_loadFragmentFromDoc();
}

void CanvasTestHarness::runEventLoop()
{
    // Idle posts go out when the loop is about to wait: a loop that waits a little lets them.
    for (int i = 0; i < 3; ++i) {
        QEventLoop loop;
        // Three short rounds, 5 ms each, give several chances for idle posts to go out.
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QList<uint32_t> expectCanvasShowsRenderFromNothing(QBTCanvasViewController& canvas, QBTFragment& screen,
                                                   const QImage& shown, int step)
{
    QList<uint32_t> compared;
    VivuTiledPatch& patch = *screen.tiledPatch();
    const QSizeF size = patch.canvasSize();
    // Clearing the caches makes the expected image a render from nothing, not a reuse of what the
    // canvas drew.
    patch.invalidateCaches();
    ZWError error;
    const auto expected = VivuRenderPatchRegionToPixelBuffer(patch, QRectF(QPointF(), size),
                                                             ZWVariant(canvas._backgroundWithScreenColor()), &screen, &error);
    EXPECT_TRUE(expected) << error.description.toStdString();
    if (!expected)
        return compared;
    // The canvas pixel at (x, y) maps to the screen at floor((x + 0.5) / scale + pan). With scale
    // 2 and pan (10, 0), view x = 4 gives floor(2.25 + 10) = 12.
    const double scale = canvas._currentZoomFactor() * canvas.vendrilViewBackingScale();
    const QPointF pan = canvas.pan();
    // A 2-pixel margin is skipped at the view's edges and again at the screen's edges, so the 5 ×
    // 5 neighbourhood below stays inside the render.
    for (int y = 2; y < shown.height() - 2; y += step) {
        for (int x = 2; x < shown.width() - 2; x += step) {
            const int ix = int(std::floor((x + 0.5) / scale + pan.x()));
            const int iy = int(std::floor((y + 0.5) / scale + pan.y()));
            if (ix < 2 || iy < 2 || ix >= int(size.width()) - 2 || iy >= int(size.height()) - 2)
                continue;
            const uint32_t centre = pixelAt(*expected, ix, iy);
            bool uniform = true;
            for (int dy = -2; dy <= 2 && uniform; ++dy) {
                for (int dx = -2; dx <= 2 && uniform; ++dx)
                    uniform = pixelAt(*expected, ix + dx, iy + dy) == centre;
            }
            // Only points whose 5 × 5 neighbourhood is one colour are compared, so edges and
            // rounding of the mapping cannot cause mismatches.
            if (!uniform)
                continue;
            compared.append(centre);
            EXPECT_TRUE(nearARGB(shown.pixel(x, y), centre))
                << "view (" << x << ", " << y << "): " << describeARGB(shown.pixel(x, y)).toStdString()
                << ", the screen at (" << ix << ", " << iy << ") " << describeARGB(centre).toStdString();
        }
    }
    // The colours compared, in scan order; empty when the render failed or no sample fell on a
    // uniform area.
    return compared;
}
