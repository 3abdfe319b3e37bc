#pragma once

#include "TBNNodeObserver.h"
#include "VivuLayer.h"
#include "VivuSubpatchOwner.h"

#include <QRectF>
#include <functional>

class VivuDocumentTime;
class ZWNotification;

// A layer that owns a patch of layers of its own, its sub-patch, whose layers are the element's
// sublayers. The element
//   - gives the sub-patch a time window inside the owner patch (an in-frame and a duration; -1 lasts to
//     the end of the owner) and maps the owner's frames to the frames its sublayers see;
//   - keeps the sub-patch's canvas size, time variance, duration and flags in step with the owner;
//   - forwards changes inside the sub-patch to the owner as kQBTDocumentPatchWasModifiedNotification
//     with "modifiedElement" (it observes that notification from its sub-patch and nothing else);
//   - reports the union of its sublayers' regions as its content bounds;
//   - can switch an effect filter node in and out between its content node and its comp node.
//
// Every element on a screen derives from it. Subclasses make the sub-patch when the element first gets
// an owner (or it comes from an archive) and put the node that renders it (VivuElementCompNode) in the
// "imageSrc" role.
//
// The element is a node observer of its sub-patch once a subclass registers it (addNodeObserver); it
// removes itself when it goes away. Main thread only.
class VivuElement : public VivuLayer, public VivuSubpatchOwner, public TBNNodeObserver {
    ZW_OBJECT(VivuElement, VivuLayer)
public:
    VivuElement() = default;
    ~VivuElement() override;
    // Key-value properties: "subpatch", "inFrame", "durationInFrames", "torvixFilterEnabled",
    // "canProceedIfTorvixFilterUnsupported" and "warningTextIfTorvixFilterUnsupported".
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Element"); }
    // The layer's initialisation, then in-frame 0 and duration -1.
    void initWithName(const QString& name) override;

    // --- sub-patch and sublayers
    std::shared_ptr<VivuPatch> subpatch() const override { return m_subpatch; }
    // Stops observing the old sub-patch (and invalidates its caches), takes the new one, gives it the
    // owner's flags, invalidates its caches and observes it.
    void setSubpatch(const std::shared_ptr<VivuPatch>& subpatch);
    QList<VivuLayerPtr> sublayers() const override;
    QList<VivuLayerPtr> sublayersVisibleInEditing() const;
    // The first sublayer with the name; none for a null name.
    VivuLayerPtr sublayerNamed(const QString& name) const;
    virtual bool needsToCopySubpatch() const { return true; }
    virtual bool matchSubpatchCanvasSizeToSuperpatch() const { return true; }
    virtual bool canContainLayerOfClass(const ZWClassInfo& layerClass) const { return true; }
    // Moves the layers into the sub-patch at the index (objects that are not layers are reported and
    // left out), then sublayersWereUpdated and the owner document's time.
    virtual void addContentLayers(const QList<ZWObjectPtr>& layers, qint64 index);
    virtual void deleteContentLayer(const VivuLayerPtr& layer);
    // Called once per layer before addContentLayers moves it in.
    virtual void _willAddContentLayer(const VivuLayerPtr& layer) {}
    // The sublayers or their nodes changed; subclasses rewire here.
    virtual void sublayersWereUpdated() {}
    // The sub-patch's kQBTDocumentPatchWasModifiedNotification: sublayersWereUpdated, then the same
    // notification to the owner with "modifiedElement" added.
    void subpatchWasModified(const ZWNotification& notification);
    void patchCanvasSizeDidChange() override;
    void willBeDeleted();
    void invalidateCachesAndSuperpatchReferences();
    void invalidateCaches() override;

    // --- time
    qint64 inFrame() const override { return m_inFrame; }
    void setInFrame(qint64 frame) { m_inFrame = frame; }
    qint64 durationInFrames() const { return m_duration; }
    // Stores max(duration, -1) and hands the sub-patch that duration, or the owner's for -1.
    void setDurationInFrames(qint64 duration);
    bool producesOutputAtFrame(qint64 frame) const override;
    // 2 where the element produces output, 0 elsewhere.
    quint64 contentTypeAtFrame(qint64 frame) const override;
    virtual bool isTimeVariant() const { return false; }
    // Applies an owner frame: updates the activity (posting the change), maps the frame into the
    // sub-patch (frame 0 for an element that is not time-variant), applies it to every sublayer, runs
    // the "enterframe" script and reports the sublayers' compositing to their owners.
    void applyCurrentFrameToSublayers(qint64 frame);
    // The document's current frame, then the document's assets to every content sublayer.
    virtual void applyCurrentTimeToSublayersFromDocument(VivuDocumentTime* document);
    void documentTimeDidChange(const ZWNotification&) {}

    // --- geometry
    // The union of the sublayers' regions wider and higher than 0.001, in the sub-patch's canvas pixels.
    virtual QRectF contentBounds() const;
    QRectF contentBoundsOverFrameRange(qint64 first, qint64 length) const;
    virtual bool allowsRotation() const { return true; }

    // --- effect filter
    virtual bool supportsTorvixFiltersOnPublish() const { return false; }
    bool torvixFilterEnabled() const { return m_enableTorvixFilter; }
    void setTorvixFilterEnabled(bool enabled);
    bool canProceedIfTorvixFilterUnsupported() const { return m_canProceedIfFilterUnsupported; }
    void setCanProceedIfTorvixFilterUnsupported(bool proceed) { m_canProceedIfFilterUnsupported = proceed; }
    QString warningTextIfTorvixFilterUnsupported() const { return m_warningTextIfFilterUnsupported; }
    void setWarningTextIfTorvixFilterUnsupported(const QString& text) { m_warningTextIfFilterUnsupported = text; }

    // --- nodes
    QStringList persistentlyOwnedNodeKeys() const override;
    // comp, else trs, else filter (while on), else imageSrc.
    VivuLayerOwnedBaseNodePtr outputNode() const override;
    void _connectCompNode() override;
    void setLayerCompNeedsRender() override;
    // The comp node was modified: the filter renders again.
    virtual void nodeWasModifiedNotification(const ZWNotification& notification);
    // The layer's owner assignment, then the filter and comp nodes (when the element keeps a filter), the
    // sub-patch's time variance, owners, canvas size and flags.
    void setOwner(VivuPatch* owner) override;

    // --- copying and archiving
    // The layer's copy with a deep copy of the sub-patch, the time window and the filter settings; the
    // copy's element comp node renders the copy.
    ZWObjectPtr copyObject() const override;
    // The same for an element inside a copied patch.
    VivuLayerPtr deepCopyWithNodeMapping(const TBNNodeMapping& mapping) const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // The owner assignment of elements whose sub-patch is a tiled patch of their owner, rendered by an
    // element comp node under "imageSrc": without a sub-patch and with a tiled owner a sub-patch is made
    // (of `newSubpatchDuration` frames when above 0), else an existing tiled sub-patch takes the owner as
    // its superpatch; without an "imageSrc" node `makeCompNode` makes one and the element is named again;
    // the comp node renders the element, and the element observes its sub-patch's nodes. Answers whether
    // a sub-patch was made.
    bool joinOwnerWithTiledSubpatch(VivuPatch* owner, qint64 newSubpatchDuration,
                                    const std::function<VivuLayerOwnedBaseNodePtr()>& makeCompNode);
    // Takes the layers out of their owners (objects that are not layers are reported and left out), runs
    // _willAddContentLayer for each and moves them to the index of `patch`.
    void moveContentLayersIntoPatch(VivuPatch& patch, const QList<ZWObjectPtr>& objects, qint64 index);

private:
    void stopObservingSubpatch();
    void copyElementValuesTo(VivuElement& copy) const;

    std::shared_ptr<VivuPatch> m_subpatch;
    qint64 m_inFrame = 0;
    qint64 m_duration = -1;
    bool m_enableTorvixFilter = false;
    bool m_canProceedIfFilterUnsupported = false;
    QString m_warningTextIfFilterUnsupported;
};

using VivuElementPtr = std::shared_ptr<VivuElement>;
