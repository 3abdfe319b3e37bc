/*
 * Maps each pane slot to a subview of the window's five split views and keeps their size rules by
 * setting subview minimum and maximum sizes again after every divider move, window resize and
 * placement. The arrangements share the column width W, the preview ratio R, three visibility
 * flags and a pending inspector fraction, and several of them end by calling applySizeRules
 * directly or through moveCanvasVDividerToColumnWidth. Subviews found unnamed at construction, and
 * the empty view left by separating the canvas, are marked as placeholders, and only marked
 * widgets are deleted when replaced. The separated canvas window is owned here and exists only
 * between separateCanvasIntoOwnWindow and rejoinSeparatedWindow.
 */
#include "QBTDocumentPaneLayout.h"

#include "QBTDocumentWindow.h"
#include "QBTSeparatedCanvasWindow.h"
#include "ZWUserDefaults.h"

#include <QSplitter>
#include <algorithm>
#include <cmath>

const QString kQBTDocumentWindowElementBoxAndDevicePreviewTotalWidthKey =
    QStringLiteral("QBTDocumentWindow::elementBoxAndDevicePreviewTotalWidth");

namespace {

// Dynamic property on filler subviews; placeView and rejoinSeparatedWindow delete a replaced
// widget only when it carries it.
const char* const kPlaceholderProperty = "plinthPlaceholder";

void setHiddenIfChanged(QWidget* widget, bool hidden)
{
    if (widget && widget->isHidden() != hidden)
        widget->setHidden(hidden);
}

// Half-way values go away from zero; no value leaves what a widget's size can be.
int nearest(double value)
{
    // NaN and infinities map to 0; clamping before rounding keeps the cast to int in range.
    if (!std::isfinite(value))
        return 0;
    return int(std::lround(std::clamp(value, double(-QWIDGETSIZE_MAX), double(QWIDGETSIZE_MAX))));
}

// Gives the two subviews of a split view `first` and the rest.
void setFirstSize(QSplitter* splitter, int first)
{
    // room is the splitter's length along its orientation less one handle, so both sizes fill it;
    // e.g. width 500, handle 5 and first 600 give sizes {495, 0}.
    const int room = (splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height()) -
                     splitter->handleWidth();
    first = std::clamp(first, 0, std::max(0, room));
    splitter->setSizes({first, room - first});
}

} // namespace

QBTDocumentPaneLayout::QBTDocumentPaneLayout(QBTDocumentWindow& window, std::function<bool()> elementInFocus)
    : m_window(window), m_elementInFocus(std::move(elementInFocus))
{
    for (QSplitter* splitter :
         {window.projectAndInspectorTopSplitter(), window.projectAndCanvasTopSplitter(), window.canvasVSplitter(),
          window.canvasAndSeqSplitter(), window.elementBoxAndDevPreviewSplitter()}) {
        // Any subview still unnamed when the layout is built is taken as a filler rather than a
        // pane's view.
        for (int i = 0; i < splitter->count(); ++i) {
            QWidget* subview = splitter->widget(i);
            if (subview->objectName().isEmpty())
                subview->setProperty(kPlaceholderProperty, true);
        }
        connect(splitter, &QSplitter::splitterMoved, this, &QBTDocumentPaneLayout::applySizeRules);
    }
    connect(&window, &QBTDocumentWindow::resized, this, &QBTDocumentPaneLayout::applySizeRules);
    connect(&window, &QBTDocumentWindow::shown, this, &QBTDocumentPaneLayout::applyPendingInspectorDivider);
}

QBTDocumentPaneLayout::~QBTDocumentPaneLayout() = default;

QWidget* QBTDocumentPaneLayout::slotView(QBTDocumentPaneSlot slot) const
{
    // QSplitter::widget gives null when the splitter has no subview at the slot's index.
    return splitterOfSlot(slot)->widget(indexOfSlot(slot));
}

QSplitter* QBTDocumentPaneLayout::splitterOfSlot(QBTDocumentPaneSlot slot) const
{
    switch (slot) {
    case QBTDocumentPaneSlot::ProjectMap:
        return m_window.projectAndCanvasTopSplitter();
    case QBTDocumentPaneSlot::Canvas:
    case QBTDocumentPaneSlot::Sequence:
        return m_window.canvasAndSeqSplitter();
    case QBTDocumentPaneSlot::ElementBox:
    case QBTDocumentPaneSlot::DevicePreview:
        return m_window.elementBoxAndDevPreviewSplitter();
    case QBTDocumentPaneSlot::Inspector:
        return m_window.projectAndInspectorTopSplitter();
    }
    return nullptr;
}

// Slots that share a splitter differ by index: Canvas 0 and Sequence 1 in canvasAndSeq, ElementBox
// 0 and DevicePreview 1 in the palette column.
int QBTDocumentPaneLayout::indexOfSlot(QBTDocumentPaneSlot slot)
{
    switch (slot) {
    case QBTDocumentPaneSlot::ProjectMap:
    case QBTDocumentPaneSlot::Canvas:
    case QBTDocumentPaneSlot::ElementBox:
        return 0;
    case QBTDocumentPaneSlot::Sequence:
    case QBTDocumentPaneSlot::DevicePreview:
    case QBTDocumentPaneSlot::Inspector:
        return 1;
    }
    return 0;
}

void QBTDocumentPaneLayout::placeView(QBTDocumentPaneSlot slot, QWidget* view)
{
    QSplitter* splitter = splitterOfSlot(slot);
    const int index = indexOfSlot(slot);
    // replaceWidget returns null and changes nothing when the view is already in this splitter;
    // the replaced widget loses its parent, so a pane's view taken out here stays alive with its
    // pane.
    QWidget* replaced = splitter->replaceWidget(index, view);
    if (replaced && replaced->property(kPlaceholderProperty).toBool())
        delete replaced;
    // The inspector keeps its width and the canvas its share when the window grows.
    splitter->setStretchFactor(index, slot == QBTDocumentPaneSlot::Inspector || slot == QBTDocumentPaneSlot::Sequence ? 0 : 1);
    applySizeRules();
}

void QBTDocumentPaneLayout::moveInspectorDividerToFraction(double fraction)
{
    // Stored first so that a call made while hidden is applied by the shown signal; a negative
    // value means nothing is pending.
    m_pendingInspectorFraction = fraction;
    if (m_window.isVisible())
        applyPendingInspectorDivider();
}

void QBTDocumentPaneLayout::applyPendingInspectorDivider()
{
    if (m_pendingInspectorFraction < 0)
        return;
    QSplitter* splitter = m_window.projectAndInspectorTopSplitter();
    const int width = splitter->width();
    // e.g. fraction 0.7 of width 1000 puts the divider at 700 and gives the inspector 1000 − 700 −
    // handle; the fraction is cleared first so it applies once.
    const int position = nearest(m_pendingInspectorFraction * width);
    m_pendingInspectorFraction = -1;
    splitter->setSizes({position, std::max(0, width - position - splitter->handleWidth())});
    applySizeRules();
}

void QBTDocumentPaneLayout::takeSavedPaletteAndPreviewColumnWidth()
{
    // Reset first, so without user defaults or a saved value the column is 320 wide at ratio 0.5.
    m_devicePreviewRatio = 0.5;
    m_elementBoxAndDevicePreviewW = kDefaultPaletteColumnWidth;
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    if (defaults && defaults->objectForKey(kQBTDocumentWindowElementBoxAndDevicePreviewTotalWidthKey).isValid()) {
        double saved = defaults->doubleForKey(kQBTDocumentWindowElementBoxAndDevicePreviewTotalWidthKey);
        // A value that is no width at all counts as the smallest; none exceeds what a widget can be.
        if (!std::isfinite(saved))
            saved = 0;
        m_elementBoxAndDevicePreviewW = std::clamp(saved, kMinimumSavedPaletteColumnWidth, double(QWIDGETSIZE_MAX));
        // e.g. a saved 400 gives R = 1 − 150 / 400 = 0.625; a saved 300 keeps 0.5.
        if (m_elementBoxAndDevicePreviewW > 360)
            m_devicePreviewRatio = 1 - 150 / m_elementBoxAndDevicePreviewW;
    }
    QSplitter* column = m_window.elementBoxAndDevPreviewSplitter();
    QWidget* palette = column->widget(indexOfSlot(QBTDocumentPaneSlot::ElementBox));
    QWidget* previews = column->widget(indexOfSlot(QBTDocumentPaneSlot::DevicePreview));
    // The first split uses the fixed 0.63 share, not R: with W 320 the previews get nearest(201.6)
    // = 202 and the palette 118.
    previews->resize(nearest(kDevicePreviewShare * m_elementBoxAndDevicePreviewW), previews->height());
    palette->resize(nearest(m_elementBoxAndDevicePreviewW - previews->width()), palette->height());
}

void QBTDocumentPaneLayout::setCanvasAndTimelineCollapsed(bool collapsed)
{
    m_canvasAndTimelineCollapsed = collapsed;
    applySizeRules();
}

int QBTDocumentPaneLayout::paletteColumnWidth() const
{
    return m_window.elementBoxAndDevPreviewSplitter()->width();
}

int QBTDocumentPaneLayout::devicePreviewWidth() const
{
    return slotView(QBTDocumentPaneSlot::DevicePreview)->width();
}

void QBTDocumentPaneLayout::takeDevicePreviewRatioFromWidths()
{
    // e.g. previews 180 wide in a 300 column give R 0.6.
    if (const int column = paletteColumnWidth(); column > 0)
        m_devicePreviewRatio = double(devicePreviewWidth()) / column;
}

void QBTDocumentPaneLayout::moveCanvasVDividerToColumnWidth()
{
    // The column's minimum follows what it shows: the rules first.
    applySizeRules();
    QSplitter* canvasV = m_window.canvasVSplitter();
    // The canvas column gets canvasV's width less a handle less W, so the second subview gets W;
    // e.g. width 1000, handle 5 and W 320 put the divider at 675.
    setFirstSize(canvasV, nearest(canvasV->width() - canvasV->handleWidth() - m_elementBoxAndDevicePreviewW));
}

void QBTDocumentPaneLayout::showElementBoxAndDevicePreview(bool show)
{
    QSplitter* column = m_window.elementBoxAndDevPreviewSplitter();
    QWidget* palette = slotView(QBTDocumentPaneSlot::ElementBox);
    QWidget* previews = slotView(QBTDocumentPaneSlot::DevicePreview);
    if (show) {
        m_elementBoxAndDevicePreviewShown = true;
        column->show();
        palette->show();
        // The previews follow their own switch, so showing the column does not undo
        // hideDevicePreview.
        previews->setHidden(m_devicePreviewHidden);
        moveCanvasVDividerToColumnWidth();
        return;
    }
    if (!column->isHidden())
        m_elementBoxAndDevicePreviewW = column->width();
    previews->hide();
    palette->hide();
    m_elementBoxAndDevicePreviewShown = false;
    // With the shown flag now false, applySizeRules hides canvasV's second subview.
    applySizeRules();
}

bool QBTDocumentPaneLayout::hideDevicePreview(bool hide)
{
    if (hide == m_devicePreviewHidden)
        return false;
    m_devicePreviewHidden = hide;
    QWidget* palette = slotView(QBTDocumentPaneSlot::ElementBox);
    // While the palette is hidden only the flag changes; showing the column later applies it.
    if (palette->isHidden())
        return false;
    QSplitter* column = m_window.elementBoxAndDevPreviewSplitter();
    QWidget* previews = slotView(QBTDocumentPaneSlot::DevicePreview);
    const int columnWidth = paletteColumnWidth();
    if (hide) {
        const int previewWidth = previews->width();
        // R is taken before hiding, while the previews still have their width; W becomes the
        // palette's part, at least 120. For example, a 320 column with 200 of previews gives R
        // 0.625 and W 120.
        takeDevicePreviewRatioFromWidths();
        previews->hide();
        m_elementBoxAndDevicePreviewW = std::max(double(kPaletteColumnMinWidth), double(columnWidth - previewWidth));
        moveCanvasVDividerToColumnWidth();
        return true;
    }
    previews->show();
    // A share of 1 or more would leave the palette nothing: it counts as no share.
    const double ratio = m_devicePreviewRatio;
    if (ratio > 0.1 && ratio < 1) {
        // The column now holds only the palette, so the total that leaves it a 1 − R share is
        // columnWidth / (1 − R); e.g. 120 at R 0.625 gives total 320, previews 200 and the palette
        // divider at 320 − 200 − handle.
        const int total = nearest(columnWidth / (1 - ratio));
        const int preview = nearest(total * ratio);
        m_elementBoxAndDevicePreviewW = total;
        moveCanvasVDividerToColumnWidth();
        // Runs after the column has been widened to the new total, since setFirstSize splits the
        // column's current width.
        setFirstSize(column, total - preview - column->handleWidth());
    } else {
        // Without a usable R the column is doubled: 150 becomes 300.
        m_elementBoxAndDevicePreviewW *= 2;
        moveCanvasVDividerToColumnWidth();
    }
    return true;
}

void QBTDocumentPaneLayout::hideCanvasAreaViews()
{
    // The canvas area itself is left shown here; showCanvasAreaViews shows it as well.
    for (QWidget* view : {slotView(QBTDocumentPaneSlot::ElementBox),
                          static_cast<QWidget*>(m_window.elementBoxAndDevPreviewSplitter()),
                          slotView(QBTDocumentPaneSlot::DevicePreview), slotView(QBTDocumentPaneSlot::Canvas),
                          slotView(QBTDocumentPaneSlot::Sequence), static_cast<QWidget*>(m_window.canvasAndSeqSplitter())})
        view->hide();
}

void QBTDocumentPaneLayout::showCanvasAreaViews()
{
    for (QWidget* view : {slotView(QBTDocumentPaneSlot::ElementBox),
                          static_cast<QWidget*>(m_window.elementBoxAndDevPreviewSplitter()),
                          slotView(QBTDocumentPaneSlot::Canvas), slotView(QBTDocumentPaneSlot::Sequence),
                          static_cast<QWidget*>(m_window.canvasAndSeqSplitter()), m_window.canvasArea()})
        view->show();
    // The previews stay out of the loop so they show only when not switched off.
    slotView(QBTDocumentPaneSlot::DevicePreview)->setHidden(m_devicePreviewHidden);
}

void QBTDocumentPaneLayout::resizeForCanvasAndTimeline(int mapWidth)
{
    QSplitter* top = m_window.projectAndCanvasTopSplitter();
    setFirstSize(top, mapWidth);
    // value(1) gives 0 if there is no second size. For example, a top split 1400 wide with handle
    // 5 and map 300 gives the canvas area 1095.
    const int canvasArea = top->sizes().value(1);
    const int column = nearest(m_elementBoxAndDevicePreviewW);
    QSplitter* canvasV = m_window.canvasVSplitter();
    canvasV->resize(canvasArea, canvasV->height());
    setFirstSize(canvasV, canvasArea - column - canvasV->handleWidth());
    QSplitter* palette = m_window.elementBoxAndDevPreviewSplitter();
    palette->resize(column, palette->height());
    // The palette's share is the fixed 0.35 of W, not 1 − R: W 320 gives the palette 112.
    setFirstSize(palette, nearest(0.35 * m_elementBoxAndDevicePreviewW));
}

QWidget* QBTDocumentPaneLayout::separatedCanvasWindow() const
{
    return m_separatedCanvasWindow.get();
}

bool QBTDocumentPaneLayout::separateCanvasIntoOwnWindow()
{
    if (m_separatedCanvasWindow)
        return false;
    QSplitter* split = m_window.canvasAndSeqSplitter();
    // e.g. canvasAndSeq 1000 × 700 gives a 1000 × 500 window; 1000 × 250 would give 50 high, so
    // 900 × 500 is used.
    QSize size(split->width(), split->height() - 200);
    if (size.width() < 100 || size.height() < 100)
        size = QSize(900, 500);
    m_separatedCanvasWindow = std::make_unique<QBTSeparatedCanvasWindow>(QRect(QPoint(100, 100), size));
    auto* empty = new QWidget;
    empty->setProperty(kPlaceholderProperty, true);
    // replaceWidget clears the canvas's parent; it has none until the separated window takes it.
    QWidget* canvas = split->replaceWidget(indexOfSlot(QBTDocumentPaneSlot::Canvas), empty);
    // In its own window the canvas is as high as the window.
    canvas->setMinimumHeight(0);
    m_separatedCanvasWindow->setCanvasView(canvas);
    applySizeRules();
    m_separatedCanvasWindow->show();
    m_separatedCanvasWindow->raise();
    m_separatedCanvasWindow->activateWindow();
    return true;
}

bool QBTDocumentPaneLayout::rejoinSeparatedWindow()
{
    if (!m_separatedCanvasWindow)
        return false;
    m_separatedCanvasWindow->closeForRejoin();
    QWidget* canvas = m_separatedCanvasWindow->takeCanvasView();
    m_separatedCanvasWindow.reset();
    QSplitter* split = m_window.canvasAndSeqSplitter();
    const int index = indexOfSlot(QBTDocumentPaneSlot::Canvas);
    if (canvas) {
        QWidget* empty = split->replaceWidget(index, canvas);
        canvas->show();
        if (empty && empty->property(kPlaceholderProperty).toBool())
            delete empty;
    } else {
        // The canvas went with its pane: the empty view stays, with the rules of a canvas.
        split->widget(index)->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    applySizeRules();
    // The rules come first so the canvas's minimum of 400 bounds the split; e.g. a 1000 high split
    // gives the canvas 400.
    setFirstSize(split, nearest(0.4 * split->height()));
    return true;
}

void QBTDocumentPaneLayout::applySizeRules()
{
    // Only the inspector's view is checked for null.
    if (QWidget* inspector = slotView(QBTDocumentPaneSlot::Inspector)) {
        inspector->setMinimumWidth(kInspectorMinWidth);
        inspector->setMaximumWidth(kInspectorMaxWidth);
    }
    QWidget* canvas = slotView(QBTDocumentPaneSlot::Canvas);
    // While detached, the empty view in the canvas's slot gets a zero height range and its space
    // goes to the sequence editor.
    if (m_separatedCanvasWindow) {
        canvas->setMinimumHeight(0);
        canvas->setMaximumHeight(0);
    } else {
        // The maximum is left alone; only the empty view ever gets the zero maximum, and
        // rejoinSeparatedWindow resets that.
        canvas->setMinimumHeight(kCanvasMinHeight);
    }
    slotView(QBTDocumentPaneSlot::Sequence)->setMinimumHeight(kSequenceMinHeight);
    slotView(QBTDocumentPaneSlot::ElementBox)->setMinimumWidth(kElementBoxMinWidth);
    slotView(QBTDocumentPaneSlot::DevicePreview)->setMinimumWidth(kDevicePreviewMinWidth);
    QSplitter* canvasV = m_window.canvasVSplitter();
    canvasV->widget(0)->setMinimumWidth(kCanvasColumnMinWidth);
    // An explicit minimum outranks what the subviews need: the column keeps room for both.
    QWidget* column = canvasV->widget(1);
    // e.g. a palette of 100 and previews of 150 side by side push the minimum above 120.
    column->setMinimumWidth(std::max(kPaletteColumnMinWidth, column->minimumSizeHint().width()));

    setHiddenIfChanged(m_window.canvasArea(), m_canvasAndTimelineCollapsed);
    // The column is hidden while switched off or while an element is in focus; without a focus
    // callback no element counts as in focus.
    setHiddenIfChanged(canvasV->widget(1), !m_elementBoxAndDevicePreviewShown || (m_elementInFocus && m_elementInFocus()));
}
