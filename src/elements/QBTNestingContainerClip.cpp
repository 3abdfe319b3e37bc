/*
 * Shows a nested stencil inside an element as a picture. The element keeps its own copy of the
 * stencil (m_renderFragment), may fill it from one row of a data sheet, lays it out at the
 * element's size and renders it into a pixel buffer that a single bitmap layer shows. Three flags
 * order this work: m_renderFragmentIsDirty asks for a new copy,
 * m_renderFragmentNeedsUpdateFromData asks for the row to go in again, and
 * m_renderFragmentPixbufIsDirty asks for new pixels; setters and notifications raise them and the
 * layout pass clears them. Without a stencil, or when rendering would put a stencil inside itself,
 * placeholder layers show instead, and a thread-local list of stencils being rendered detects that
 * case.
 */
#include "QBTNestingContainerClip.h"

#include "KMPixelBuffer.h"
#include "QBTAppPatchTraits.h"
#include "QBTBackgroundShapeFilterNode.h"
#include "QBTClipContainer.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTMenuFragment.h"
#include "TBNMutablePatch.h"
#include "VivuBitmapLayer.h"
#include "VivuDocumentServices.h"
#include "VivuImageSourceNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuRenderRequest.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "VivuTorvixCompNode.h"
#include "ZWFont.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWStyledRect.h"

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTNestingContainerClip, QBTClipBaseElement)

const QString QBTNestingContainerClip::kImageLayerName = QStringLiteral("image");
const QString QBTNestingContainerClip::kPlaceholderBackgroundLayerName = QStringLiteral("placeholder bg");
const QString QBTNestingContainerClip::kPlaceholderTextLayerName = QStringLiteral("placeholder text");
const QString QBTNestingContainerClip::kShowPageActionIdentifier = QStringLiteral("showPage");

namespace {

// User-info keys read from patch modification notifications in appPatchWasModified.
const QString kModifiedNodeKey = QStringLiteral("modifiedNode");
const QString kAppWideVisualChangeKey = QStringLiteral("isAppWideVisualPropertyChange");

// The layer's transform node, or null when it is not a VivuLayerTransformNode.
VivuLayerTransformNode* transformOf(const VivuLayer& layer)
{
    return dynamic_cast<VivuLayerTransformNode*>(layer.transformNode().get());
}

QPointF centerOf(const QRectF& rect)
{
    return QPointF(rect.x() + rect.width() * 0.5, rect.y() + rect.height() * 0.5);
}

// The stencils being rendered on this (the main) thread, outermost first.
QList<const QBTFragment*>& fragmentsBeingRendered()
{
    // thread_local gives each thread its own list; RenderScope adds entries and removes the same
    // number again.
    static thread_local QList<const QBTFragment*> fragments;
    return fragments;
}

} // namespace

QBTNestingContainerClip::QBTNestingContainerClip() = default;

QBTNestingContainerClip::~QBTNestingContainerClip()
{
    // The observations capture this, so they end before the element goes; the copy is then told it
    // leaves the app patch.
    stopFollowingNestedFragment();
    releaseRenderFragment();
}

void QBTNestingContainerClip::defineProperties(ZWClassInfo& info)
{
    using T = QBTNestingContainerClip;
    info.addProperty("nestedFragment", &T::nestedFragment, &T::setNestedFragment)
        .archived("QBT::nestedFragment", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet)
        .inspectable();
    info.addProperty("takeContentsFromDataSheet", &T::takeContentsFromDataSheet, &T::setTakeContentsFromDataSheet)
        .archived("QBT::takeContentsFromDataSheet")
        .inspectable();
    // The sheet and the row are written, and copied (copyObject), only while the element takes its
    // contents from the sheet.
    info.addProperty("sourceDataSheet", &T::sourceDataSheet, &T::setSourceDataSheet)
        .archived<T>("QBT::sourceDataSheet", &T::encodeSourceDataSheet, nullptr, ZWArchiveOption::Conditional)
        .notCopied()
        .inspectable();
    info.addProperty("sourceDataRow", &T::sourceDataRow, &T::setSourceDataRow)
        .archived<T>("QBT::sourceDataRow", &T::encodeSourceDataRow, nullptr)
        .notCopied()
        .inspectable();
    info.addProperty("refreshDataSheet", &T::refreshDataSheet, &T::setRefreshDataSheet)
        .archived("QBT::refreshDataSheet")
        .inspectable();
    info.addProperty("overrideDataSheetQuery", &T::overrideDataSheetQuery, &T::setOverrideDataSheetQuery)
        .archived("QBT::overrideDataSheetQuery")
        .inspectable();
    // setDataSheetQuery also turns a null text into an empty one.
    info.addProperty("dataSheetQuery", &T::dataSheetQuery, &T::setDataSheetQuery)
        .archived("QBT::dataSheetQuery", ZWArchiveOption::NullAsEmpty)
        .inspectable();
}

void QBTNestingContainerClip::initWithName(const QString& name)
{
    QBTClipBaseElement::initWithName(name);
    // A new element starts with an empty, non-null query.
    setDataSheetQuery(QStringLiteral(""));
}

ZWObjectPtr QBTNestingContainerClip::copyObject() const
{
    // The base copy leaves the sheet and row out; a failed cast gives null.
    auto copy = std::dynamic_pointer_cast<QBTNestingContainerClip>(QBTClipBaseElement::copyObject());
    if (!copy)
        return nullptr;
    if (m_takeContentsFromDataSheet) {
        copy->setSourceDataSheet(m_sourceDataSheet);
        copy->setSourceDataRow(m_sourceDataRow);
    }
    return copy;
}

void QBTNestingContainerClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTClipBaseElement::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTNestingContainerClip::initWithCoder(ZWCoder& coder)
{
    return QBTClipBaseElement::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

void QBTNestingContainerClip::encodeSourceDataSheet(ZWCoder& coder, const QString& key) const
{
    // Nothing is written while the element does not take its contents from the sheet or has no
    // sheet.
    if (m_takeContentsFromDataSheet && m_sourceDataSheet)
        coder.encodeConditionalObject(m_sourceDataSheet, key);
}

void QBTNestingContainerClip::encodeSourceDataRow(ZWCoder& coder, const QString& key) const
{
    if (m_takeContentsFromDataSheet)
        coder.encodeInt64(m_sourceDataRow, key);
}

// --- properties

void QBTNestingContainerClip::setNestedFragment(const std::shared_ptr<QBTFragment>& fragment)
{
    // Observations of the old stencil end before the pointer changes, so it no longer marks this
    // element dirty. Layers are rebuilt only when going between none and some: one stencil
    // replaced by another keeps the bitmap layer, and the placeholder appears only while the
    // element has an owner.
    const bool hadFragment = m_nestedFragment != nullptr;
    stopFollowingNestedFragment();
    m_nestedFragment = fragment;
    startFollowingNestedFragment();
    // Cleared so the next layout checks for recursion again and rebuilds layers if needed.
    m_showsRecursionPlaceholder = false;
    if (!hadFragment && fragment)
        createRenderLayersForNestedContent();
    else if (hadFragment && !fragment && owner())
        createRenderLayersForEmptyElement();
    // The old copy is stale in every case; the next layout makes a new one.
    setRenderFragmentNeedsUpdate();
}

void QBTNestingContainerClip::setTakeContentsFromDataSheet(bool value)
{
    m_takeContentsFromDataSheet = value;
    // Only the row must go in again; the copy itself is kept.
    m_renderFragmentNeedsUpdateFromData = true;
    setNeedsRender();
}

void QBTNestingContainerClip::setSourceDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet)
{
    m_sourceDataSheet = sheet;
    m_renderFragmentNeedsUpdateFromData = true;
    setNeedsRender();
}

void QBTNestingContainerClip::setSourceDataRow(qint64 row)
{
    m_sourceDataRow = row;
    m_renderFragmentNeedsUpdateFromData = true;
    setNeedsRender();
}

void QBTNestingContainerClip::setDataSheetQuery(const QString& query)
{
    m_dataSheetQuery = query.isNull() ? QStringLiteral("") : query;
}

QList<std::shared_ptr<QBTCustomInteractEventAction>> QBTNestingContainerClip::publishedCustomInteractEventActions() const
{
    QList<std::shared_ptr<QBTCustomInteractEventAction>> actions = QBTClipBaseElement::publishedCustomInteractEventActions();
    // The action targets this element; const_pointer_cast is needed because this method is const.
    auto action = std::make_shared<QBTCustomInteractEventAction>(kShowPageActionIdentifier,
                                                                 std::const_pointer_cast<ZWObject>(shared_from_this()));
    action->setName(QStringLiteral("Show page"));
    action->setDisplayDescription(
        QStringLiteral("Show a specific page within the nested screen. Only works for multi-page screens."));
    action->setTakesArgument(true);
    action->setArgumentDataType(0);
    actions.append(action);
    return actions;
}

// --- following the stencil and the project

void QBTNestingContainerClip::startFollowingNestedFragment()
{
    // Without a stencil nothing is observed.
    if (!m_nestedFragment)
        return;
    auto& center = ZWNotificationCenter::defaultCenter();
    // Changes to the stencil's content properties and to its tiled patch each ask for a new copy;
    // the handles are reset before destruction and whenever the owner or stencil changes.
    m_fragmentContentObservation =
        center.observe(kQBTFragmentContentPropertiesDidChangeNotification, ZWObjectRef(m_nestedFragment),
                       [this](const ZWNotification&) { setRenderFragmentNeedsUpdate(); });
    m_fragmentPatchObservation =
        center.observe(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(m_nestedFragment->tiledPatch()),
                       [this](const ZWNotification&) { setRenderFragmentNeedsUpdate(); });
}

void QBTNestingContainerClip::stopFollowingNestedFragment()
{
    m_fragmentContentObservation.reset();
    m_fragmentPatchObservation.reset();
}

void QBTNestingContainerClip::setOwner(VivuPatch* newOwner)
{
    // Leaving a patch frees the copy and its pixels; joining one starts following the stencil
    // again. Either way a new copy is asked for.
    QBTClipBaseElement::setOwner(newOwner);
    stopFollowingNestedFragment();
    if (newOwner) {
        startFollowingNestedFragment();
    } else {
        releaseRenderFragment();
        m_renderFragmentPixbuf.reset();
    }
    setRenderFragmentNeedsUpdate();
}

void QBTNestingContainerClip::releaseRenderFragment()
{
    // The copy is told it leaves the app patch before this element drops it.
    if (m_renderFragment)
        m_renderFragment->willDetachFromAppPatch();
    m_renderFragment.reset();
}

TBNMutablePatch* QBTNestingContainerClip::owningAppPatchGraph() const
{
    // Null when there is no owning stencil or its app patch is not a TBNMutablePatch.
    const QBTFragmentTraits* fragment = ownerFragment();
    return fragment ? dynamic_cast<TBNMutablePatch*>(fragment->appPatch()) : nullptr;
}

bool QBTNestingContainerClip::isNotificationFromOwnGraph(const ZWNotification& notification) const
{
    // A notification without an object counts as coming from this element's own graph.
    if (notification.object().isNull())
        return true;
    const TBNMutablePatch* graph = owningAppPatchGraph();
    return graph && notification.object().identity() == ZWObjectRef(graph).identity();
}

bool QBTNestingContainerClip::graphHoldsNode(const ZWNotification& notification, const ZWObject* node)
{
    const auto* graph = notification.objectAs<TBNMutablePatch>();
    // When the object is not a TBNMutablePatch the node counts as held, so only a graph that lacks
    // it clears the stencil.
    return !graph || graph->containsNode(dynamic_cast<const TBNNode*>(node));
}

void QBTNestingContainerClip::appPatchWasModified(const ZWNotification& notification)
{
    QBTClipBaseElement::appPatchWasModified(notification);
    if (!isNotificationFromOwnGraph(notification))
        return;
    bool changed = false;
    // The stencil is no longer in the graph: the reference is dropped and the element goes back to
    // the placeholder.
    if (m_nestedFragment && !notification.object().isNull() && !graphHoldsNode(notification, m_nestedFragment.get())) {
        ZWLog(QStringLiteral("%s -- fragment has been deleted, clearing references"), ZW_METHOD_NAME);
        setNestedFragment(nullptr);
        setNeedsLayout(true);
        changed = true;
    }
    const QVariantMap& info = notification.userInfo();
    if (info.value(kAppWideVisualChangeKey).toBool()) {
        setRenderFragmentNeedsUpdate();
        setNeedsLayout(true);
        changed = true;
    }
    const ZWObjectPtr modifiedNode = ZWObjectFromVariant(info.value(kModifiedNodeKey));
    // An edit to the source sheet itself re-applies the row to the existing copy; no new copy is
    // made.
    if (modifiedNode && m_sourceDataSheet && modifiedNode.get() == static_cast<ZWObject*>(m_sourceDataSheet.get())) {
        m_renderFragmentNeedsUpdateFromData = true;
        changed = true;
    }
    if (changed)
        setNeedsRender();
}

// --- dirty flags

void QBTNestingContainerClip::setNeedsRender()
{
    // The owner is told compositing changed, so a layout pass renders again.
    m_renderFragmentPixbufIsDirty = true;
    if (VivuPatch* patch = owner())
        patch->layerCompositingWasModified(this);
}

void QBTNestingContainerClip::setRenderFragmentNeedsUpdate()
{
    // A new copy always needs new pixels too.
    m_renderFragmentIsDirty = true;
    setNeedsRender();
}

// --- layers

std::shared_ptr<VivuBitmapLayer> QBTNestingContainerClip::imageLayer() const
{
    return std::dynamic_pointer_cast<VivuBitmapLayer>(sublayerNamed(kImageLayerName));
}

std::shared_ptr<VivuShapeLayer> QBTNestingContainerClip::placeholderBackgroundLayer() const
{
    return std::dynamic_pointer_cast<VivuShapeLayer>(sublayerNamed(kPlaceholderBackgroundLayerName));
}

std::shared_ptr<VivuTextLayer> QBTNestingContainerClip::placeholderTextLayer() const
{
    return std::dynamic_pointer_cast<VivuTextLayer>(sublayerNamed(kPlaceholderTextLayerName));
}

bool QBTNestingContainerClip::showsPlaceholderLayers() const
{
    // Placeholder mode is judged by whether the placeholder background layer exists.
    return placeholderBackgroundLayer() != nullptr;
}

void QBTNestingContainerClip::didCreateSubpatch()
{
    QBTClipBaseElement::didCreateSubpatch();
    if (m_nestedFragment)
        createRenderLayersForNestedContent();
    else
        createRenderLayersForEmptyElement();
    setNeedsRender();
}

QString QBTNestingContainerClip::emptyElementPlaceholderText() const
{
    return QStringLiteral("Content not set.\nChoose a block to be\nnested inside this\nelement.");
}

void QBTNestingContainerClip::createRenderLayersForNestedContent()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    // Every layer goes first, so only one set shows at a time: the picture or the placeholder.
    patch->removeAllLayers();
    auto layer = VivuLayer::create<VivuBitmapLayer>(kImageLayerName);
    patch->addLayer(layer);
    // The picture is made again by every layout pass: archives keep no copy of it.
    if (const std::shared_ptr<VivuImageSourceNode> source = layer->imageSourceNode())
        source->setImageIsDynamicallyUpdatedInProject(true);
    if (VivuLayerTransformNode* transform = transformOf(*layer)) {
        // The anchor starts at the top-left; applyLayoutFrame later moves it to the picture's
        // centre.
        transform->setAnchorPoint(QPointF(0, 0));
        transform->setCenterPoint(transform->anchorPoint());
    }
}

void QBTNestingContainerClip::createRenderLayersForEmptyElement()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    patch->removeAllLayers();

    auto background = VivuLayer::create<VivuShapeLayer>(kPlaceholderBackgroundLayerName);
    auto rect = std::make_shared<ZWStyledRect>();
    // 200 × 200 is only the starting rectangle; placePlaceholder resizes it to the frame.
    rect->setKMRect(KMRectMake(0, 0, 200, 200));
    rect->setFillStyle(ZWStyledShape::FillColor);
    rect->setFillColor(ZWColor::colorWithRGBA(1.0, 0.9, 0.88, 0.95));
    background->shapesNode()->setShapes({rect});
    patch->addLayer(background);
    if (VivuLayerTransformNode* transform = transformOf(*background))
        transform->setCenterPoint(QPointF(0, 0));

    auto text = VivuLayer::create<VivuTextLayer>(kPlaceholderTextLayerName);
    text->textNode()->setTextColor(ZWColor::colorWithWhite(0.0, 0.33));
    text->textNode()->setText(emptyElementPlaceholderText());
    patch->addLayer(text);
    if (VivuLayerTransformNode* transform = transformOf(*text)) {
        transform->setAnchorPoint(QPointF(0, 0));
        transform->setCenterPoint(QPointF(0, 0));
    }
}

void QBTNestingContainerClip::setContentImage(const std::shared_ptr<ZWKMPixelBuffer>& buffer)
{
    const std::shared_ptr<VivuBitmapLayer> layer = imageLayer();
    const std::shared_ptr<VivuImageSourceNode> source = layer ? layer->imageSourceNode() : nullptr;
    if (!source) {
        ZWLog(QStringLiteral("** %s, %@: content layer is not bitmap: %@"), ZW_METHOD_NAME, name(), sublayers().value(0));
        return;
    }
    // A null buffer clears the picture.
    const KMPixelBufferRef pixels = buffer ? buffer->kmPixelBuffer() : nullptr;
    // A buffer drawn again in place is new content all the same.
    if (pixels && source->kmPixelBuffer() == pixels)
        source->setKMPixelBuffer(nullptr);
    source->setKMPixelBuffer(pixels);
    layer->ownedNodeWasModified(source);
}

// --- recursion

bool QBTNestingContainerClip::isBeingRendered(const QBTFragment* fragment)
{
    // A null stencil never counts as being rendered.
    return fragment && fragmentsBeingRendered().contains(fragment);
}

QBTNestingContainerClip::RenderScope::RenderScope(const QList<const QBTFragment*>& fragments)
    : m_count(fragments.size())
{
    fragmentsBeingRendered().append(fragments);
}

QBTNestingContainerClip::RenderScope::~RenderScope()
{
    QList<const QBTFragment*>& fragments = fragmentsBeingRendered();
    fragments.resize(fragments.size() - m_count);
}

bool QBTNestingContainerClip::showPlaceholderIfRecursive(const QList<const QBTFragment*>& fragments)
{
    // Layers are rebuilt only when the state changes; e.g. the first recursive pass switches to
    // the placeholder and later recursive passes just return true.
    const bool recursive = std::any_of(fragments.begin(), fragments.end(), &QBTNestingContainerClip::isBeingRendered);
    if (recursive == m_showsRecursionPlaceholder)
        return recursive;
    m_showsRecursionPlaceholder = recursive;
    if (recursive) {
        ZWLog(QStringLiteral("** %s: element '%@' would show a stencil inside itself; showing the placeholder"),
              ZW_METHOD_NAME, name());
        createRenderLayersForEmptyElement();
    } else {
        if (m_nestedFragment)
            createRenderLayersForNestedContent();
        else
            createRenderLayersForEmptyElement();
        // The new bitmap layer is empty, so the picture has to be rendered again.
        m_renderFragmentPixbufIsDirty = true;
    }
    return recursive;
}

// --- layout and render

bool QBTNestingContainerClip::holdingFragmentIsInExport() const
{
    const auto* fragment = dynamic_cast<const QBTFragment*>(ownerFragment());
    return fragment && fragment->inExport();
}

void QBTNestingContainerClip::applySuggestedLayoutSize(const QSizeF& suggestedSize, QBTMobileScreenFormat format)
{
    // The size is rounded up to whole pixels, e.g. 100.2 × 50 becomes 101 × 50.
    const QSizeF size(std::ceil(suggestedSize.width()), std::ceil(suggestedSize.height()));
    const QSizeF laidOut = renderContentForLayoutWithSize(size, format);
    if (const std::shared_ptr<VivuTextLayer> text = placeholderTextLayer()) {
        // A 7.1 pt placeholder font, set only when the stored size differs, so an unchanged pass
        // does not report a modification.
        const ZWFontPtr font = ZWFont::systemFontOfSize(7.1 * QBTMobileScreenFormatPixelsPerPoint(format));
        if (!text->textNode()->storedFont() || text->textNode()->storedFont()->pointSize() != font->pointSize()) {
            text->textNode()->setFont(font);
            text->ownedNodeWasModified(text->textNode());
        }
    }
    // The base gets the laid-out size: the nested content's size when the element resizes to it,
    // otherwise the rounded suggestion.
    QBTClipBaseElement::applySuggestedLayoutSize(laidOut, format);
}

QSizeF QBTNestingContainerClip::renderContentForLayoutWithSize(const QSizeF& size, QBTMobileScreenFormat format)
{
    // Rendering is skipped while the holding stencil is in export or the nesting would be
    // recursive; the size returned is then worked out as usual.
    if (!holdingFragmentIsInExport() && !showPlaceholderIfRecursive({m_nestedFragment.get()})) {
        updateRenderFragment();
        // Pixels are made when asked for, when there are none, or when the size changed.
        if (m_renderFragmentPixbufIsDirty || !m_renderFragmentPixbuf || !m_renderFragmentPixbuf->matchesSize(size)) {
            m_renderFragmentPixbufIsDirty = false;
            if (m_renderFragment) {
                // While this scope lives, elements inside the copy that nest the same stencil see
                // it as being rendered and show their placeholder.
                const RenderScope scope({m_nestedFragment.get()});
                if (auto* menu = dynamic_cast<QBTMenuFragment*>(m_renderFragment.get()))
                    menu->setContentSizeInPoints(size / QBTMobileScreenFormatPixelsPerPoint(format));
                prepareFragmentForRender(*m_renderFragment, format);
                renderFragmentToPixbuf(m_renderFragment.get(), format, size);
            } else {
                // Without a copy the pixels are dropped.
                renderFragmentToPixbuf(nullptr, format, size);
            }
            setNeedsLayout(true);
        }
    }
    if (resizesToMatchContentFragment() && m_nestedContentSizePx.width() > 0 && m_nestedContentSizePx.height() > 0)
        return m_nestedContentSizePx;
    return size;
}

void QBTNestingContainerClip::updateRenderFragment()
{
    // A new copy is made only when asked for.
    if (!m_renderFragmentIsDirty)
        return;
    m_renderFragmentIsDirty = false;
    releaseRenderFragment();
    if (m_nestedFragment)
        m_renderFragment = makeRenderCopyOfFragment(*m_nestedFragment);
    else
        m_renderFragmentPixbuf.reset();
    // A new copy holds the stencil's own values: the row goes in again.
    m_renderFragmentNeedsUpdateFromData = true;
    m_renderFragmentPixbufIsDirty = true;
}

std::shared_ptr<QBTFragment> QBTNestingContainerClip::makeRenderCopyOfFragment(const QBTFragment& fragment) const
{
    // A failed copy is logged and gives null; the next render then drops the pixels.
    auto copy = std::dynamic_pointer_cast<QBTFragment>(fragment.copyObject());
    if (!copy) {
        ZWLog(QStringLiteral("** %s: could not copy stencil '%@' of element '%@'"), ZW_METHOD_NAME, fragment.name(), name());
        return nullptr;
    }
    // Every entry of the copy's status bar container is hidden, so the picture shows no status
    // bar.
    if (const QBTClipContainerPtr statusBar = copy->deviceStatusBarClipContainer()) {
        for (const QBTClipBaseElementPtr& entry : statusBar->clipsAndGaps()) {
            if (entry)
                entry->setHidden(true);
        }
    }
    // The copy uses this element's app root node and is told it joined the app patch.
    copy->setOverrideAppPatchRootNode(appPatchRootNode());
    copy->didJoinAppPatch();
    return copy;
}

void QBTNestingContainerClip::prepareFragmentForRender(QBTFragment& fragment, QBTMobileScreenFormat format)
{
    prepareFragmentForRender(fragment, format, m_sourceDataSheet, m_sourceDataRow);
}

void QBTNestingContainerClip::prepareFragmentForRender(QBTFragment& fragment, QBTMobileScreenFormat format,
                                                       const std::shared_ptr<QBTDataSheetNode>& sheet, qint64 rowIndex)
{
    // The row goes only into this element's own copy and only once per request; the flag is
    // cleared even without a sheet. Layout always runs.
    if (m_renderFragmentNeedsUpdateFromData && &fragment == m_renderFragment.get()) {
        m_renderFragmentNeedsUpdateFromData = false;
        if (sheet)
            applyDataSheetToFragment(fragment, *sheet, rowIndex);
    }
    fragment.performClipLayoutForFormat(format);
}

void QBTNestingContainerClip::applyDataSheetToFragment(QBTFragment& fragment, const QBTDataSheetNode& sheet,
                                                       qint64 rowIndex) const
{
    QList<QBTClipBaseElementPtr> elements;
    // Only the first entry of each container is collected, in display order; empty containers and
    // null first entries are skipped.
    for (const QBTClipContainerPtr& container : fragment.displayOrderedClipContainers()) {
        const QList<QBTClipBaseElementPtr> entries = container ? container->clipsAndGaps() : QList<QBTClipBaseElementPtr>();
        if (!entries.isEmpty() && entries.first())
            elements.append(entries.first());
    }
    // A row outside the sheet, such as a negative index, is passed on as null.
    const QBTSheetRowPtr row = rowIndex >= 0 && rowIndex < sheet.numberOfRows() ? sheet.sheetRows().at(rowIndex) : nullptr;
    fragment.applyValuesFromSheetRow(row, sheet.columnTypes(), elements, nullptr);
}

bool QBTNestingContainerClip::renderFragmentToPixbuf(QBTFragment* fragment, QBTMobileScreenFormat, const QSizeF& size)
{
    if (!fragment) {
        m_renderFragmentPixbuf.reset();
        return true;
    }
    const std::shared_ptr<VivuTiledPatch> patch = fragment->tiledPatch();
    // Whole pixels by truncation; the layout size was already rounded up.
    const QSize pixels(int(size.width()), int(size.height()));
    KMPixelBufferRef buffer = nullptr;
    if (patch && pixels.width() > 0 && pixels.height() > 0) {
        // The canvas is sized to match before its region from the origin is rendered.
        patch->setCanvasSize(QSizeF(pixels));
        buffer = VivuCreatePixelBufferByRenderingPatchRegionAlone(*patch, QRectF(QPointF(0, 0), QSizeF(pixels)),
                                                                 ZW_METHOD_NAME);
    }
    // With no patch or a zero size there is no buffer: the failure is logged and the last pixels
    // stay.
    if (!buffer) {
        ZWLog(QStringLiteral("couldn't render nested content for '%@': subpatch %@, renderfragment %@, region %@"), name(),
              patch, static_cast<const ZWObject*>(fragment), ZWStringFromRect(QRectF(QPointF(0, 0), size)));
        return false;
    }
    m_renderFragmentPixbuf = ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false);
    setContentImage(m_renderFragmentPixbuf);
    // The content size is recorded only when rendering worked.
    m_nestedContentSizePx = size;
    return true;
}

void QBTNestingContainerClip::placePlaceholder(const QRectF& frame)
{
    if (const std::shared_ptr<VivuShapeLayer> background = placeholderBackgroundLayer()) {
        const std::shared_ptr<VivuShapesNode> shapes = background->shapesNode();
        const QList<ZWStyledShapePtr> list = shapes ? shapes->shapes() : QList<ZWStyledShapePtr>();
        // Only when the first shape is a ZWStyledRect is it moved to the frame; setting the list
        // again reports the change.
        if (auto rect = list.isEmpty() ? nullptr : std::dynamic_pointer_cast<ZWStyledRect>(list.first())) {
            rect->setKMRect(KMRectMake(frame.x(), frame.y(), frame.width(), frame.height()));
            shapes->setShapes({rect});
            background->ownedNodeWasModified(shapes);
        }
        if (VivuLayerTransformNode* transform = transformOf(*background)) {
            // The shapes' centre is placed on the frame's centre.
            transform->setAnchorPoint(centerOf(shapes ? shapes->contentBounds().value_or(QRectF()) : QRectF()));
            transform->setCenterPoint(centerOf(frame));
            background->ownedNodeWasModified(background->transformNode());
        }
    }
    const std::shared_ptr<VivuTextLayer> text = placeholderTextLayer();
    if (!text)
        return;
    const std::shared_ptr<VivuTextNode> node = text->textNode();
    const QRectF bounds = node ? node->contentBounds().value_or(QRectF()) : QRectF();
    // The text fits unless the frame is narrower than 99% of its width or lower than 97% of its
    // height; e.g. text 100 × 40 fits in 99 × 39 but not in 98 × 40.
    const bool fits = !(frame.width() < 0.99 * bounds.width() || frame.height() < 0.97 * bounds.height());
    if (auto* comp = dynamic_cast<VivuTorvixCompNode*>(text->ownedNodeForRole(kVivuLayerNodeRole_Comp).get())) {
        const float opacity = fits ? 1.0f : 0.0f;
        // Opacity is set only when it differs, to avoid needless modifications.
        if (comp->opacity() != opacity) {
            comp->setOpacity(opacity);
            text->ownedNodeWasModified(text->ownedNodeForRole(kVivuLayerNodeRole_Comp));
        }
    }
    // Hidden text keeps its last placement.
    if (!fits)
        return;
    if (VivuLayerTransformNode* transform = transformOf(*text)) {
        transform->setAnchorPoint(centerOf(bounds));
        transform->setCenterPoint(centerOf(frame));
        text->ownedNodeWasModified(text->transformNode());
    }
}

void QBTNestingContainerClip::applyLayoutFrame(const QRectF& frame)
{
    if (showsPlaceholderLayers()) {
        placePlaceholder(frame);
    } else if (const std::shared_ptr<VivuBitmapLayer> layer = imageLayer()) {
        // The picture's centre is placed on the frame's centre.
        if (VivuLayerTransformNode* transform = transformOf(*layer)) {
            const std::shared_ptr<VivuImageSourceNode> source = layer->imageSourceNode();
            transform->setAnchorPoint(centerOf(source ? source->contentBounds().value_or(QRectF()) : QRectF()));
            transform->setCenterPoint(centerOf(frame));
            layer->ownedNodeWasModified(layer->transformNode());
        }
    }
    // Only the frame is recorded here: the base's placement is the layers' own, above.
    QBTClipBaseElement::applyLayoutFrame(frame);
    // The background filter gets the same frame as the content.
    if (auto* background = dynamic_cast<QBTBackgroundShapeFilterNode*>(backgroundShapeNode().get()))
        background->setContentFrame(frame);
}

void QBTNestingContainerClip::applyOverrideContentSizeToFragment(QBTFragment& fragment, const QSizeF& layoutSize,
                                                                 QBTMobileScreenFormat format)
{
    // Only stencils that take an override size get one, in points: pixels divided by pixels per
    // point.
    if (auto* stencil = dynamic_cast<QBTStencilContentSizing*>(&fragment))
        stencil->setOverrideContentSizeInPoints(layoutSize / QBTMobileScreenFormatPixelsPerPoint(format));
}

QImage QBTNestingContainerClip::thumbnailImage() const
{
    // No pixels give a null image.
    if (!m_renderFragmentPixbuf)
        return QImage();
    return KMPixelBufferCopyAsNSBitmapImageRep(m_renderFragmentPixbuf->kmPixelBuffer(), nullptr);
}
