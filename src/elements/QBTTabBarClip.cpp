/*
 * Provides the tab bar chrome, whose layers come from the shared chrome bar helpers. Setting a
 * screen format, which applySuggestedLayoutSize also does, stores the bar height and rebuilds the
 * content. rebuildContent reads the owning screen's traits: the back label shows the first screen
 * linking here and the title the screen's name. Both are placed at point offsets scaled by the
 * format's pixels per point. applyLayoutFrame moves only the background into the frame.
 */
#include "QBTTabBarClip.h"

#include "QBTChromeBarSupport.h"
#include "QBTFragmentTraits.h"
#include "QBTSubimageLayer.h"
#include "QBTSubimagePatchContainerNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWLog.h"

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS(QBTTabBarClip, QBTDeviceChromeClip)

void QBTTabBarClip::didCreateSubpatch()
{
    // Without a sub-patch no layers are made, but the arrow template is still applied to whatever
    // backButtonIconLayer answers.
    if (const std::shared_ptr<VivuPatch> patch = subpatch())
        QBTMakeChromeBarLayers(*patch);
    _applyIconTemplate(QBTChromeBarBackIconTemplate());
}

void QBTTabBarClip::_applyIconTemplate(const ZWObjectPtr& iconTemplate)
{
    QBTApplyChromeBarIconTemplate(backButtonIconLayer(), iconTemplate, ZW_METHOD_NAME);
}

double QBTTabBarClip::heightInPixelsForFormat(QBTMobileScreenFormat format) const
{
    if (isIOSOrWatchFormat(format))
        return kAppleTabBarHeightPx;
    // Only an owner that is a chrome screen adds a status bar height; any other owner adds 0.
    const auto* screen = dynamic_cast<const QBTChromeScreenTraits*>(ownerFragment());
    // For example, at 2 pixels per point with a 40-pixel status bar, the height is round(50.4) +
    // 40 = 90.
    return std::round(25.2 * QBTMobileScreenFormatPixelsPerPoint(format)) +
           (screen ? screen->chromeStatusBarLaidOutHeight() : 0);
}

void QBTTabBarClip::setCurrentScreenFormat(QBTMobileScreenFormat format)
{
    QBTDeviceChromeClip::setCurrentScreenFormat(format);
    // The height is worked out after the base stores the format and before rebuildContent, which
    // places everything from it.
    m_barHeightPx = heightInPixelsForFormat(format);
    rebuildContent();
}

void QBTTabBarClip::applySuggestedLayoutSize(const QSizeF&, QBTMobileScreenFormat format)
{
    // Storing the format first yields m_barHeightPx for the size. The suggested size is ignored
    // and the bar takes the format's full pixel width.
    setCurrentScreenFormat(format);
    QBTDeviceChromeClip::applySuggestedLayoutSize(
        QSizeF(QBTMobileScreenFormatResolutionInPixels(format).width(), m_barHeightPx), format);
}

void QBTTabBarClip::applyLayoutFrame(const QRectF& frame)
{
    if (const std::shared_ptr<VivuShapeLayer> background = backgroundShapeLayer()) {
        if (auto* transform = dynamic_cast<VivuLayerTransformNode*>(background->transformNode().get())) {
            // The anchor is the centre of the background's shape bounds, or the origin when there
            // are no bounds. It is moved to the frame's centre, so the bar is centred in the
            // frame.
            transform->setAnchorPoint(background->shapesNode()->contentBounds().value_or(QRectF()).center());
            transform->setCenterPoint(frame.center());
        }
        // The transform node is reported as modified even when it is not a VivuLayerTransformNode.
        background->ownedNodeWasModified(background->transformNode());
    }
    QBTDeviceChromeClip::applyLayoutFrame(frame);
}

void QBTTabBarClip::rebuildContent()
{
    const QBTMobileScreenFormat f = currentScreenFormat();
    const double p = QBTMobileScreenFormatPixelsPerPoint(f);
    const double width = QBTMobileScreenFormatResolutionInPixels(f).width();
    const bool apple = isIOSOrWatchFormat(f);
    // Everything below is placed in pixels of this rectangle, which runs from 0 to width across
    // and from 0 to m_barHeightPx down.
    const QRectF bar(0, 0, width, m_barHeightPx);

    // Background: redrawn when its rectangle or the primary colour changed.
    if (const std::shared_ptr<VivuShapeLayer> background = backgroundShapeLayer())
        QBTUpdateChromeBarBackground(*background, bar, appColorForClipColorType(QBTClipColorTypePrimary));

    const QBTFragmentTraits* screenTraits = ownerFragment();
    const auto* screen = dynamic_cast<const QBTChromeScreenTraits*>(screenTraits);
    // An owner that is not a chrome screen counts as having no linking screens, so the back
    // controls are hidden.
    const QList<QBTLinkingScreen> incoming = screen ? screen->chromeScreensLinkingHere() : QList<QBTLinkingScreen>();
    const bool show = !incoming.isEmpty();
    const std::shared_ptr<VivuTextLayer> label = backButtonTextLayer();
    const std::shared_ptr<QBTSubimageLayer> icon = backButtonIconLayer();
    if (label)
        label->setHidden(!show);
    if (icon)
        icon->setHidden(!show);
    // This is the right edge of the back label, which keeps the Apple title clear of it. It stays
    // 0 when the back controls are hidden or there is no label.
    double backRight = 0;
    if (show) {
        const ZWColor tint = appColorForClipColorType(QBTClipColorTypeHighlight);
        if (label) {
            const std::shared_ptr<VivuTextNode> node = label->textNode();
            // Only the first linking screen's name is shown, however many screens link here.
            node->setText(incoming.first().name);
            node->setFont(apple ? ZWFont::fontWithName(availableAppleSystemFontName(), 7.8 * p)
                                : ZWFont::fontWithName(QStringLiteral("Roboto"), 8 * p));
            node->setTextColor(tint);
            const QRectF bounds = QBTChromeBarTextBounds(*label);
            // On Apple formats the label sits 12 points in, near the vertical middle. On other
            // formats it sits 14 points in, with its bottom 10 points above the bar's bottom edge.
            const QPointF corner = apple ? QPointF(std::round(12 * p), std::round(m_barHeightPx / 2 - 0.2 * bounds.height()))
                                         : QPointF(std::round(14 * p), std::round(m_barHeightPx - bounds.height() - 10 * p));
            QBTPlaceChromeBarLayerTopLeft(*label, corner);
            label->ownedNodeWasModified(label->sourceNode());
            backRight = corner.x() + bounds.width();
        }
        if (icon) {
            QBTPlaceChromeBarLayerTopLeft(*icon, QPointF(std::round(3 * p), std::round(m_barHeightPx - 17 * p)));
            // The arrow is 11 × 11 points with its top 17 points above the bottom edge, so its
            // bottom sits 6 points above that edge.
            icon->subimageNode()->setContentSize(QSizeF(11 * p, 11 * p));
            QBTFitChromeBarIconShapes(icon, tint, false);
            icon->ownedNodeWasModified(icon->sourceNode());
        }
    }

    const std::shared_ptr<VivuTextLayer> title = headerTextLayer();
    // Without a title layer the rebuild ends here, after the background and the back controls are
    // done.
    if (!title)
        return;
    const bool hasTitle = screen && screen->chromeHasTitleInNavBar();
    title->setHidden(!hasTitle);
    if (!hasTitle)
        return;
    const std::shared_ptr<VivuTextNode> node = title->textNode();
    // hasTitle is true only with a chrome screen, so screenTraits is not null here.
    node->setText(screenTraits->fragmentName());
    node->setFont(apple ? ZWFont::fontWithName(QStringLiteral("Helvetica Neue Medium"), 7.8 * p)
                        : ZWFont::fontWithName(QStringLiteral("Roboto"), 8 * p));
    node->setTextColor(apple ? ZWColor::black() : ZWColor::colorWithWhite(0, 0.95));
    const QRectF bounds = QBTChromeBarTextBounds(*title);
    // An Apple title is centred in the bar but pushed right to at least 5 points past the back
    // label. At p = 2, width 640, a title 100 wide and a label ending at 300, x = max(270, 310) =
    // 310. Other titles sit 10 points in from the left.
    const QPointF corner = apple ? QPointF(std::round(std::max(width / 2 - bounds.width() / 2, backRight + 5 * p)),
                                           std::round(m_barHeightPx / 2 - 0.2 * bounds.height()))
                                 : QPointF(std::round(10 * p), std::round(m_barHeightPx - bounds.height() - 10 * p));
    QBTPlaceChromeBarLayerTopLeft(*title, corner);
    title->ownedNodeWasModified(title->sourceNode());
}
