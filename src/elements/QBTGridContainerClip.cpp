/*
 * Draws a preview of a repeating list or grid element into one cached pixel buffer: an optional
 * head block, one copy of the content block for each data-sheet row, then an optional tail block.
 * The properties are declared in a table that also drives archiving, and their setters mark either
 * the render, the render fragment or only the cached preview as dirty. updateRenderFragment keeps
 * render copies of the head and tail beside the base class's content copy. These copies are
 * released when the element leaves its owner or is destroyed, and dropped when their blocks leave
 * the graph. renderContentForLayoutWithSize decides whether a redraw is needed; renderGridWithSize
 * places each item in a list, grid or horizontal list, and drawItem renders one item and copies
 * its pixels into the preview.
 */
#include "QBTGridContainerClip.h"

#include "KMPixelBuffer.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTFragment.h"
#include "QBTMenuFragment.h"
#include "QBTNestedLayoutHooks.h"
#include "VivuPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWNotification.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTGridContainerClip, QBTNestingContainerClip)

namespace {

// Rounded to the nearest whole number, halves away from zero.
double rnd(double value)
{
    return std::round(value);
}

// The iPhone and iPad formats take the iOS top margin; every other format the Android one.
bool isIOSDeviceFormat(QBTMobileScreenFormat format)
{
    return (format >= 3 && format <= 6) || (format >= 15 && format <= 20) || format == 23 || format == 24;
}

QSizeF contentSizeOfBlock(const QBTFragment* block)
{
    // A null block, or any block that isn't a QBTMenuFragment, yields an empty size. In the grid
    // branch that empty size leaves the cells without size, so nothing is drawn.
    const auto* screen = dynamic_cast<const QBTMenuFragment*>(block);
    return screen ? screen->contentSizeInPoints() : QSizeF();
}

} // namespace

QBTGridContainerClip::QBTGridContainerClip() = default;

QBTGridContainerClip::~QBTGridContainerClip()
{
    // The head and tail render copies are each told willDetachFromAppPatch before they are
    // dropped.
    releaseListRenderFragments();
}

void QBTGridContainerClip::defineProperties(ZWClassInfo& info)
{
    using T = QBTGridContainerClip;
    // The options table maps the inspector's names to the stored display-type values. Every
    // property here is archived under its "QBT::" key.
    info.addProperty("gridDisplayType", &T::gridDisplayType, &T::setGridDisplayType)
        .archived("QBT::gridDisplayType")
        .options({{QStringLiteral("Grid"), qint64(QBTGridDisplayTypeGrid)},
                  {QStringLiteral("List"), qint64(QBTGridDisplayTypeList)},
                  {QStringLiteral("Horizontal List"), qint64(QBTGridDisplayTypeHorizontalList)}});
    info.addProperty("gridTopMargin", &T::gridTopMargin, &T::setGridTopMargin).archived("QBT::gridTopMargin").inspectable();
    info.addProperty("gridBottomMargin", &T::gridBottomMargin, &T::setGridBottomMargin)
        .archived("QBT::gridBottomMargin")
        .inspectable();
    info.addProperty("gridTopMarginAndroid", &T::gridTopMarginAndroid, &T::setGridTopMarginAndroid)
        .archived("QBT::gridTopMarginAndroid")
        .inspectable();
    // The head and tail fragments are archived only under the Conditional and WhenSet options,
    // unlike the plain flags and margins.
    info.addProperty("headFragment", &T::headFragment, &T::setHeadFragment)
        .archived("QBT::headFragment", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet)
        .inspectable();
    info.addProperty("tailFragment", &T::tailFragment, &T::setTailFragment)
        .archived("QBT::tailFragment", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet)
        .inspectable();
    info.addProperty("showsHeadOnlyWhenListEmpty", &T::showsHeadOnlyWhenListEmpty, &T::setShowsHeadOnlyWhenListEmpty)
        .archived("QBT::showsHeadOnlyWhenListEmpty")
        .inspectable();
    info.addProperty("rowOrderReversed", &T::rowOrderReversed, &T::setRowOrderReversed)
        .archived("QBT::rowOrderReversed")
        .inspectable();
    info.addProperty("focusesOnUpdatedRow", &T::focusesOnUpdatedRow, &T::setFocusesOnUpdatedRow)
        .archived("QBT::focusesOnUpdatedRow")
        .inspectable();
    info.addProperty("scrollIndicatorsHidden", &T::scrollIndicatorsHidden, &T::setScrollIndicatorsHidden)
        .archived("QBT::scrollIndicatorsHidden")
        .inspectable();
    info.addProperty("showsRowActions", &T::showsRowActions, &T::setShowsRowActions)
        .archived("QBT::showsRowActions")
        .inspectable();
    info.addProperty("filterSourceDataSlot", &T::filterSourceDataSlot, &T::setFilterSourceDataSlot)
        .archived("QBT::filterSourceDataSlot", ZWArchiveOption::Conditional)
        .inspectable();
    info.addProperty("filterTargetColumns", &T::filterTargetColumns, &T::setFilterTargetColumns)
        .archived("QBT::filterTargetColumns")
        .inspectable();
}

ZWObjectPtr QBTGridContainerClip::copyObject() const
{
    // The nested block's copy; the table copies this class's properties.
    return QBTNestingContainerClip::copyObject();
}

void QBTGridContainerClip::encodeWithCoder(ZWCoder& coder) const
{
    // The base class's state is encoded first and then this class's property table. initWithCoder
    // reads them in the same order, and it skips decodeProperties once the base decode fails.
    QBTNestingContainerClip::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTGridContainerClip::initWithCoder(ZWCoder& coder)
{
    return QBTNestingContainerClip::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

QString QBTGridContainerClip::emptyElementPlaceholderText() const
{
    // The lines are joined with newlines, so the placeholder shows as eight short lines.
    return QStringList{QStringLiteral("List content not set."), QStringLiteral("Choose the \u201Ccontent block\u201D"),
                       QStringLiteral("to be repeated for list"), QStringLiteral("items. Also set a data sheet"),
                       QStringLiteral("to provide the data."), QStringLiteral("For more info, select this"),
                       QStringLiteral("element and see info"), QStringLiteral("on the right.")}
        .join(QLatin1Char('\n'));
}

// --- properties

void QBTGridContainerClip::setGridDisplayType(qint64 type)
{
    m_gridDisplayType = type;
    setNeedsRender();
}

void QBTGridContainerClip::setGridTopMargin(double margin)
{
    m_gridTopMargin = margin;
    setNeedsRender();
}

void QBTGridContainerClip::setGridTopMarginAndroid(double margin)
{
    m_gridTopMarginAndroid = margin;
    setNeedsRender();
}

void QBTGridContainerClip::setHeadFragment(const std::shared_ptr<QBTFragment>& fragment)
{
    // A new head needs its render copy rebuilt, not just a redraw, so the render fragment is
    // marked for update.
    m_headFragment = fragment;
    setRenderFragmentNeedsUpdate();
}

void QBTGridContainerClip::setTailFragment(const std::shared_ptr<QBTFragment>& fragment)
{
    m_tailFragment = fragment;
    setRenderFragmentNeedsUpdate();
}

void QBTGridContainerClip::setShowsHeadOnlyWhenListEmpty(bool value)
{
    m_showsHeadOnlyWhenListEmpty = value;
    // The flag changes only whether the head is counted as an item; the render copies stay valid,
    // so only the cached preview is marked dirty.
    setRenderFragmentPixbufIsDirty(true);
}

// --- joining and the project

void QBTGridContainerClip::setOwner(VivuPatch* newOwner)
{
    QBTNestingContainerClip::setOwner(newOwner);
    // A null owner means the element left its patch, so the head and tail copies are detached and
    // dropped.
    if (!newOwner)
        releaseListRenderFragments();
}

void QBTGridContainerClip::releaseListRenderFragments()
{
    // The loop runs over pointers to the two members so that each one is detached and then reset
    // in place. A member that is already null is only reset.
    for (std::shared_ptr<QBTFragment>* copy : {&m_renderHeadFragment, &m_renderTailFragment}) {
        if (*copy)
            (*copy)->willDetachFromAppPatch();
        copy->reset();
    }
}

void QBTGridContainerClip::appPatchWasModified(const ZWNotification& notification)
{
    QBTNestingContainerClip::appPatchWasModified(notification);
    // Notifications without an object, or from another graph, are ignored.
    if (notification.object().isNull() || !isNotificationFromOwnGraph(notification))
        return;
    // If the head block is no longer in the graph, it is cleared through its setter, so the render
    // fragment is also marked for update.
    if (m_headFragment && !graphHoldsNode(notification, m_headFragment.get())) {
        ZWLog(QStringLiteral("%s -- fragment has been deleted, clearing references"), ZW_METHOD_NAME);
        setHeadFragment(nullptr);
    }
    if (m_tailFragment && !graphHoldsNode(notification, m_tailFragment.get())) {
        ZWLog(QStringLiteral("%s -- fragment has been deleted, clearing references"), ZW_METHOD_NAME);
        setTailFragment(nullptr);
    }
}

// --- export sizing

void QBTGridContainerClip::applyOverrideContentSizeToFragment(QBTFragment& fragment, const QSizeF& layoutSize,
                                                              QBTMobileScreenFormat format)
{
    // Only fragments that size their own content are adjusted; any other fragment is left as it
    // is.
    auto* stencil = dynamic_cast<QBTStencilContentSizing*>(&fragment);
    if (!stencil)
        return;
    const QSizeF own = stencil->contentSizeInPoints();
    // In list mode the width follows the layout. For example, 750 px at 2 px per point gives 375
    // pt; grids keep the fragment's own width. The height is always the fragment's own.
    const double width = m_gridDisplayType == QBTGridDisplayTypeList
                             ? layoutSize.width() / QBTMobileScreenFormatPixelsPerPoint(format)
                             : own.width();
    stencil->setOverrideContentSizeInPoints(QSizeF(width, own.height()));
}

// --- the preview

void QBTGridContainerClip::updateRenderFragment()
{
    // When the fragment is dirty, the old copies are detached before the new ones replace them;
    // the base class then updates the content copy.
    if (renderFragmentIsDirty()) {
        releaseListRenderFragments();
        if (m_headFragment)
            m_renderHeadFragment = makeRenderCopyOfFragment(*m_headFragment);
        if (m_tailFragment)
            m_renderTailFragment = makeRenderCopyOfFragment(*m_tailFragment);
    }
    QBTNestingContainerClip::updateRenderFragment();
}

bool QBTGridContainerClip::showsHeadItem() const
{
    if (!m_headFragment)
        return false;
    const std::shared_ptr<QBTDataSheetNode> sheet = sourceDataSheet();
    // The head is hidden only when the flag is set, contents come from the data sheet, and that
    // sheet exists and has rows; an empty or missing sheet shows it.
    return !(m_showsHeadOnlyWhenListEmpty && takeContentsFromDataSheet() && sheet && sheet->numberOfRows() != 0);
}

qint64 QBTGridContainerClip::previewItemCount() const
{
    const std::shared_ptr<QBTDataSheetNode> sheet = sourceDataSheet();
    const qint64 rows = takeContentsFromDataSheet() && sheet ? sheet->numberOfRows() : 0;
    // For example, a shown head, 5 rows and a tail give 7 items. Rows count only while contents
    // come from the data sheet.
    return (showsHeadItem() ? 1 : 0) + rows + (m_tailFragment ? 1 : 0);
}

QBTGridContainerClip::PreviewItem QBTGridContainerClip::previewItemAt(qint64 index) const
{
    // With a head and 3 rows, index 0 is the head, indexes 1 to 3 are rows 0 to 2, and index 4 is
    // the tail. Head and tail carry row -1.
    if (showsHeadItem()) {
        if (index == 0)
            return {m_headFragment.get(), m_renderHeadFragment.get(), -1};
        --index;
    }
    const std::shared_ptr<QBTDataSheetNode> sheet = sourceDataSheet();
    const qint64 rows = takeContentsFromDataSheet() && sheet ? sheet->numberOfRows() : 0;
    if (index < rows)
        return {nestedFragment().get(), renderFragment().get(), index};
    // Every index past the rows maps to the tail; without a tail its copy is null, and the callers
    // skip that item.
    return {m_tailFragment.get(), m_renderTailFragment.get(), -1};
}

QSizeF QBTGridContainerClip::renderContentForLayoutWithSize(const QSizeF& size, QBTMobileScreenFormat format)
{
    const std::shared_ptr<QBTFragment> content = nestedFragment();
    // The content block must be a QBTMenuFragment. Any other type is logged and gives an empty
    // size.
    if (content && !dynamic_cast<const QBTMenuFragment*>(content.get())) {
        ZWLog(QStringLiteral("** element '%@': invalid type of content fragment:  %@ (element is contained in %@)"),
              name(), content, static_cast<const ZWObject*>(owner()));
        return QSizeF();
    }
    QList<const QBTFragment*> blocks;
    // The non-null blocks are gathered for both the recursion check and the render scope.
    for (const QBTFragment* block : {content.get(), m_headFragment.get(), m_tailFragment.get()}) {
        if (block)
            blocks.append(block);
    }
    // During export, or when a block would draw itself recursively, the layout gets its size back
    // and nothing is drawn.
    if (holdingFragmentIsInExport() || showPlaceholderIfRecursive(blocks))
        return size;
    updateRenderFragment();
    // A clean cached preview of the same size is reused without redrawing.
    if (!renderFragmentPixbufIsDirty() && m_renderedGridPixbuf && m_renderedGridPixbuf->matchesSize(size))
        return size;
    const RenderScope scope(blocks);
    renderGridWithSize(size, format);
    setRenderFragmentPixbufIsDirty(false);
    return size;
}

void QBTGridContainerClip::renderGridWithSize(const QSizeF& size, QBTMobileScreenFormat format)
{
    const std::shared_ptr<QBTFragment> content = nestedFragment();
    // With no blocks at all, a null fragment is rendered at this size and no content image is set.
    if (!m_headFragment && !m_tailFragment && !content) {
        renderFragmentToPixbuf(nullptr, format, size);
        return;
    }
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    // Negative sizes clamp to zero, and a zero dimension returns early, which leaves the previous
    // content image in place.
    const auto width = uint32_t(std::max(0.0, size.width()));
    const auto height = uint32_t(std::max(0.0, size.height()));
    if (width == 0 || height == 0)
        return;
    const double W = width;
    const double H = height;

    // The buffer is reallocated only when the size changes. It is reset first, so a failed
    // creation leaves no buffer.
    if (!m_renderedGridPixbuf || !m_renderedGridPixbuf->matchesSize(QSizeF(W, H))) {
        m_renderedGridPixbuf.reset();
        KMError error{};
        KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, width, height, kKMPixelFormat_RGBA8, &error);
        if (!buffer) {
            ZWLog(QStringLiteral("*** %s: could not create pixelbuffer (%i, %s)"), ZW_METHOD_NAME, int(error.code),
                  error.message ? error.message : "");
            KMErrorFree(&error);
            return;
        }
        m_renderedGridPixbuf = ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false);
    }
    KMPixelBufferRef preview = m_renderedGridPixbuf->kmPixelBuffer();
    size_t rowBytes = 0;
    size_t bytesPerPixel = 0;
    void* pixels = KMPixelBufferLockPixels(preview, &rowBytes, &bytesPerPixel);
    if (!pixels) {
        ZWLog(QStringLiteral("** %s: could not lock the preview of '%@'"), ZW_METHOD_NAME, name());
        return;
    }
    // rowBytes × height also clears any row padding, so every item starts on transparent zeros.
    std::memset(pixels, 0, rowBytes * height);

    // The margin is stored in points. For example, 20 pt at 3 px per point starts the items 60 px
    // down.
    const double top = (isIOSDeviceFormat(format) ? m_gridTopMargin : m_gridTopMarginAndroid) * ppp;
    const qint64 count = previewItemCount();
    const QRectF image(0, 0, W, H);

    // Lays the item's render copy out at `points` (the row applied to the content copy) and answers the
    // item's size: the copy's content size grown by its layout flow.
    const auto layOutItem = [&](const PreviewItem& item, const QSizeF& points) {
        auto* screen = dynamic_cast<QBTMenuFragment*>(item.renderCopy);
        if (screen)
            screen->setContentSizeInPoints(points);
        // Only data rows (row ≥ 0) ask for an update from data, so that prepareFragmentForRender
        // fills the copy from that row.
        if (item.row >= 0)
            setRenderFragmentNeedsUpdateFromData(true);
        prepareFragmentForRender(*item.renderCopy, format, sourceDataSheet(), item.row);
        QSizeF itemSize = screen ? screen->contentSizeInPoints() : points;
        const double extent = item.renderCopy->computedLayoutExtent();
        // The item grows along its layout direction to the computed extent. For example, an extent
        // of 900 px at 3 px per point gives 300 pt, which replaces a content height of 250 pt.
        if (extent > 0) {
            if (item.renderCopy->layoutIsHorizontal())
                itemSize.setWidth(std::max(itemSize.width(), rnd(extent / ppp)));
            else
                itemSize.setHeight(std::max(itemSize.height(), rnd(extent / ppp)));
        }
        return itemSize;
    };

    // A list stacks the items top to bottom at the full preview width and stops once y passes the
    // bottom edge.
    if (m_gridDisplayType == QBTGridDisplayTypeList) {
        double y = top;
        for (qint64 i = 0; i < count && y < H; ++i) {
            const PreviewItem item = previewItemAt(i);
            if (!item.renderCopy)
                continue;
            // The width is the preview's width in points; the height comes from the item's own
            // block, so the head and tail keep their own heights.
            const QSizeF itemSize = layOutItem(item, QSizeF(W / ppp, contentSizeOfBlock(item.block).height()));
            const QRectF cell(0, y, rnd(itemSize.width() * ppp), rnd(itemSize.height() * ppp));
            if (!cell.intersects(image))
                continue;
            // A failed render ends the drawing of all later items.
            if (!drawItem(item, format, itemSize, cell, image.size()))
                break;
            y += cell.height();
        }
    } else {
        // Every item, head and tail included, takes a cell of the content block's size; without a content
        // block the cells have no size and nothing is drawn.
        const QSizeF blockPoints = contentSizeOfBlock(content.get());
        const double w = rnd(blockPoints.width() * ppp);
        const double h = rnd(blockPoints.height() * ppp);
        const bool grid = m_gridDisplayType != QBTGridDisplayTypeHorizontalList;
        if (w > 0 && h > 0) {
            // Columns of a grid (rows of a horizontal list), the slot each takes and the gap between them.
            const double across = grid ? W : H;
            const double cellAcross = grid ? w : h;
            const double cellAlong = grid ? h : w;
            // For example, W = 1080 and w = 300 give 3 lanes, a 360 px slot and a gap of (1080 −
            // 900) / 2 = 90. A cell wider than the preview still gets one lane.
            const qint64 lanes = std::max<qint64>(qint64(std::floor(across / cellAcross)), 1);
            const double slot = std::floor(across / double(lanes));
            const double gap = lanes > 1 ? (across - double(lanes) * cellAcross) / double(lanes - 1) : 0;
            const double along = grid ? H : W;
            // The first line that can reach into the image; lines start further along as they go.
            const qint64 firstLine = std::max<qint64>(0, qint64(std::floor(-top / cellAlong)));
            for (qint64 i = firstLine * lanes; i < count; ++i) {
                const qint64 line = i / lanes;
                const qint64 lane = i % lanes;
                const double lineStart = double(line) * cellAlong + top;
                // Lines only start further along as i grows, so the first line past the far edge
                // ends the loop.
                if (lineStart >= along)
                    break;
                // With 3 lanes of 300 px and a 90 px gap, the lanes start at 0, 390 and 780. A
                // single lane is centred in its slot: a 500 px cell in a 400 px slot gives −50,
                // which is then clamped to 0.
                double laneStart = lanes == 1 ? double(lane) * slot + (slot - cellAcross) * 0.5
                                              : double(lane) * cellAcross + double(lane) * gap;
                laneStart = std::max(laneStart, 0.0);
                // A horizontal list swaps the axes, so its lines run along x and its lanes down y.
                const QRectF cell = grid ? QRectF(laneStart, lineStart, w, h) : QRectF(lineStart, laneStart, w, h);
                if (!cell.intersects(image))
                    continue;
                const PreviewItem item = previewItemAt(i);
                if (!item.renderCopy)
                    continue;
                // Grid cells are fixed by the content block, but each item is laid out at its own
                // block's size.
                const QSizeF itemSize = layOutItem(item, contentSizeOfBlock(item.block));
                if (!drawItem(item, format, itemSize, cell, image.size()))
                    break;
            }
        }
    }
    KMPixelBufferUnlockPixels(preview);
    // The pixels are unlocked before the buffer is handed on as the element's content image.
    setContentImage(m_renderedGridPixbuf);
}

bool QBTGridContainerClip::drawItem(const PreviewItem& item, QBTMobileScreenFormat format, const QSizeF& itemSize,
                                    const QRectF& cell, const QSizeF& previewSize)
{
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    // The copy is resized and laid out again only when its size differs from the item size.
    if (auto* screen = dynamic_cast<QBTMenuFragment*>(item.renderCopy); screen && screen->contentSizeInPoints() != itemSize) {
        screen->setContentSizeInPoints(itemSize);
        item.renderCopy->performClipLayoutForFormat(format);
    }
    const QSizeF renderSize(rnd(itemSize.width() * ppp), rnd(itemSize.height() * ppp));
    // Each item renders into the shared render pixbuf, and a failure returns false so the caller
    // stops.
    if (!renderFragmentToPixbuf(item.renderCopy, format, renderSize) || !renderFragmentPixbuf()) {
        ZWLog(QStringLiteral("** %s: unable to render, no src pixbuf"), ZW_METHOD_NAME);
        return false;
    }
    KMPixelBufferRef source = renderFragmentPixbuf()->kmPixelBuffer();
    // The copied region is clipped to the rendered size, the cell and the preview's edges. For
    // example, a 300 px cell at x = 780 in a 1000 px preview copies 220 px.
    const QRectF region(cell.x(), cell.y(),
                        std::min({renderSize.width(), cell.width(), previewSize.width() - cell.x()}),
                        std::min({renderSize.height(), cell.height(), previewSize.height() - cell.y()}));
    size_t rowBytes = 0;
    size_t bytesPerPixel = 0;
    const void* pixels = KMPixelBufferLockPixels(source, &rowBytes, &bytesPerPixel);
    KMError error{};
    // A failed write is logged and freed, but true is still returned, so the later items are still
    // drawn.
    if (!pixels || !KMPixelBufferWriteRegionWithPixelFormatConversion(
                       m_renderedGridPixbuf->kmPixelBuffer(),
                       KMRectMake(region.x(), region.y(), region.width(), region.height()), pixels, rowBytes,
                       KMPixelBufferGetPixelFormat(source), &error)) {
        ZWLog(QStringLiteral("** %s: could not write region %@, error: %d, %s"), ZW_METHOD_NAME, ZWStringFromRect(region),
              int(error.code), error.message ? error.message : "");
        KMErrorFree(&error);
    }
    // The source is unlocked only if the lock succeeded.
    if (pixels)
        KMPixelBufferUnlockPixels(source);
    return true;
}
