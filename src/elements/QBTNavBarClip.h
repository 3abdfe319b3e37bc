#pragma once

#include "QBTChromeBarSupport.h"
#include "QBTDeviceChromeClip.h"
#include "QBTLayoutNeighbours.h"

class QBTSubimageLayer;
class VivuShapeLayer;
class VivuTextLayer;

// The navigation bar element: the bar a multi-page screen shows at its top in the exported app, drawn
// on the canvas and in previews: a background in the project's primary colour, the screen's name as
// title and, when other screens lead here and the screen allows it, a back arrow (on iOS and watch
// formats with the name of the screen to go back to). Multi-page screens make it in their "nav bar"
// track and place their bar buttons from its height. Never exported as a view.
//
// Layers, bottom first: "background" (shapes), "header label" (title), "back label" and "back button
// icon" (a sub-image whose own patch holds the arrow's "icon shape", from the icon template "Left
// arrow"). The content is rebuilt for every size the layout suggests, drawn from the screen's top-left
// corner; the background is replaced only when its rectangle or colour changed. The arrow's shapes are
// not taken from archives: a decoded bar loads them again when it first shows the arrow.
class QBTNavBarClip : public QBTChromeBarLayerAccess<QBTDeviceChromeClip>, public QBTNavBarHeightProviding {
    ZW_OBJECT(QBTNavBarClip, QBTDeviceChromeClip)
public:
    QString displayableTypeString() const override { return QStringLiteral("Nav Bar"); }
    void didCreateSubpatch() override;
    bool initWithCoder(ZWCoder& coder) override;

    // iOS and watch formats: round(h × p) with h 42 on format 24, 16 on 23 and 28 otherwise; other
    // formats: round(25.2 × p) plus the status bar's height as last laid out.
    double heightInPixelsForFormat(QBTMobileScreenFormat format) const override;
    double heightInPixels() const override { return m_barHeightPx; }

    // Applies the format and rebuilds the content, then takes (format width, bar height).
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    void applyLayoutFrame(const QRectF& frame) override;


    void _loadBackButtonIcon();
    bool _backButtonIconLoaded() const;
    void _applyIconTemplate(const ZWObjectPtr& iconTemplate);
    void _updateNavBarContentNodes();

private:
    double m_barHeightPx = 0;
};

using QBTNavBarClipPtr = std::shared_ptr<QBTNavBarClip>;
