// Nested-block editing: entering the screen a nested block shows, the levels kept for going back, and
// the capture of the parent screen that the render draws behind the nested screen.

#include "QBTCanvasViewController.h"

#include "KMSurface.h"
#include "KMSurfaceAccessScope.h"
#include "QBTCanvasViewControllerDelegate.h"
#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTLayerUIController_NestingContainerClip.h"
#include "QBTCanvasVendrilView.h"
#include "VivuLayer.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"

namespace {

// Returns null for a null element or one that does not hold a nested screen.
std::shared_ptr<QBTFragment> nestedFragmentOf(const std::shared_ptr<QBTClipBaseElement>& element)
{
    auto* holder = dynamic_cast<QBTNestedFragmentHolding*>(element.get());
    return holder ? holder->nestedFragment() : nullptr;
}

} // namespace

// Returns the capture of the parent render drawn behind the nested screen, or null. Nothing
// changes when the layer is not in the patch or the surface lock is refused.
KMSurfaceRef QBTCanvasViewController::oscEnterNestedEditingForClipWithLayerUIController(VivuCanvasEditingOSC& control)
{
    const QString method = ZW_METHOD_NAME;
    const auto container = std::dynamic_pointer_cast<QBTClipBaseElement>(control.representedObject());
    const std::shared_ptr<VivuTiledPatch> patch = m_fragment ? m_fragment->tiledPatch() : nullptr;
    // An index of −1 covers a missing patch or container, so the check below also guards the patch
    // dereference.
    const qint64 index = patch && container ? patch->indexOfLayer(container.get()) : -1;
    if (index < 0 || index >= patch->layerCount()) {
        ZWLog(QStringLiteral("** %s: layer not in patch (%@)"), method, ZWVariant(container));
        return nullptr;
    }
    // The lock is held for the rest of the method, so every surface release and capture below runs
    // under it.
    KMSurfaceAccessScope access;
    if (!access.granted()) {
        ZWLog(QStringLiteral("** %s: unable to lock km context"), method);
        return nullptr;
    }
    // Levels a refused clearing put aside go now.
    releaseNestedBlockEntries(m_nestedBlockEntriesToRelease);
    // The previous capture is dropped before a new one is taken.
    KMSurfaceRelease(m_latestRenderedTileCaptureSurf);
    m_latestRenderedTileCaptureSurf = nullptr;
    // The layer right behind the block shows everything behind it over the screen's background.
    if (index + 1 < patch->layerCount()) {
        if (const VivuLayerPtr behind = patch->layers().at(index + 1)) {
            if (const VivuLayerOwnedBaseNodePtr node = behind->outputNode())
                _captureLatestRenderForNode(node.get());
        }
        m_vendrilView->setNeedsDisplay(true);
    }
    // Only the first level records the screen that editing started from, since going back from the
    // last level returns there.
    if (m_nestedBlockBackStack.isEmpty())
        m_nestedBlockEditStartFragment = m_fragment->sharedAs<QBTFragment>();
    // The capture's reference passes to the new level.
    NestedBlockEntry entry;
    entry.container = container;
    entry.capture = std::exchange(m_latestRenderedTileCaptureSurf, nullptr);
    // Stored for backgroundTextureOverrideOffset, which places the capture relative to the nested
    // screen.
    entry.layoutOffset = container->layoutFrame().topLeft();
    m_nestedBlockBackStack.append(entry);
    // Quick tools are updated on a later main-queue pass, not during the entry.
    ZWMainQueue::after(0.001, this, [this] { _showOrHideQuickTools(); });
    return entry.capture;
}

bool QBTCanvasViewController::oscFragmentInEditingShouldChange(QBTFragment* screen)
{
    // Returns false without a delegate or a screen, so the change is refused.
    return m_delegate && screen && m_delegate->fragmentInEditingShouldChange(screen);
}

void QBTCanvasViewController::oscChangeFragmentInEditing(QBTFragment* screen)
{
    if (!m_doc || !screen)
        return;
    // The delegate's will and did calls bracket the document change.
    if (m_delegate)
        m_delegate->fragmentInEditingWillChange();
    m_doc->setFragmentInEditing(screen);
    if (m_delegate)
        m_delegate->fragmentInEditingDidChange();
    // The window's change normally reloads the canvas already.
    if (m_doc->fragmentInEditing() != m_fragment) {
        _loadFragmentFromDoc();
        enqueueRender();
    }
    // The new screen becomes the delegate's only selected node.
    if (m_delegate)
        m_delegate->setSelectedNodes({screen->sharedAs<TBNNode>()});
}

bool QBTCanvasViewController::enterNestedEditingOfElement(const std::shared_ptr<QBTClipBaseElement>& block)
{
    const std::shared_ptr<VivuCanvasEditingOSC> control = block ? controlOf(block) : nullptr;
    auto* nesting = dynamic_cast<QBTLayerUIController_NestingContainerClip*>(control.get());
    // Returns true only when the block's control is a nesting controller and it enters the nested
    // screen.
    return nesting && nesting->enterNestedFragment(*this);
}

void QBTCanvasViewController::goBackInNestedStack(QObject*)
{
    const QString method = ZW_METHOD_NAME;
    if (m_nestedBlockBackStack.isEmpty())
        return;
    KMSurfaceAccessScope access;
    if (!access.granted()) {
        ZWLog(QStringLiteral("** %s: unable to get km lock"), method);
        return;
    }
    const qsizetype count = m_nestedBlockBackStack.size();
    // With one level, the target is the start screen. With three levels, it is the screen nested
    // in the entry at index 1.
    const std::shared_ptr<QBTFragment> target = count < 2 ? m_nestedBlockEditStartFragment.lock()
                                                          : nestedFragmentOf(m_nestedBlockBackStack.at(count - 2).container);
    // The level is left only with the window's consent; a screen to go back to that is gone leaves
    // nothing to ask about.
    if (target && !oscFragmentInEditingShouldChange(target.get()))
        return;
    // The top level is popped and its capture released.
    QList<NestedBlockEntry> left{m_nestedBlockBackStack.takeLast()};
    releaseNestedBlockEntries(left);
    if (m_nestedBlockBackStack.isEmpty())
        m_nestedBlockEditStartFragment.reset();
    // When the target screen is gone, the level is still left, but the edited screen stays
    // unchanged.
    if (target)
        oscChangeFragmentInEditing(target.get());
    enqueueRender();
}

void QBTCanvasViewController::_clearNestedBlockBackStack()
{
    const QString method = ZW_METHOD_NAME;
    m_nestedBlockEditStartFragment.reset();
    // Levels move to the deferred list first, so if the lock is refused they are released on the
    // next entry.
    m_nestedBlockEntriesToRelease.append(m_nestedBlockBackStack);
    m_nestedBlockBackStack.clear();
    // With nothing to release, no lock is taken.
    if (m_nestedBlockEntriesToRelease.isEmpty())
        return;
    KMSurfaceAccessScope access;
    if (!access.granted()) {
        ZWLog(QStringLiteral("** %s: unable to get surface lock"), method);
        return;
    }
    releaseNestedBlockEntries(m_nestedBlockEntriesToRelease);
    KMSurfaceRelease(m_latestRenderedTileCaptureSurf);
    m_latestRenderedTileCaptureSurf = nullptr;
}

void QBTCanvasViewController::releaseNestedBlockEntries(QList<NestedBlockEntry>& entries)
{
    for (const NestedBlockEntry& entry : entries)
        KMSurfaceRelease(entry.capture);
    // Clearing the list keeps the same surfaces from being released twice.
    entries.clear();
}

bool QBTCanvasViewController::lastNestedBlockShows(const QBTFragment* screen) const
{
    return !m_nestedBlockBackStack.isEmpty() && screen
        && nestedFragmentOf(m_nestedBlockBackStack.constLast().container).get() == screen;
}

KMTextureRef QBTCanvasViewController::backgroundTextureOverride() const
{
    // Null when there is no level or the top level has no capture; otherwise the top level's
    // capture texture.
    if (m_nestedBlockBackStack.isEmpty() || !m_nestedBlockBackStack.constLast().capture)
        return nullptr;
    return KMSurfaceGetTexture(m_nestedBlockBackStack.constLast().capture);
}

QPointF QBTCanvasViewController::backgroundTextureOverrideOffset() const
{
    // A zero point when there is no level.
    return m_nestedBlockBackStack.isEmpty() ? QPointF() : m_nestedBlockBackStack.constLast().layoutOffset;
}

// Lists each level's container from bottom to top.
QList<std::shared_ptr<QBTClipBaseElement>> QBTCanvasViewController::nestedBlockEditClipBackStack() const
{
    QList<std::shared_ptr<QBTClipBaseElement>> containers;
    for (const NestedBlockEntry& entry : m_nestedBlockBackStack)
        containers.append(entry.container);
    return containers;
}

// Lists each level's capture from bottom to top; a level without a capture contributes null.
QList<KMSurfaceRef> QBTCanvasViewController::nestedBlockCapturedSurfaceBackStack() const
{
    QList<KMSurfaceRef> captures;
    for (const NestedBlockEntry& entry : m_nestedBlockBackStack)
        captures.append(entry.capture);
    return captures;
}
