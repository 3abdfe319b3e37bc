#pragma once

#include "VivuElement.h"

// An element whose sub-patch is a tiled patch of its owner, brought into the owner patch by an element
// compositing node ("imageSrc", "element comp (<name>)"), which composites the sub-patch over the
// background itself and is the element's output node. The sub-patch is named "subpatch of <name>".
//
// The sub-patch is made on the first owner assignment that gives an owner (a tiled sub-patch needs its
// superpatch); later owners become its superpatch. The element observes the sub-patch's nodes and
// rewires its output when they change.
class VivuBitmapBaseElement : public VivuElement {
    ZW_OBJECT(VivuBitmapBaseElement, VivuElement)
public:
    VivuBitmapBaseElement() = default;

    QString displayableTypeString() const override { return QStringLiteral("Image element"); }
    bool isTimeVariant() const override { return true; }
    void setOwner(VivuPatch* owner) override;
    // Renames the sub-patch and the element comp node too.
    void setName(const QString& name) override;
    // Publishes the topmost render-visible sublayer's output as the sub-patch's "compositedLayers" (none
    // without one), marks that output, the element's nodes and its comp for render, tells the owner and
    // lets the sublayers that follow the element (adjustment layers) update.
    void sublayersWereUpdated() override;
    void nodesWereModified(const QList<std::shared_ptr<TBNNode>>& nodes, TBNMutablePatch* patch,
                           const QVariantMap& contextInfo) override;
};

using VivuBitmapBaseElementPtr = std::shared_ptr<VivuBitmapBaseElement>;
