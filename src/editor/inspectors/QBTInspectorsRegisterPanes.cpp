/*
 * Registers the inspector host as the factory for the project window's inspector slot, then gives
 * fourteen sections of the host an inspector factory, each making that section's own inspector
 * class. The host reads these factories when it is built and makes each inspector once, so this
 * function has to run before any document window builds its inspector pane. A host built earlier
 * keeps the placeholders it made for sections that had no factory yet. Any section not named here
 * is always filled with a placeholder.
 */
#include "QBTInspectorsRegisterPanes.h"

#include "QBTBoxInspector.h"
#include "QBTClipEffectInspector.h"
#include "QBTClipInspector.h"
#include "QBTClipInteractionListInspector.h"
#include "QBTClipLayoutFlowInspector.h"
#include "QBTClipLayoutInspector.h"
#include "QBTClipSizeInspector.h"
#include "QBTDataLinkageInspector.h"
#include "QBTDataSourceInspector.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTImageEffectInspector.h"
#include "QBTInspectorViewController.h"
#include "QBTPickerInspector.h"
#include "QBTScreenGuideInspector.h"
#include "QBTShapePainterInspector.h"
#include "QBTTrackInspector.h"

void QBTInspectorsRegisterPanes()
{
    // The pane factory ignores its error argument and never fails. It runs only when a window
    // fills its inspector slot, not at registration.
    QBTDocumentPaneRegistry::registerPane(QBTDocumentPaneSlot::Inspector, [](ZWError*) {
        return std::make_unique<QBTInspectorViewController>();
    });
    // Each lambda returns a fresh inspector, so every host owns its own set and two windows never
    // share an inspector's view or state. The order of these calls does not matter.
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Clip,
                                                     [] { return std::make_unique<QBTClipInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::ClipInteract, [] {
        return std::make_unique<QBTClipInteractionListInspector>();
    });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::ClipEffect,
                                                     [] { return std::make_unique<QBTClipEffectInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::ImageEffect,
                                                     [] { return std::make_unique<QBTImageEffectInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::ShapePainter,
                                                     [] { return std::make_unique<QBTShapePainterInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::ClipSize,
                                                     [] { return std::make_unique<QBTClipSizeInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::ClipFlow,
                                                     [] { return std::make_unique<QBTClipLayoutFlowInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::ClipLayout,
                                                     [] { return std::make_unique<QBTClipLayoutInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::ScreenGuide,
                                                     [] { return std::make_unique<QBTScreenGuideInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Track,
                                                     [] { return std::make_unique<QBTTrackInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::DataSource,
                                                     [] { return std::make_unique<QBTDataSourceInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::DataLinkage,
                                                     [] { return std::make_unique<QBTDataLinkageInspector>(); });
    // The picker inspector is made here like the others, whatever part it plays in the host's
    // picking sessions.
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Picker,
                                                     [] { return std::make_unique<QBTPickerInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Box,
                                                     [] { return std::make_unique<QBTBoxInspector>(); });
}
