#pragma once

// A multi-page screen shown in a sequence grid in a test window: the first group expanded over a track
// "T" of [E1 (3 pages), E2] and a track "L" of one element over 8 pages, which keeps the screen 8 pages
// long. Rows: 0 the group, 1 "T", 2 "L", then the other groups. Columns are 100 points wide, page p
// starting at x 100 p; the grid draws cells 1.5 points right of that.

#include "EditorTestSupport.h"
#include "LayoutTestDoubles.h"
#include "PixelTestSupport.h"
#include "QBTSequenceFragment.h"
#include "QBTSequenceView.h"
#include "QBTSequenceViewDelegate.h"
#include "QBTTrack.h"

#include <QStringList>
#include <memory>

// Every message of the grid, in order, as text.
class RecordingSequenceDelegate : public QBTSequenceViewDelegate {
public:
    QStringList calls;
    void sequenceViewSelectionDidChange(QBTSequenceView*) override { calls.append(QStringLiteral("selection")); }
    void doubleClickInSequenceView(QBTSequenceView*) override { calls.append(QStringLiteral("double")); }
    void nudgeKeyboardActionOutsideSequenceView(QBTSequenceView*, const QPointF& amount) override
    {
        calls.append(QStringLiteral("nudge %1 %2").arg(amount.x()).arg(amount.y()));
    }
    void didDragTrackContentsInSequenceView(QBTSequenceView*) override { calls.append(QStringLiteral("drag")); }
    void didResizeTracksInSequenceView(QBTSequenceView*) override { calls.append(QStringLiteral("resize")); }
    void sequenceViewExtendedRow(QBTSequenceView*, qint64 row, qint64 position) override
    {
        calls.append(QStringLiteral("extended %1 %2").arg(row).arg(position));
    }
    void sequenceViewBladeAtRow(QBTSequenceView*, qint64 row, qint64 position) override
    {
        calls.append(QStringLiteral("blade %1 %2").arg(row).arg(position));
    }
};

// An element that says it shows nothing, or shows a given thumbnail.
class SequenceTestClip : public LayoutTestClip {
    ZW_OBJECT(SequenceTestClip, LayoutTestClip)
public:
    bool nonVisual = false;
    QImage thumbnail;
    bool isNonVisualElement() const override { return nonVisual; }
    QImage thumbnailImage() const override { return thumbnail; }
};

// The background the grid is drawn on in the tests.
inline QColor sequenceTestBackground()
{
    return QColor(0x50, 0x50, 0x50);
}

// `color` over the opaque `background`, as a premultiplied ARGB word.
uint32_t sequenceBlend(const QColor& color, const QColor& background = sequenceTestBackground());

struct SequenceGrid {
    explicit SequenceGrid(QSize size = QSize(1000, 150), double frameWidth = 100.0);
    ~SequenceGrid();

    // A track of elements of the given lengths (0: a gap), appended to the expanded group's rows.
    QBTTrackPtr addTrack(const QString& name, const QList<qint64>& lengths);
    // Shows the screen again after the rows changed.
    void refresh();
    // The point `within` points into page `page` (from the column's left edge) in the middle of row `row`.
    static QPointF at(qint64 page, qint64 row, double within = 50.0) { return QPointF(1.0 + 100.0 * page + within, 25.0 * row + 12.0); }
    QImage grab() const { return EditorGrab(view); }
    uint32_t pixel(const QPointF& point) const;

    QBTSequenceFragmentPtr screen;
    QBTClipContainerGroupPtr group;
    QBTTrackPtr track;
    QBTClipBaseElementPtr e1;
    QBTClipBaseElementPtr e2;
    QBTTrackPtr longTrack;
    QBTSequenceView* view = nullptr;
    RecordingSequenceDelegate delegate;
    std::unique_ptr<EditorTestWindow> window;
};
