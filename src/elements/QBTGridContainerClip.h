#pragma once

#include "QBTDataSheetValueSaving.h"
#include "QBTIOSViewDescriptionNeighbours.h"
#include "QBTNestingContainerClip.h"

class QBTDataSlotNode;

// How a list/grid lays out its items.
enum QBTGridDisplayType : qint64 {
    QBTGridDisplayTypeGrid = 0,           // cells of the content block's size, rows of as many columns as fit
    QBTGridDisplayTypeList = 1,           // rows as wide as the element, each as high as its block
    QBTGridDisplayTypeHorizontalList = 2, // cells of the content block's size, columns of as many rows as fit
};

// The "List/Grid" element: repeats its content block (the nested stencil) once per row of its source
// data sheet, optionally after a head block and before a tail block (stencils too), as a list, a grid or
// a horizontal list. On the canvas it shows a preview composed of the items that fit its frame; the
// exported app shows every row, can filter them by a data slot's text, show them last first and scroll
// to an updated row.
//
// The preview renders each item through the nested block's render pipeline: the content block's render
// copy once per row (the row handed to it directly, the archived row is left alone), and render copies
// of the head and tail blocks. Only items that can meet the frame are laid out and rendered.
//
// Main thread only.
class QBTGridContainerClip : public QBTNestingContainerClip,
                             public QBTListFragmentHolding,
                             public QBTIOSListGridExporting,
                             public QBTDataSheetValueSaving {
    ZW_OBJECT(QBTGridContainerClip, QBTNestingContainerClip)
public:
    QBTGridContainerClip();
    ~QBTGridContainerClip() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("List/Grid"); }
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // --- archived properties
    // A QBTGridDisplayType.
    qint64 gridDisplayType() const override { return m_gridDisplayType; }
    void setGridDisplayType(qint64 type);
    // Space above the first item on iOS formats (points); the top inset at iOS export.
    double gridTopMargin() const { return m_gridTopMargin; }
    void setGridTopMargin(double margin);
    double gridBottomMargin() const { return m_gridBottomMargin; }
    void setGridBottomMargin(double margin) { m_gridBottomMargin = margin; }
    // Space above the first item on every other format (points); the top padding at Android export.
    double gridTopMarginAndroid() const { return m_gridTopMarginAndroid; }
    void setGridTopMarginAndroid(double margin);
    std::shared_ptr<QBTFragment> headFragment() const override { return m_headFragment; }
    void setHeadFragment(const std::shared_ptr<QBTFragment>& fragment);
    std::shared_ptr<QBTFragment> tailFragment() const override { return m_tailFragment; }
    void setTailFragment(const std::shared_ptr<QBTFragment>& fragment);
    // The head shows only while the sheet has no rows.
    bool showsHeadOnlyWhenListEmpty() const { return m_showsHeadOnlyWhenListEmpty; }
    void setShowsHeadOnlyWhenListEmpty(bool value);
    bool rowOrderReversed() const override { return m_rowOrderReversed; }
    void setRowOrderReversed(bool value) { m_rowOrderReversed = value; }
    bool focusesOnUpdatedRow() const override { return m_focusesOnUpdatedRow; }
    void setFocusesOnUpdatedRow(bool value) { m_focusesOnUpdatedRow = value; }
    bool scrollIndicatorsHidden() const { return m_scrollIndicatorsHidden; }
    void setScrollIndicatorsHidden(bool value) { m_scrollIndicatorsHidden = value; }
    bool showsRowActions() const { return m_showsRowActions; }
    void setShowsRowActions(bool value) { m_showsRowActions = value; }
    // The data slot whose value is the search text.
    std::shared_ptr<QBTDataSlotNode> filterSourceDataSlot() const { return m_filterSourceDataSlot; }
    void setFilterSourceDataSlot(const std::shared_ptr<QBTDataSlotNode>& slot) { m_filterSourceDataSlot = slot; }
    // Comma-separated names of the columns the search looks at; none or empty: every column.
    QString filterTargetColumns() const { return m_filterTargetColumns; }
    void setFilterTargetColumns(const QString& columns) { m_filterTargetColumns = columns; }

    // --- fixed answers
    bool displaysMultipleRowsFromSourceDataSheet() const override { return true; }
    bool isDataCollectionSource() const override { return true; }
    bool canProvideContentAtRuntime() const override { return true; }
    QString dataCollectionTypeId() const override { return QStringLiteral("json"); }
    bool canTakeValuesFromDataSheet() const override { return true; }
    bool canSaveEditedValuesToDataSheet() const override { return true; }
    bool takeContentsFromDataLinkageValue(const QVariant&, const QString&) override { return false; }

    // --- joining and the project
    // The nested block's; leaving also drops the head and tail render copies.
    void setOwner(VivuPatch* owner) override;
    // The nested block's; then a head or tail block that the element's graph no longer holds is cleared
    // with a log line.
    void appPatchWasModified(const ZWNotification& notification) override;

    // --- layout
    // A content block that is no single-page screen gives a zero size (logged). Otherwise, unless the
    // holding screen is being exported, the preview is drawn again when it is out of date or of another
    // size; the requested size comes back.
    QSizeF renderContentForLayoutWithSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    // At export: the block is laid out as wide as the element (lists) or as its own width, as high as its
    // own height (in points).
    void applyOverrideContentSizeToFragment(QBTFragment& fragment, const QSizeF& layoutSize,
                                            QBTMobileScreenFormat format) override;

    // --- render state
    // The composed preview, or none.
    std::shared_ptr<ZWKMPixelBuffer> renderedGridPixbuf() const { return m_renderedGridPixbuf; }
    std::shared_ptr<QBTFragment> renderHeadFragment() const { return m_renderHeadFragment; }
    std::shared_ptr<QBTFragment> renderTailFragment() const { return m_renderTailFragment; }
    // One preview item: the block, its render copy and the sheet row it shows (-1 for the head and tail).
    struct PreviewItem {
        QBTFragment* block = nullptr;
        QBTFragment* renderCopy = nullptr;
        qint64 row = -1;
    };
    // The items of the preview in order (head, one per sheet row, tail), as the element would draw them.
    qint64 previewItemCount() const;
    PreviewItem previewItemAt(qint64 index) const;

protected:
    QString emptyElementPlaceholderText() const override;
    // The head and tail copies, then the nested block's copy of the content block.
    void updateRenderFragment() override;

private:
    void releaseListRenderFragments();
    bool showsHeadItem() const;
    // Composes the preview of W × H pixels for the format and gives it to the picture layer.
    void renderGridWithSize(const QSizeF& size, QBTMobileScreenFormat format);
    // Renders the item's copy at its size and writes it into `region` of the preview (clipped to the
    // cell and the preview). False when no picture could be rendered (drawing stops).
    bool drawItem(const PreviewItem& item, QBTMobileScreenFormat format, const QSizeF& renderSize,
                  const QRectF& cell, const QSizeF& previewSize);

    qint64 m_gridDisplayType = QBTGridDisplayTypeList;
    double m_gridTopMargin = 0;
    double m_gridBottomMargin = 0;
    double m_gridTopMarginAndroid = 0;
    std::shared_ptr<QBTFragment> m_headFragment;
    std::shared_ptr<QBTFragment> m_tailFragment;
    bool m_showsHeadOnlyWhenListEmpty = false;
    bool m_rowOrderReversed = false;
    bool m_focusesOnUpdatedRow = false;
    bool m_scrollIndicatorsHidden = false;
    bool m_showsRowActions = false;
    std::shared_ptr<QBTDataSlotNode> m_filterSourceDataSlot;
    QString m_filterTargetColumns;

    std::shared_ptr<QBTFragment> m_renderHeadFragment;
    std::shared_ptr<QBTFragment> m_renderTailFragment;
    std::shared_ptr<ZWKMPixelBuffer> m_renderedGridPixbuf;
};

using QBTGridContainerClipPtr = std::shared_ptr<QBTGridContainerClip>;
