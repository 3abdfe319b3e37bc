/*
 * Works out the stencil's size and archive. The render size is the override size in points, or
 * else the content size, times the format's pixels per point. While the stencil is filling the
 * width, is open in the editor and is not being exported, the width is instead the format's full
 * pixel width. Applying a format hides the status bar element and then calls QBTFragment directly,
 * skipping QBTMenuFragment's version. Archiving writes or reads the menu fragment's state first
 * and then this class's own properties.
 */
#include "QBTNestableFragment.h"

#include "QBTAppPatchTraits.h"
#include "QBTScreenElements.h"
#include "ZWTagProviding.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTNestableFragment, QBTMenuFragment)

QBTNestableFragment::QBTNestableFragment(const QString& name) : QBTMenuFragment(name)
{
    // Replaces the 70 × 120 default set by QBTMenuFragment with a 50 × 50 square.
    setContentSizeInPoints(QSizeF(kDefaultStencilSideInPoints, kDefaultStencilSideInPoints));
}

QBTNestableFragment::~QBTNestableFragment() = default;

void QBTNestableFragment::defineProperties(ZWClassInfo& info)
{
    using T = QBTNestableFragment;
    // Stencils stored before the setting existed never filled the width: a missing key reads NO.
    info.addProperty("fillScreenHorizontally", &T::fillScreenHorizontally, &T::setFillScreenHorizontally)
        .archived("QBT::nestable::fillScreenHoriz")
        .inspectable();
    // Set by whoever lays the stencil out at another size; copied with the stencil, never stored.
    info.addProperty("overrideContentSizeInPoints", &T::overrideContentSizeInPoints,
                     &T::setOverrideContentSizeInPoints);
}

bool QBTNestableFragment::isFragmentInEditing() const
{
    // This is true only when the patch's document is an editing document whose fragment in editing
    // is this very object; with no patch or another kind of document it is false.
    QBTAppPatchTraits* graph = appPatch();
    const auto* document = graph ? dynamic_cast<const QBTFragmentEditingDocument*>(graph->document()) : nullptr;
    return document && document->fragmentInEditing() == this;
}

std::optional<QSizeF> QBTNestableFragment::renderSizeForFormat(QBTMobileScreenFormat format) const
{
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    // QSizeF::isEmpty is true when either side is zero or less, so an override such as 40 × 0 is
    // ignored and the content size is used.
    const QSizeF points = m_overrideContentSizeInPoints.isEmpty() ? contentSizeInPoints() : m_overrideContentSizeInPoints;
    // Example: content 50 × 50 points at 3 pixels per point gives 150 × 150; while filling in the
    // editor the width becomes the format's full width and the height stays 150.
    const double width = m_fillScreenHorizontally && !inExport() && isFragmentInEditing()
                             ? QBTMobileScreenFormatResolutionInPixels(format).width()
                             : std::round(points.width() * ppp);
    return QSizeF(width, std::round(points.height() * ppp));
}

void QBTNestableFragment::applyScreenFormat(QBTMobileScreenFormat format)
{
    // Only the first entry of the status bar container is hidden, and only when that entry is not
    // null.
    if (const QBTClipContainerPtr statusBar = deviceStatusBarClipContainer()) {
        const QList<QBTClipBaseElementPtr> entries = statusBar->clipsAndGaps();
        if (!entries.isEmpty() && entries.first())
            entries.first()->setHidden(true);
    }
    QBTFragment::applyScreenFormat(format);
}

void QBTNestableFragment::encodeWithCoder(ZWCoder& coder) const
{
    QBTMenuFragment::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTNestableFragment::initWithCoder(ZWCoder& coder)
{
    // Short-circuits, so this class's properties are decoded only after the base decode succeeds.
    return QBTMenuFragment::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
