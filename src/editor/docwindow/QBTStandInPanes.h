#pragma once

#include "QBTDevicePreviewPane.h"
#include "QBTDocumentPane.h"
#include "QBTElementBoxPane.h"
#include "QBTInspectorPane.h"
#include "QBTSequencePane.h"

#include <memory>

// The panes a project window shows in the slots that have no registered pane, so that an opened project
// is visible before its editors exist. A stand-in implements its slot's interface and takes no command.
//
// The project map's stand-in (QBTProjectMapStandIn) shows the project's screens as pictures and its
// other blocks by name; the canvas's (QBTCanvasStandIn) the picture of the screen in editing. The
// other four are an empty pane with the slot's name.

// The stand-in of the slot.
std::unique_ptr<QBTDocumentPane> QBTMakeStandInPane(QBTDocumentPaneSlot slot);

// An empty pane that shows the slot's name.
class QBTEmptySequencePane : public QBTSequencePane {
public:
    QBTEmptySequencePane();
    void setDocument(QBTDocument*) override {}
    void setDelegate(QBTDocumentWindowController*) override {}
    QBTFragment* fragment() const override { return nullptr; }
    void setFragment(QBTFragment*) override {}
    void setCurrentStorypoint(qint64) override {}
    QSplitter* trackSplit() const override { return nullptr; }
    void splitViewDidResizeSubviews() override {}
};

class QBTEmptyElementBoxPane : public QBTElementBoxPane {
public:
    QBTEmptyElementBoxPane();
    void setDocument(QBTDocument*) override {}
    void setDelegate(QBTDocumentWindowController*) override {}
    void setElementAvailability(qint64) override {}
    void setElementsUnavailablePlaceholderString(const QString&) override {}
    void setSupportedElementClasses(const QVariantList&) override {}
};

class QBTEmptyDevicePreviewPane : public QBTDevicePreviewPane {
public:
    QBTEmptyDevicePreviewPane();
    void setDocument(QBTDocument*) override {}
    void setDelegate(QBTDocumentWindowController*) override {}
    void enqueueRender() override {}
    void dequeueRender() override {}
    bool isSingleImageWidgetPreview() const override { return false; }
    void setWidgetPreviewImage(const QImage&) override {}
    QBTMobileScreenFormat lastRenderedScreenFormat() const override { return 0; }
    void setCustomBackgroundTexture(KMTextureRef) override {}
    void setCustomBackgroundTextureOffset(const QPointF&) override {}
    void updateViewForDefaultFormat() override {}
    void updateViewForScreenFormatInEditing() override {}
};

class QBTEmptyInspectorPane : public QBTInspectorPane {
public:
    QBTEmptyInspectorPane();
    void setDocument(QBTDocument*) override {}
    void setDelegate(QBTDocumentWindowController*) override {}
};
