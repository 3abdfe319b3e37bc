#pragma once

#include "QBTDocumentPane.h"

#include <QObject>
#include <functional>

class QBTDocumentWindow;
class QSplitter;

// User default: the width of the palette-and-preview column (double, points), written whenever the
// window switches to the project map alone.
extern const QString kQBTDocumentWindowElementBoxAndDevicePreviewTotalWidthKey; // "QBTDocumentWindow::elementBoxAndDevicePreviewTotalWidth"

// The pane layout of a project window: where each slot's view goes, the size rules of the five split
// views, and the sizes the panes start with.
//
// The split views have no callbacks that constrain a divider as it moves, so the rules are minimum
// and maximum sizes of the subviews, applied again after every divider move and window resize:
//   - the inspector is 340 to 460 wide;
//   - the canvas is at least 400 high, the sequence editor at least 80;
//   - in "canvasV" the canvas-and-sequence column is at least 300 wide and the palette-and-preview
//     column at least 120 (and no narrower than the palette and the previews side by side);
//   - the palette is at least 100 wide and the device previews at least 150.
// Where a rule says the minimum is the full width, the subview beside it is hidden instead: the canvas
// area while canvas and timeline are collapsed (the project map alone), and the palette-and-preview
// column while an element is in focus.
class QBTDocumentPaneLayout : public QObject {
public:
    static constexpr int kInspectorMinWidth = 340;
    static constexpr int kInspectorMaxWidth = 460;
    static constexpr int kCanvasMinHeight = 400;
    static constexpr int kSequenceMinHeight = 80;
    static constexpr int kCanvasColumnMinWidth = 300;
    static constexpr int kPaletteColumnMinWidth = 120;
    static constexpr int kElementBoxMinWidth = 100;
    static constexpr int kDevicePreviewMinWidth = 150;
    // The palette-and-preview column at creation, without a saved width; the smallest saved width
    // taken; and the width of the device previews within it.
    static constexpr double kDefaultPaletteColumnWidth = 320;
    static constexpr double kMinimumSavedPaletteColumnWidth = 260;
    static constexpr double kDevicePreviewShare = 0.63;

    // `elementInFocus` answers whether the document has an element in focus.
    QBTDocumentPaneLayout(QBTDocumentWindow& window, std::function<bool()> elementInFocus);
    ~QBTDocumentPaneLayout() override;

    // Puts the view in its slot, in place of what was there (a placeholder is deleted; a view taken
    // out is left to its pane).
    void placeView(QBTDocumentPaneSlot slot, QWidget* view);
    // The split view that holds the slot, and the slot's index in it.
    QSplitter* splitterOfSlot(QBTDocumentPaneSlot slot) const;
    static int indexOfSlot(QBTDocumentPaneSlot slot);

    // Moves the inspector's divider to nearest(fraction × the split view's width): at once when the
    // window is on screen, else when it first shows (the split view has its width only then).
    void moveInspectorDividerToFraction(double fraction);

    // The palette-and-preview column at creation: the column width W (320, or the saved width raised to
    // 260) and the preview ratio (0.5, or 1 − 150 / W for a saved W above 360); the device previews get
    // the width nearest(0.63 × W) and the palette the rest.
    void takeSavedPaletteAndPreviewColumnWidth();
    double elementBoxAndDevicePreviewW() const { return m_elementBoxAndDevicePreviewW; }
    double devicePreviewRatio() const { return m_devicePreviewRatio; }

    // True while only the project map shows (the canvas area hidden).
    bool canvasAndTimelineCollapsed() const { return m_canvasAndTimelineCollapsed; }
    void setCanvasAndTimelineCollapsed(bool collapsed);

    // Applies the rules above to the views in the slots.
    void applySizeRules();

private:
    void applyPendingInspectorDivider();

    QBTDocumentWindow& m_window;
    std::function<bool()> m_elementInFocus;
    double m_elementBoxAndDevicePreviewW = kDefaultPaletteColumnWidth;
    double m_devicePreviewRatio = 0.5;
    bool m_canvasAndTimelineCollapsed = false;
    double m_pendingInspectorFraction = -1;
};
