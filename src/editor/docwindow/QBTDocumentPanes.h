#pragma once

#include "QBTCanvasPane.h"
#include "QBTDevicePreviewPane.h"
#include "QBTElementBoxPane.h"
#include "QBTInspectorPane.h"
#include "QBTProjectMapPane.h"
#include "QBTSequencePane.h"

#include <memory>

struct ZWError;

// Errors of kQBTErrorDomain when a pane cannot be made: its factory failed without saying why, or made
// no pane of its slot's interface with a view.
enum : int { kQBTDocumentPaneNotMadeError = 470, kQBTDocumentPaneWrongKindError = 471 };

// The six panes of one project window, owned: made once from the registered factories (or as
// stand-ins), handed the document, and released in a fixed order (sequence editor, project map, canvas,
// device previews, inspector, palette).
class QBTDocumentPanes {
public:
    QBTDocumentPanes();
    ~QBTDocumentPanes();
    QBTDocumentPanes(const QBTDocumentPanes&) = delete;
    QBTDocumentPanes& operator=(const QBTDocumentPanes&) = delete;

    // Makes the panes in the order canvas, sequence editor, device previews, palette, inspector,
    // project map: each from its slot's factory, or the slot's stand-in when none is registered. When
    // the canvas cannot be made, nothing is made and false is answered with the canvas's error. Another
    // pane that cannot be made is logged and replaced by its stand-in.
    bool make(ZWError* canvasError);
    bool isMade() const { return m_canvas != nullptr; }

    QBTCanvasPane* canvas() const { return m_canvas.get(); }
    QBTSequencePane* sequence() const { return m_sequence.get(); }
    QBTDevicePreviewPane* devicePreview() const { return m_devicePreview.get(); }
    QBTElementBoxPane* elementBox() const { return m_elementBox.get(); }
    QBTInspectorPane* inspector() const { return m_inspector.get(); }
    QBTProjectMapPane* projectMap() const { return m_projectMap.get(); }
    QBTDocumentPane* pane(QBTDocumentPaneSlot slot) const;

    // Hands the document to the panes, in this order: canvas (document, delegate), device previews
    // (document, delegate), project map (document, delegate), inspector (document, delegate), palette
    // (document), sequence editor (document, delegate, the document's screen in editing).
    void handOver(QBTDocument& document, QBTDocumentWindowController& delegate);
    // Takes it back: the sequence editor's screen is cleared; the project map, canvas, device previews
    // and inspector get no document and no delegate, the palette no document, the sequence editor no
    // screen, no document and no delegate.
    void takeBack();

private:
    void release();

    std::unique_ptr<QBTCanvasPane> m_canvas;
    std::unique_ptr<QBTSequencePane> m_sequence;
    std::unique_ptr<QBTDevicePreviewPane> m_devicePreview;
    std::unique_ptr<QBTElementBoxPane> m_elementBox;
    std::unique_ptr<QBTInspectorPane> m_inspector;
    std::unique_ptr<QBTProjectMapPane> m_projectMap;
};
