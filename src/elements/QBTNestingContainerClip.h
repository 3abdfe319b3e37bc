#pragma once

#include "QBTClipBaseElement.h"
#include "QBTFragmentNeighbours.h"
#include "QBTNestedLayoutHooks.h"
#include "ZWNotificationToken.h"

#include <QSizeF>
#include <memory>

class QBTDataSheetNode;
class QBTFragment;
class VivuBitmapLayer;
class VivuShapeLayer;
class VivuTextLayer;
class ZWKMPixelBuffer;

// The "Nested Block" element: shows a stencil (another screen of the project) inside its frame. On the
// canvas the stencil is a picture the element renders offscreen from a private copy of that screen (the
// render copy), optionally filled with the values of one row of a data sheet; at export the stencil
// becomes a child screen.
//
// Sub-patch: either the placeholder pair, a shape layer "placeholder bg" and a text layer "placeholder
// text" (while no stencil is set), or one bitmap layer "image" that shows the rendered picture.
//
// Work happens lazily in the layout pass (renderContentForLayoutWithSize), never while the screen that
// holds the element is exported. Three flags say what is out of date: the render copy (a change of the
// stencil's content or patch, an app-wide visual change, a new stencil), the data row applied to it (a
// change of the sheet properties or of the sheet) and the picture (any of them, or a new size).
//
// A stencil that shows itself, directly or through other nesting elements, is rendered once: the inner
// occurrence shows the placeholder and logs one line instead of rendering again.
//
// The stencil and the data sheet are retained references; the render copy and the picture are the
// element's own. Main thread only.
class QBTNestingContainerClip : public QBTClipBaseElement,
                                public QBTNestedFragmentHolding,
                                public QBTNestedFragmentSwitching,
                                public QBTDataSheetSourcing,
                                public QBTNestedFragmentContentSizing {
    ZW_OBJECT(QBTNestingContainerClip, QBTClipBaseElement)
public:
    static const QString kImageLayerName;                 // "image"
    static const QString kPlaceholderBackgroundLayerName; // "placeholder bg"
    static const QString kPlaceholderTextLayerName;       // "placeholder text"
    static const QString kShowPageActionIdentifier;       // "showPage"

    QBTNestingContainerClip();
    ~QBTNestingContainerClip() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Nested Block"); }
    QString layerUIControllerClassName() const override
    {
        return QStringLiteral("QBTLayerUIController_NestingContainerClip");
    }
    // The base's, then an empty query.
    void initWithName(const QString& name) override;
    // The base's copy (no sub-patch: the copy builds its own), sharing the stencil; the sheet and row only
    // when the copy takes its contents from the sheet.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // --- archived properties
    std::shared_ptr<QBTFragment> nestedFragment() const override { return m_nestedFragment; }
    // Follows the new stencil (its content and patch changes), swaps placeholder and picture layers when
    // the element gains or loses its stencil, and marks the render copy out of date.
    void setNestedFragment(const std::shared_ptr<QBTFragment>& fragment) override;
    bool takeContentsFromDataSheet() const override { return m_takeContentsFromDataSheet; }
    void setTakeContentsFromDataSheet(bool value);
    std::shared_ptr<QBTDataSheetNode> sourceDataSheet() const override { return m_sourceDataSheet; }
    void setSourceDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet);
    qint64 sourceDataRow() const { return m_sourceDataRow; }
    void setSourceDataRow(qint64 row);
    bool refreshDataSheet() const { return m_refreshDataSheet; }
    void setRefreshDataSheet(bool value) { m_refreshDataSheet = value; }
    bool overrideDataSheetQuery() const { return m_overrideDataSheetQuery; }
    void setOverrideDataSheetQuery(bool value) { m_overrideDataSheetQuery = value; }
    QString dataSheetQuery() const { return m_dataSheetQuery; }
    // None is kept as the empty text.
    void setDataSheetQuery(const QString& query);

    // --- fixed answers
    bool hasNestedFragment() const { return m_nestedFragment != nullptr; }
    bool shouldShowPlaceholder() const { return !hasNestedFragment(); }
    virtual bool displaysMultipleRowsFromSourceDataSheet() const { return false; }
    bool canChangeNestedFragmentAtRuntime() const override { return false; }
    bool hasDefaultTouchInteractions() const override { return true; }
    bool wantsLayoutAfterResize() const override { return true; }
    bool allowsContentEditing() const override { return false; }
    bool needsToCopySubpatch() const override { return false; }
    // Whether the element takes the size of the rendered stencil.
    virtual bool resizesToMatchContentFragment() const { return false; }
    // The base's actions, then "Show page" (a page of a nested multi-page screen).
    QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const override;

    // --- joining a screen and the project
    // The base's, then the stencil is followed again (leaving: no longer) and the render copy is dropped.
    void setOwner(VivuPatch* owner) override;
    // The placeholder (no stencil) or the picture layer.
    void didCreateSubpatch() override;
    // The base's; then, for the element's own project graph (or a notification without a graph): a
    // stencil the graph no longer holds is cleared with a log line and a new layout; an app-wide visual
    // change makes the render copy again; a change of the element's sheet applies the row again.
    void appPatchWasModified(const ZWNotification& notification) override;
    bool observesEveryProjectChange() const override { return true; }

    // --- layout
    // The size raised to whole pixels, the placeholder's font for the format, then the rendered size.
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    // Brings the render copy and the picture up to date for `size` (pixels of the format), unless the
    // holding screen is being exported, and answers the size the element takes: the requested one, or
    // the picture's when resizesToMatchContentFragment.
    virtual QSizeF renderContentForLayoutWithSize(const QSizeF& size, QBTMobileScreenFormat format);
    // Places the placeholder (its text only where it fits) or centres the picture on the frame.
    void applyLayoutFrame(const QRectF& frame) override;
    // At export: a stencil is laid out at the element's size in the format (in points).
    void applyOverrideContentSizeToFragment(QBTFragment& fragment, const QSizeF& layoutSize,
                                            QBTMobileScreenFormat format) override;

    // --- render state
    QSizeF nestedContentSizeInPixels() const { return m_nestedContentSizePx; }
    std::shared_ptr<QBTFragment> renderFragment() const { return m_renderFragment; }
    // The last rendered picture of the stencil, or none.
    std::shared_ptr<ZWKMPixelBuffer> renderFragmentPixbuf() const { return m_renderFragmentPixbuf; }
    // The last rendered picture, or a null image.
    QImage thumbnailImage() const override;

protected:
    // The picture must be rendered again; the owner patch hears of it.
    void setNeedsRender();
    // The render copy must be made again (and so the picture).
    void setRenderFragmentNeedsUpdate();
    bool renderFragmentIsDirty() const { return m_renderFragmentIsDirty; }
    bool renderFragmentPixbufIsDirty() const { return m_renderFragmentPixbufIsDirty; }
    void setRenderFragmentPixbufIsDirty(bool dirty) { m_renderFragmentPixbufIsDirty = dirty; }
    void setRenderFragmentNeedsUpdateFromData(bool value) { m_renderFragmentNeedsUpdateFromData = value; }

    // Makes the render copy again when it is out of date.
    virtual void updateRenderFragment();
    // A render copy of `fragment`: status bar entries hidden, the element's root node as its root, joined.
    std::shared_ptr<QBTFragment> makeRenderCopyOfFragment(const QBTFragment& fragment) const;
    // Applies the element's row to its render copy when the data is out of date, then lays `fragment` out.
    void prepareFragmentForRender(QBTFragment& fragment, QBTMobileScreenFormat format);
    // The same with the sheet and row given (none: the row is not applied).
    void prepareFragmentForRender(QBTFragment& fragment, QBTMobileScreenFormat format,
                                  const std::shared_ptr<QBTDataSheetNode>& sheet, qint64 rowIndex);
    // Fills the first element of each container from the sheet's row (none outside the sheet's rows).
    void applyDataSheetToFragment(QBTFragment& fragment, const QBTDataSheetNode& sheet, qint64 rowIndex) const;
    // Renders `fragment` at `size` pixels into the element's picture. Without a fragment the picture is
    // dropped. A render that cannot be made keeps the previous picture and answers false (logged).
    bool renderFragmentToPixbuf(QBTFragment* fragment, QBTMobileScreenFormat format, const QSizeF& size);
    // The picture layer's image source gets the buffer (none shows nothing).
    void setContentImage(const std::shared_ptr<ZWKMPixelBuffer>& buffer);

    virtual QString emptyElementPlaceholderText() const;
    void createRenderLayersForNestedContent();
    void createRenderLayersForEmptyElement();
    // Whether the sub-patch shows the placeholder pair.
    bool showsPlaceholderLayers() const;
    // The stencils being rendered on this thread, outermost first: a nesting element whose stencil is
    // among them would render it inside itself.
    static bool isBeingRendered(const QBTFragment* fragment);
    // Marks the fragments as being rendered for its lifetime.
    class RenderScope {
    public:
        explicit RenderScope(const QList<const QBTFragment*>& fragments);
        ~RenderScope();
        RenderScope(const RenderScope&) = delete;
        RenderScope& operator=(const RenderScope&) = delete;

    private:
        qsizetype m_count;
    };
    // Switches to the placeholder for a stencil that would render itself (one log line per switch);
    // answers whether it did.
    bool showPlaceholderIfRecursive(const QList<const QBTFragment*>& fragments);
    // Whether the screen that holds the element is being exported.
    bool holdingFragmentIsInExport() const;
    // The project graph of the element's screen (as a node graph), or none.
    class TBNMutablePatch* owningAppPatchGraph() const;
    // Whether the notification is about the element's own project graph (or names no graph).
    bool isNotificationFromOwnGraph(const ZWNotification& notification) const;
    static bool graphHoldsNode(const ZWNotification& notification, const ZWObject* node);

private:
    void startFollowingNestedFragment();
    void stopFollowingNestedFragment();
    void releaseRenderFragment();
    void encodeSourceDataSheet(ZWCoder& coder, const QString& key) const;
    void encodeSourceDataRow(ZWCoder& coder, const QString& key) const;
    std::shared_ptr<VivuBitmapLayer> imageLayer() const;
    std::shared_ptr<VivuShapeLayer> placeholderBackgroundLayer() const;
    std::shared_ptr<VivuTextLayer> placeholderTextLayer() const;
    void placePlaceholder(const QRectF& frame);

    std::shared_ptr<QBTFragment> m_nestedFragment;
    bool m_takeContentsFromDataSheet = false;
    std::shared_ptr<QBTDataSheetNode> m_sourceDataSheet;
    qint64 m_sourceDataRow = 0;
    bool m_refreshDataSheet = false;
    bool m_overrideDataSheetQuery = false;
    QString m_dataSheetQuery = QStringLiteral("");

    std::shared_ptr<QBTFragment> m_renderFragment;
    std::shared_ptr<ZWKMPixelBuffer> m_renderFragmentPixbuf;
    QSizeF m_nestedContentSizePx;
    bool m_renderFragmentIsDirty = true;
    bool m_renderFragmentNeedsUpdateFromData = true;
    bool m_renderFragmentPixbufIsDirty = true;
    // Set while the element shows the placeholder because its stencil would render itself.
    bool m_showsRecursionPlaceholder = false;

    ZWNotificationToken m_fragmentContentObservation;
    ZWNotificationToken m_fragmentPatchObservation;
};

using QBTNestingContainerClipPtr = std::shared_ptr<QBTNestingContainerClip>;
