#include "QBTDocumentPaneLayout.h"

#include "QBTDocumentWindow.h"
#include "ZWUserDefaults.h"

#include <QSplitter>
#include <algorithm>
#include <cmath>

const QString kQBTDocumentWindowElementBoxAndDevicePreviewTotalWidthKey =
    QStringLiteral("QBTDocumentWindow::elementBoxAndDevicePreviewTotalWidth");

namespace {

const char* const kPlaceholderProperty = "plinthPlaceholder";

void setHiddenIfChanged(QWidget* widget, bool hidden)
{
    if (widget && widget->isHidden() != hidden)
        widget->setHidden(hidden);
}

// Half-way values go away from zero.
int nearest(double value)
{
    return int(std::lround(value));
}

} // namespace

QBTDocumentPaneLayout::QBTDocumentPaneLayout(QBTDocumentWindow& window, std::function<bool()> elementInFocus)
    : m_window(window), m_elementInFocus(std::move(elementInFocus))
{
    for (QSplitter* splitter :
         {window.projectAndInspectorTopSplitter(), window.projectAndCanvasTopSplitter(), window.canvasVSplitter(),
          window.canvasAndSeqSplitter(), window.elementBoxAndDevPreviewSplitter()}) {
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
    QWidget* replaced = splitter->replaceWidget(index, view);
    if (replaced && replaced->property(kPlaceholderProperty).toBool())
        delete replaced;
    // The inspector keeps its width and the canvas its share when the window grows.
    splitter->setStretchFactor(index, slot == QBTDocumentPaneSlot::Inspector || slot == QBTDocumentPaneSlot::Sequence ? 0 : 1);
    applySizeRules();
}

void QBTDocumentPaneLayout::moveInspectorDividerToFraction(double fraction)
{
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
    const int position = nearest(m_pendingInspectorFraction * width);
    m_pendingInspectorFraction = -1;
    splitter->setSizes({position, std::max(0, width - position - splitter->handleWidth())});
    applySizeRules();
}

void QBTDocumentPaneLayout::takeSavedPaletteAndPreviewColumnWidth()
{
    m_devicePreviewRatio = 0.5;
    m_elementBoxAndDevicePreviewW = kDefaultPaletteColumnWidth;
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    if (defaults && defaults->objectForKey(kQBTDocumentWindowElementBoxAndDevicePreviewTotalWidthKey).isValid()) {
        double saved = defaults->doubleForKey(kQBTDocumentWindowElementBoxAndDevicePreviewTotalWidthKey);
        // A value that is no width at all counts as the smallest; none exceeds what a widget can be.
        if (!std::isfinite(saved))
            saved = 0;
        m_elementBoxAndDevicePreviewW = std::clamp(saved, kMinimumSavedPaletteColumnWidth, double(QWIDGETSIZE_MAX));
        if (m_elementBoxAndDevicePreviewW > 360)
            m_devicePreviewRatio = 1 - 150 / m_elementBoxAndDevicePreviewW;
    }
    QSplitter* column = m_window.elementBoxAndDevPreviewSplitter();
    QWidget* palette = column->widget(indexOfSlot(QBTDocumentPaneSlot::ElementBox));
    QWidget* previews = column->widget(indexOfSlot(QBTDocumentPaneSlot::DevicePreview));
    previews->resize(nearest(kDevicePreviewShare * m_elementBoxAndDevicePreviewW), previews->height());
    palette->resize(nearest(m_elementBoxAndDevicePreviewW - previews->width()), palette->height());
}

void QBTDocumentPaneLayout::setCanvasAndTimelineCollapsed(bool collapsed)
{
    m_canvasAndTimelineCollapsed = collapsed;
    applySizeRules();
}

void QBTDocumentPaneLayout::applySizeRules()
{
    auto slotView = [this](QBTDocumentPaneSlot slot) { return splitterOfSlot(slot)->widget(indexOfSlot(slot)); };
    if (QWidget* inspector = slotView(QBTDocumentPaneSlot::Inspector)) {
        inspector->setMinimumWidth(kInspectorMinWidth);
        inspector->setMaximumWidth(kInspectorMaxWidth);
    }
    slotView(QBTDocumentPaneSlot::Canvas)->setMinimumHeight(kCanvasMinHeight);
    slotView(QBTDocumentPaneSlot::Sequence)->setMinimumHeight(kSequenceMinHeight);
    slotView(QBTDocumentPaneSlot::ElementBox)->setMinimumWidth(kElementBoxMinWidth);
    slotView(QBTDocumentPaneSlot::DevicePreview)->setMinimumWidth(kDevicePreviewMinWidth);
    QSplitter* canvasV = m_window.canvasVSplitter();
    canvasV->widget(0)->setMinimumWidth(kCanvasColumnMinWidth);
    // An explicit minimum outranks what the subviews need: the column keeps room for both.
    QWidget* column = canvasV->widget(1);
    column->setMinimumWidth(std::max(kPaletteColumnMinWidth, column->minimumSizeHint().width()));

    setHiddenIfChanged(m_window.canvasArea(), m_canvasAndTimelineCollapsed);
    setHiddenIfChanged(canvasV->widget(1), m_elementInFocus && m_elementInFocus());
}
