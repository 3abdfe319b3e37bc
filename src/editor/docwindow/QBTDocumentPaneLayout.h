#pragma once

#include "QBTDocumentPane.h"

#include <QObject>
#include <functional>
#include <memory>

class QBTDocumentWindow;
class QBTSeparatedCanvasWindow;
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
//   - the canvas is at least 400 high, the sequence editor at least 80; while the canvas is in a window
//     of its own, the empty view in its place has no height;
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
    // W, the palette-and-preview column's width while it is hidden or being resized, and R, the share
    // of the device previews in it. The arrangements keep them; the window may set them.
    double elementBoxAndDevicePreviewW() const { return m_elementBoxAndDevicePreviewW; }
    void setElementBoxAndDevicePreviewW(double width) { m_elementBoxAndDevicePreviewW = width; }
    double devicePreviewRatio() const { return m_devicePreviewRatio; }
    void setDevicePreviewRatio(double ratio) { m_devicePreviewRatio = ratio; }
    // The current widths of the palette-and-preview column and of the device previews in it.
    int paletteColumnWidth() const;
    int devicePreviewWidth() const;
    // R from the current widths (kept when the column has no width).
    void takeDevicePreviewRatioFromWidths();

    // True while only the project map shows (the canvas area hidden).
    bool canvasAndTimelineCollapsed() const { return m_canvasAndTimelineCollapsed; }
    void setCanvasAndTimelineCollapsed(bool collapsed);

    // --- the arrangements; all immediate.
    // The palette-and-preview column shown (at width W, the previews as switched) or hidden (W keeps
    // its width).
    void showElementBoxAndDevicePreview(bool show);
    bool elementBoxAndDevicePreviewShown() const { return m_elementBoxAndDevicePreviewShown; }
    // Switches the device previews off (R and W keep the column's proportions) or on again (the column
    // grows back by the previews' share; a share of 0.1 or less doubles it). False when nothing changed
    // (already so, or only the flag changed while the palette is hidden).
    bool hideDevicePreview(bool hide);
    bool devicePreviewHidden() const { return m_devicePreviewHidden; }
    // Moves canvasV's divider so that the palette-and-preview column is W wide.
    void moveCanvasVDividerToColumnWidth();
    // Hides every view of the canvas area (the canvas, the sequence editor, the palette and previews).
    void hideCanvasAreaViews();
    // Shows them again (the previews as switched), and the canvas area.
    void showCanvasAreaViews();
    // With the project map `mapWidth` wide: the map takes that width, the canvas area the rest, and
    // the palette-and-preview column W, of which the palette gets nearest(0.35 × W).
    void resizeForCanvasAndTimeline(int mapWidth);

    // True while the panes are being rearranged.
    bool inCanvasAnim() const { return m_inCanvasAnim; }
    void setInCanvasAnim(bool value) { m_inCanvasAnim = value; }

    // The canvas in a window of its own ("Editing Canvas"), or none.
    QWidget* separatedCanvasWindow() const;
    // Moves the canvas view into its own window (none when it is there already): the window's content
    // is as large as "canvasAndSeq" less 200 points of height, or 900 × 500 when that is under 100 either
    // way, at (100, 100). An empty view keeps the canvas's place; the sequence editor takes it all.
    // False when it was detached already.
    bool separateCanvasIntoOwnWindow();
    // Puts the canvas view back into its place with 40 % of the height (no less than the canvas's
    // minimum) and closes its window. False when it was not detached.
    bool rejoinSeparatedWindow();

    // Applies the rules above to the views in the slots.
    void applySizeRules();

private:
    void applyPendingInspectorDivider();
    QWidget* slotView(QBTDocumentPaneSlot slot) const;

    QBTDocumentWindow& m_window;
    std::function<bool()> m_elementInFocus;
    double m_elementBoxAndDevicePreviewW = kDefaultPaletteColumnWidth;
    double m_devicePreviewRatio = 0.5;
    bool m_canvasAndTimelineCollapsed = false;
    bool m_elementBoxAndDevicePreviewShown = true;
    bool m_devicePreviewHidden = false;
    bool m_inCanvasAnim = false;
    double m_pendingInspectorFraction = -1;
    std::unique_ptr<QBTSeparatedCanvasWindow> m_separatedCanvasWindow;
};
