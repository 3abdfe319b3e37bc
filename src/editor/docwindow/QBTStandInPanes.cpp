#include "QBTStandInPanes.h"

#include "QBTCanvasStandIn.h"
#include "QBTProjectMapStandIn.h"

#include <QLabel>

namespace {

QWidget* nameView(QBTDocumentPaneSlot slot)
{
    auto* label = new QLabel(QBTDocumentPaneSlotName(slot));
    label->setObjectName(QStringLiteral("standInName"));
    label->setAlignment(Qt::AlignCenter);
    // Disabled, the label draws with the palette's disabled colours.
    label->setEnabled(false);
    return label;
}

} // namespace

std::unique_ptr<QBTDocumentPane> QBTMakeStandInPane(QBTDocumentPaneSlot slot)
{
    switch (slot) {
    case QBTDocumentPaneSlot::ProjectMap:
        return std::make_unique<QBTProjectMapStandIn>();
    case QBTDocumentPaneSlot::Canvas:
        return std::make_unique<QBTCanvasStandIn>();
    case QBTDocumentPaneSlot::Sequence:
        return std::make_unique<QBTEmptySequencePane>();
    case QBTDocumentPaneSlot::ElementBox:
        return std::make_unique<QBTEmptyElementBoxPane>();
    case QBTDocumentPaneSlot::DevicePreview:
        return std::make_unique<QBTEmptyDevicePreviewPane>();
    case QBTDocumentPaneSlot::Inspector:
        return std::make_unique<QBTEmptyInspectorPane>();
    }
    // Reached only for a slot value outside the listed cases; the caller then gets no pane.
    return nullptr;
}

QBTEmptySequencePane::QBTEmptySequencePane()
{
    setView(nameView(QBTDocumentPaneSlot::Sequence));
}

QBTEmptyElementBoxPane::QBTEmptyElementBoxPane()
{
    setView(nameView(QBTDocumentPaneSlot::ElementBox));
}

QBTEmptyDevicePreviewPane::QBTEmptyDevicePreviewPane()
{
    setView(nameView(QBTDocumentPaneSlot::DevicePreview));
}

QBTEmptyInspectorPane::QBTEmptyInspectorPane()
{
    setView(nameView(QBTDocumentPaneSlot::Inspector));
}
