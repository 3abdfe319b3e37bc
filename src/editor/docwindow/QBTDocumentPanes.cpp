#include "QBTDocumentPanes.h"

#include "QBTDocument.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTStandInPanes.h"
#include "ZWError.h"
#include "ZWErrorText.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

namespace {

// The pane of the slot as its interface `Pane`: from the registered factory, else the stand-in. Null,
// with the error filled, when the factory fails or makes something else than a `Pane` with a view.
template <class Pane> std::unique_ptr<Pane> makePane(QBTDocumentPaneSlot slot, ZWError* error)
{
    const QBTDocumentPaneRegistry::Factory factory = QBTDocumentPaneRegistry::factoryForSlot(slot);
    std::unique_ptr<QBTDocumentPane> pane = factory ? factory(error) : QBTMakeStandInPane(slot);
    if (!pane) {
        // A factory that failed but left the error empty still yields a NotMade error naming the
        // slot; an error the factory did fill is kept as it is.
        if (error && error->isNull())
            *error = ZWError(kQBTErrorDomain, kQBTDocumentPaneNotMadeError,
                             ZWFormat(QStringLiteral("The %@ pane could not be made."), QBTDocumentPaneSlotName(slot)));
        return nullptr;
    }
    // The dynamic_cast checks the concrete type before the unchecked static_cast below. A pane
    // that passes but has no view is refused too, so a caller can place pane->view() on every pane
    // this answers.
    if (!dynamic_cast<Pane*>(pane.get()) || !pane->view()) {
        ZWError::set(error, kQBTErrorDomain, kQBTDocumentPaneWrongKindError,
                     ZWFormat(QStringLiteral("The pane registered for the %@ is not a pane of that place, or has no view."),
                              QBTDocumentPaneSlotName(slot)));
        return nullptr;
    }
    // Ownership moves from the base pointer to a Pane pointer; release() leaves `pane` empty so
    // the object is not destroyed twice.
    return std::unique_ptr<Pane>(static_cast<Pane*>(pane.release()));
}

// As makePane, but a pane that cannot be made gives way to the stand-in.
template <class Pane> std::unique_ptr<Pane> makePaneOrStandIn(QBTDocumentPaneSlot slot)
{
    ZWError error;
    if (std::unique_ptr<Pane> pane = makePane<Pane>(slot, &error))
        return pane;
    ZWLog(QStringLiteral("** -[QBTDocumentPanes make]: the %@ pane could not be made, it shows as a stand-in: %@"),
          QBTDocumentPaneSlotName(slot), ZWErrorLogText(error));
    std::unique_ptr<QBTDocumentPane> standIn = QBTMakeStandInPane(slot);
    return std::unique_ptr<Pane>(static_cast<Pane*>(standIn.release()));
}

} // namespace

QBTDocumentPanes::QBTDocumentPanes() = default;

QBTDocumentPanes::~QBTDocumentPanes()
{
    release();
}

void QBTDocumentPanes::release()
{
    m_sequence.reset();
    m_projectMap.reset();
    m_canvas.reset();
    m_devicePreview.reset();
    m_inspector.reset();
    m_elementBox.reset();
}

bool QBTDocumentPanes::make(ZWError* canvasError)
{
    // Clearing first means a second make() never keeps panes from an earlier call, and a failed
    // canvas leaves every slot empty.
    release();
    m_canvas = makePane<QBTCanvasPane>(QBTDocumentPaneSlot::Canvas, canvasError);
    // Answering here leaves isMade() false, so handOver and takeBack stay no-ops.
    if (!m_canvas)
        return false;
    m_sequence = makePaneOrStandIn<QBTSequencePane>(QBTDocumentPaneSlot::Sequence);
    m_devicePreview = makePaneOrStandIn<QBTDevicePreviewPane>(QBTDocumentPaneSlot::DevicePreview);
    m_elementBox = makePaneOrStandIn<QBTElementBoxPane>(QBTDocumentPaneSlot::ElementBox);
    m_inspector = makePaneOrStandIn<QBTInspectorPane>(QBTDocumentPaneSlot::Inspector);
    m_projectMap = makePaneOrStandIn<QBTProjectMapPane>(QBTDocumentPaneSlot::ProjectMap);
    return true;
}

QBTDocumentPane* QBTDocumentPanes::pane(QBTDocumentPaneSlot slot) const
{
    // The switch covers every slot; the final null is reached only for a value outside the enum.
    switch (slot) {
    case QBTDocumentPaneSlot::ProjectMap:
        return m_projectMap.get();
    case QBTDocumentPaneSlot::Canvas:
        return m_canvas.get();
    case QBTDocumentPaneSlot::Sequence:
        return m_sequence.get();
    case QBTDocumentPaneSlot::ElementBox:
        return m_elementBox.get();
    case QBTDocumentPaneSlot::DevicePreview:
        return m_devicePreview.get();
    case QBTDocumentPaneSlot::Inspector:
        return m_inspector.get();
    }
    return nullptr;
}

void QBTDocumentPanes::handOver(QBTDocument& document, QBTDocumentWindowController& delegate)
{
    // Only the canvas is checked, because a successful make() always sets the other five as well;
    // the dereferences below rely on that.
    if (!isMade())
        return;
    m_canvas->setDocument(&document);
    m_canvas->setDelegate(&delegate);
    m_devicePreview->setDocument(&document);
    m_devicePreview->setDelegate(&delegate);
    m_projectMap->setDocument(&document);
    m_projectMap->setDelegate(&delegate);
    m_inspector->setDocument(&document);
    m_inspector->setDelegate(&delegate);
    m_elementBox->setDocument(&document);
    m_sequence->setDocument(&document);
    m_sequence->setDelegate(&delegate);
    // The sequence editor gets the screen in editing at the moment of hand-over, which may be
    // null.
    m_sequence->setFragment(document.fragmentInEditing());
}

void QBTDocumentPanes::takeBack()
{
    if (!isMade())
        return;
    m_sequence->setFragment(nullptr);
    m_projectMap->setDocument(nullptr);
    m_projectMap->setDelegate(nullptr);
    m_canvas->setDocument(nullptr);
    m_canvas->setDelegate(nullptr);
    m_devicePreview->setDocument(nullptr);
    m_devicePreview->setDelegate(nullptr);
    m_inspector->setDocument(nullptr);
    m_inspector->setDelegate(nullptr);
    m_elementBox->setDocument(nullptr);
    m_sequence->setFragment(nullptr);
    m_sequence->setDocument(nullptr);
    m_sequence->setDelegate(nullptr);
}
