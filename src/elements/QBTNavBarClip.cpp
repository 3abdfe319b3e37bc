/*
 * Lays out the navigation bar's layers for the current screen format. applySuggestedLayoutSize
 * records the format, then _updateNavBarContentNodes works out the bar height and refreshes the
 * background, the back label, the back arrow and the title, and the base then gets the format's
 * full width and that height. The height is cached in m_barHeightPx between passes and every
 * vertical placement is measured from it. The arrow's shapes are loaded from the back icon
 * template whenever the arrow must show and none are present, which is also the case after
 * decoding.
 */
#include "QBTNavBarClip.h"

#include "QBTAppRootNodeTraits.h"
#include "QBTChromeBarSupport.h"
#include "QBTFragmentTraits.h"
#include "QBTSubimageLayer.h"
#include "QBTSubimagePatchContainerNode.h"
#include "QBTTextStyleDescriptor.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapeLayer.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "VivuTiledPatch.h"
#include "ZWFont.h"
#include "ZWLog.h"

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS(QBTNavBarClip, QBTDeviceChromeClip)

void QBTNavBarClip::didCreateSubpatch()
{
    // Without a subpatch nothing is made; the layout code checks each layer it fetches before
    // using it.
    if (const std::shared_ptr<VivuPatch> patch = subpatch())
        QBTMakeChromeBarLayers(*patch);
}

bool QBTNavBarClip::initWithCoder(ZWCoder& coder)
{
    // A failed base decode returns at once and leaves the icon untouched.
    if (!QBTDeviceChromeClip::initWithCoder(coder))
        return false;
    // The arrow comes from the template again when it is next shown.
    const std::shared_ptr<QBTSubimageLayer> icon = backButtonIconLayer();
    // The icon layer or its sub-image node may be missing, and then nothing is removed; otherwise
    // every layer of the sub-image's own patch goes, so the shapes read from the archive are
    // dropped.
    if (const auto node = icon ? icon->subimageNode() : nullptr; node && node->tiledPatch())
        node->tiledPatch()->removeAllLayers();
    return true;
}

double QBTNavBarClip::heightInPixelsForFormat(QBTMobileScreenFormat format) const
{
    // p turns points into pixels for this format; e.g. with p 2, an iOS or watch format other than
    // 23 and 24 gives round(28 × 2) = 56 px.
    const double p = QBTMobileScreenFormatPixelsPerPoint(format);
    if (isIOSOrWatchFormat(format))
        return std::round((format == 24 ? 42 : format == 23 ? 16 : 28) * p);
    // Only a screen offering QBTChromeScreenTraits adds its status bar height; otherwise 0 is
    // added, e.g. p 3 gives round(75.6) = 76 px.
    const auto* screen = dynamic_cast<const QBTChromeScreenTraits*>(ownerFragment());
    return std::round(25.2 * p) + (screen ? screen->chromeStatusBarLaidOutHeight() : 0);
}

void QBTNavBarClip::applySuggestedLayoutSize(const QSizeF&, QBTMobileScreenFormat format)
{
    // The format must be set first: _updateNavBarContentNodes reads currentScreenFormat and sets
    // m_barHeightPx, and the size passed on below is only current after that call.
    setCurrentScreenFormat(format);
    _updateNavBarContentNodes();
    QBTDeviceChromeClip::applySuggestedLayoutSize(
        QSizeF(QBTMobileScreenFormatResolutionInPixels(format).width(), m_barHeightPx), format);
}

void QBTNavBarClip::applyLayoutFrame(const QRectF& frame)
{
    // Anchor and centre both at the origin keep the background's shapes, which are drawn in bar
    // coordinates from the top-left, where they were drawn instead of moving them around their
    // centre.
    if (const std::shared_ptr<VivuShapeLayer> background = backgroundShapeLayer()) {
        if (auto* transform = dynamic_cast<VivuLayerTransformNode*>(background->transformNode().get())) {
            transform->setAnchorPoint(QPointF(0, 0));
            transform->setCenterPoint(QPointF(0, 0));
        }
        background->ownedNodeWasModified(background->transformNode());
    }
    QBTDeviceChromeClip::applyLayoutFrame(frame);
}

void QBTNavBarClip::_loadBackButtonIcon()
{
    _applyIconTemplate(QBTChromeBarBackIconTemplate());
}

bool QBTNavBarClip::_backButtonIconLoaded() const
{
    // The arrow counts as loaded once the icon layer holds an icon shape layer; after decoding,
    // the emptied patch makes this false.
    return QBTChromeBarIconShapeLayer(backButtonIconLayer()) != nullptr;
}

void QBTNavBarClip::_applyIconTemplate(const ZWObjectPtr& iconTemplate)
{
    QBTApplyChromeBarIconTemplate(backButtonIconLayer(), iconTemplate, ZW_METHOD_NAME);
}

void QBTNavBarClip::_updateNavBarContentNodes()
{
    // m_barHeightPx is refreshed before anything else because the label, the arrow and the title
    // are all placed from it.
    const QBTMobileScreenFormat f = currentScreenFormat();
    const double p = QBTMobileScreenFormatPixelsPerPoint(f);
    const double width = QBTMobileScreenFormatResolutionInPixels(f).width();
    const bool apple = isIOSOrWatchFormat(f);
    m_barHeightPx = heightInPixelsForFormat(f);
    const QRectF bar(0, 0, width, m_barHeightPx);

    // Background, replaced only when its rectangle or colour changed.
    if (const std::shared_ptr<VivuShapeLayer> background = backgroundShapeLayer())
        QBTUpdateChromeBarBackground(*background, bar, appColorForClipColorType(QBTClipColorTypePrimary));

    // Back navigation.
    const QBTFragmentTraits* screenTraits = ownerFragment();
    const auto* screen = dynamic_cast<const QBTChromeScreenTraits*>(screenTraits);
    const QList<QBTLinkingScreen> incoming = screen ? screen->chromeScreensLinkingHere() : QList<QBTLinkingScreen>();
    const bool allowsBack = screen && screen->chromeAllowsBackNavigationInNavBar();
    const bool customButton = screen && screen->chromeUsesCustomNavBarBackButton();
    // A back arrow needs at least one linking screen and the screen's permission. customBack
    // covers the same case when the screen brings its own button: the arrow and label stay hidden,
    // but the non-Apple title is still moved right as if an arrow were there.
    const bool showBack = !incoming.isEmpty() && allowsBack && !customButton;
    const bool customBack = !incoming.isEmpty() && allowsBack && customButton;
    const bool showLabel = showBack && apple;
    // Coming back to a single single-page screen says "Back" rather than its name.
    const bool labelTargetless = incoming.size() == 1 && incoming.first().isSinglePageScreen;

    const std::shared_ptr<VivuTextLayer> label = backButtonTextLayer();
    const std::shared_ptr<QBTSubimageLayer> icon = backButtonIconLayer();
    // Visibility is set before the showBack branch, so a bar that loses its back link hides the
    // label and arrow without touching their content.
    if (label)
        label->setHidden(!showLabel);
    if (icon)
        icon->setHidden(!showBack);
    // backRight stays 0 unless the label is drawn; the Apple title uses it as its left limit.
    double backRight = 0;
    if (showBack) {
        // The template is applied only when the shapes are missing, not on every pass.
        if (!_backButtonIconLoaded())
            _loadBackButtonIcon();
        const ZWColor tint = appColorForClipColorType(QBTClipColorTypeHighlight);
        if (showLabel && label) {
            const std::shared_ptr<VivuTextNode> node = label->textNode();
            // With more than one linking screen, or a multi-page one, the first linking screen's
            // name is shown.
            node->setText(labelTargetless ? QStringLiteral("Back") : incoming.first().name);
            const std::shared_ptr<QBTTextStyleDescriptor> style = appTextStyleForClipTextStyle(QBTClipTextStyleAction);
            // A custom font is used only when the action style names one and does not ask for the
            // system font; otherwise the Apple system font, which fits because the label only
            // shows on Apple formats.
            const QString fontName = style && !style->customFontPostscriptName().isEmpty() && !style->useSystemFont()
                                         ? style->customFontPostscriptName()
                                         : availableAppleSystemFontName();
            // The label is 8 pt whatever size the style gives.
            node->setFont(ZWFont::fontWithName(fontName, 8 * p));
            node->setTextColor(tint);
            const QRectF bounds = QBTChromeBarTextBounds(*label);
            const double x = std::round(12 * p);
            // The label's top sits at half the bar height less a fifth of its own height; e.g. a
            // 56 px bar and 20 px high text give round(28 − 4) = 24.
            QBTPlaceChromeBarLayerTopLeft(*label, QPointF(x, std::round(m_barHeightPx / 2 - 0.2 * bounds.height())));
            label->ownedNodeWasModified(label->sourceNode());
            // The label's right edge, later the title's left limit.
            backRight = x + bounds.width();
        }
        if (icon) {
            icon->subimageNode()->setContentSize(QSizeF(11 * p, 11 * p));
            // An 11 × 11 pt arrow; e.g. with p 2 and a 56 px bar, Apple formats put its corner at
            // (6, 26), others at (12, 20).
            const QPointF corner = apple ? QPointF(std::round(3 * p), std::round(m_barHeightPx - 15 * p))
                                         : QPointF(std::round(6 * p), std::round(m_barHeightPx - 18 * p));
            // Apple formats tint the arrow in the highlight colour, others draw it white.
            QBTFitChromeBarIconShapes(icon, apple ? tint : ZWColor::white(), true);
            QBTPlaceChromeBarLayerTopLeft(*icon, corner);
            icon->ownedNodeWasModified(icon->sourceNode());
        }
    }

    // Title.
    const std::shared_ptr<VivuTextLayer> title = headerTextLayer();
    if (title) {
        // Without screen traits or without a title in the nav bar, the title is only hidden and
        // keeps its old content.
        const bool hasTitle = screen && screen->chromeHasTitleInNavBar();
        title->setHidden(!hasTitle);
        if (hasTitle) {
            const std::shared_ptr<VivuTextNode> node = title->textNode();
            node->setText(screenTraits->fragmentName());
            const QBTAppRootNodeTraits* root = appPatchRootNode();
            const std::shared_ptr<QBTTextStyleDescriptor> style = root ? root->navBarTitleStyle() : nullptr;
            // The root's title colour data slot comes first; an invalid colour falls back to the
            // root's fixed title colour, or to black without a root.
            ZWColor colour = root ? QBTChromeBarDataSlotColor(root->navBarTitleColorDataSlot()) : ZWColor();
            if (!colour.isValid())
                colour = root ? root->navBarTitleColor() : ZWColor::black();
            const QString systemFont = apple ? availableAppleSystemFontName() : QStringLiteral("Roboto");
            const QString fontName = style && !style->customFontPostscriptName().isEmpty() && !style->useSystemFont()
                                         ? style->customFontPostscriptName()
                                         : systemFont;
            // The style's base size, or that of a default descriptor when there is no style, in
            // points, times p.
            const double size = (style ? style->baseFontSizeInPoints() : QBTTextStyleDescriptor().baseFontSizeInPoints()) * p;
            node->setFont(ZWFont::fontWithName(fontName, size));
            node->setTextColor(colour);
            const QRectF bounds = QBTChromeBarTextBounds(*title);
            QPointF corner;
            // Apple formats centre the title but never start it less than 5 pt past the back
            // label; e.g. width 750, title 200 wide, backRight 100, p 2: max(275, 110) = 275.
            // Other formats start it 24 pt in when an arrow or custom button takes the corner,
            // else 10 pt.
            if (apple)
                corner = QPointF(std::round(std::max(width / 2 - bounds.width() / 2, backRight + 5 * p)),
                                 std::round(m_barHeightPx - 15 * p));
            else
                corner = QPointF(std::round((showBack || customBack ? 24 : 10) * p),
                                 std::round(m_barHeightPx - bounds.height() - 7 * p));
            QBTPlaceChromeBarLayerTopLeft(*title, corner);
            title->ownedNodeWasModified(title->sourceNode());
        }
    }
    // One compositing request after every layer has been updated.
    setLayerCompNeedsRender();
}
