#pragma once

#include "ZWColor.h"
#include "ZWObject.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>

class QBTClipBaseElement;
class QBTSubimageLayer;
class VivuLayer;
class VivuPatch;
class VivuShapeLayer;
class VivuTextLayer;

// What the navigation bar and the tab bar share: their four layers, the back arrow taken from an icon
// template, and the placing of their labels from the screen's top-left corner.

// Layer names, bottom first.
extern const QString kQBTChromeBarBackgroundLayerName; // "background"
extern const QString kQBTChromeBarTitleLayerName;      // "header label"
extern const QString kQBTChromeBarBackLabelLayerName;  // "back label"
extern const QString kQBTChromeBarBackIconLayerName;   // "back button icon"

// The four layers of a bar, found by name in its content (none when missing or of another kind). The
// bar classes derive from it with their element base; the layer classes must be complete where the
// accessors are called.
template <class ElementBase>
class QBTChromeBarLayerAccess : public ElementBase {
public:
    using ElementBase::ElementBase;

    std::shared_ptr<VivuShapeLayer> backgroundShapeLayer() const
    {
        return std::dynamic_pointer_cast<VivuShapeLayer>(this->sublayerNamed(kQBTChromeBarBackgroundLayerName));
    }
    std::shared_ptr<VivuTextLayer> headerTextLayer() const
    {
        return std::dynamic_pointer_cast<VivuTextLayer>(this->sublayerNamed(kQBTChromeBarTitleLayerName));
    }
    std::shared_ptr<VivuTextLayer> backButtonTextLayer() const
    {
        return std::dynamic_pointer_cast<VivuTextLayer>(this->sublayerNamed(kQBTChromeBarBackLabelLayerName));
    }
    std::shared_ptr<QBTSubimageLayer> backButtonIconLayer() const
    {
        return std::dynamic_pointer_cast<QBTSubimageLayer>(this->sublayerNamed(kQBTChromeBarBackIconLayerName));
    }
};
// The back arrow's icon template.
extern const QString kQBTChromeBarBackIconTemplateName; // "Left arrow"

// Adds the four layers to the patch, each on top of the one before.
void QBTMakeChromeBarLayers(VivuPatch& patch);

// Fills the back icon's patch from the template (an object implementing QBTIconTemplateProviding): its
// first layer, or a new shape layer "icon shape", takes the template's shapes. Without a layer or a
// template it logs "** <operation>: no layer or template (…, …)" and changes nothing.
void QBTApplyChromeBarIconTemplate(const std::shared_ptr<QBTSubimageLayer>& icon, const ZWObjectPtr& iconTemplate,
                                   const QString& operation);
// The template "Left arrow" of the installed plug-in registry, or none.
ZWObjectPtr QBTChromeBarBackIconTemplate();

// The first layer of the icon's own patch, when it is a shape layer.
std::shared_ptr<VivuShapeLayer> QBTChromeBarIconShapeLayer(const std::shared_ptr<QBTSubimageLayer>& icon);

// Fits the icon's shapes to the icon's content height and tints them: the solid fills and the strokes
// take `colour`. With `onlyWhenChanged` the nodes are written only where a value differs. Answers
// whether anything was written.
bool QBTFitChromeBarIconShapes(const std::shared_ptr<QBTSubimageLayer>& icon, const ZWColor& colour, bool onlyWhenChanged);

// Gives the background one solid rectangle `bar` in `colour`, unless its shapes already cover `bar` and
// its first shape has that colour; tells the layer when it did.
void QBTUpdateChromeBarBackground(VivuShapeLayer& background, const QRectF& bar, const ZWColor& colour);

// Puts the layer's top-left corner at `point` (anchor (0, 0)) and tells the layer.
void QBTPlaceChromeBarLayerTopLeft(VivuLayer& layer, const QPointF& point);
// The text's rectangle as last measured; empty without one.
QRectF QBTChromeBarTextBounds(const VivuTextLayer& layer);

// The colour of a data slot node's value when it is a text slot holding a colour string ("#RRGGBBAA");
// an invalid colour otherwise.
ZWColor QBTChromeBarDataSlotColor(const ZWObjectPtr& slot);
