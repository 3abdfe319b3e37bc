#pragma once

// Doubles of the project window's tests: panes that record what the window asks of them, a preview
// renderer that counts its renders, a sheet editor that records what it is told, and the fixture
// that opens project windows.

#include "QBTCanvasStandIn.h"
#include "QBTDocument.h"
#include "QBTDocumentServices.h"
#include "QBTDocumentWindowController.h"
#include "QBTProjectMapStandIn.h"
#include "QBTSheetEditorAccess.h"
#include "QBTStandInPanes.h"

#include <QPushButton>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// What the recording panes were asked, in order: "make Canvas", "Canvas setDocument doc",
// "Canvas setDelegate window", "Sequence setFragment none", …
using PaneLog = QStringList;

// The commands a recording pane takes when they are offered to it (none unless a test says).
struct TakesCommands {
    virtual ~TakesCommands() = default;
    QStringList commandsTaken;
};

// A stand-in of the slot that logs its making, the document, delegate and screen it is given, and the
// commands offered to it ("Canvas handleAction delete:").
template <class Base> class Recording : public Base, public TakesCommands {
public:
    Recording(QBTDocumentPaneSlot slot, PaneLog& log) : m_name(QBTDocumentPaneSlotName(slot)), m_log(log)
    {
        m_log.append(QStringLiteral("make ") + m_name);
    }
    void setDocument(QBTDocument* document) override
    {
        m_log.append(m_name + QStringLiteral(" setDocument ") + (document ? QStringLiteral("doc") : QStringLiteral("none")));
        Base::setDocument(document);
    }
    void setDelegate(QBTDocumentWindowController* delegate) override
    {
        m_log.append(m_name + QStringLiteral(" setDelegate ") + (delegate ? QStringLiteral("window") : QStringLiteral("none")));
        Base::setDelegate(delegate);
    }
    bool handleAction(const QString& selector, QObject*, QWidget*) override
    {
        m_log.append(m_name + QStringLiteral(" handleAction ") + selector);
        return commandsTaken.contains(selector);
    }

protected:
    QString m_name;
    PaneLog& m_log;
};

class RecordingSequencePane : public Recording<QBTEmptySequencePane> {
public:
    explicit RecordingSequencePane(PaneLog& log) : Recording(QBTDocumentPaneSlot::Sequence, log) {}
    void setFragment(QBTFragment* fragment) override
    {
        m_log.append(m_name + QStringLiteral(" setFragment ") + (fragment ? QStringLiteral("screen") : QStringLiteral("none")));
    }
    void setCurrentStorypoint(qint64 index) override
    {
        m_log.append(m_name + QStringLiteral(" setCurrentStorypoint ") + QString::number(index));
    }
};

// The palette, logging what limits its elements: "Element Palette availability 2", "Element Palette placeholder …",
// "Element Palette classes <class names>".
class RecordingElementBoxPane : public Recording<QBTEmptyElementBoxPane> {
public:
    explicit RecordingElementBoxPane(PaneLog& log) : Recording(QBTDocumentPaneSlot::ElementBox, log) {}
    void setElementAvailability(qint64 availability) override
    {
        m_log.append(m_name + QStringLiteral(" availability ") + QString::number(availability));
    }
    void setElementsUnavailablePlaceholderString(const QString& text) override
    {
        m_log.append(m_name + QStringLiteral(" placeholder ") + text);
    }
    void setSupportedElementClasses(const QVariantList& classes) override
    {
        QStringList names;
        for (const QVariant& entry : classes)
            names.append(entry.toMap().value(QStringLiteral("class")).toString());
        m_log.append(m_name + QStringLiteral(" classes ") + names.join(QLatin1Char(',')));
    }
};

// The device previews, logging the renders asked of them ("Device Previews enqueueRender"); they
// last rendered `lastRendered`.
class RecordingDevicePreviewPane : public Recording<QBTEmptyDevicePreviewPane> {
public:
    explicit RecordingDevicePreviewPane(PaneLog& log) : Recording(QBTDocumentPaneSlot::DevicePreview, log) {}
    QBTMobileScreenFormat lastRendered = 0;
    void enqueueRender() override { m_log.append(m_name + QStringLiteral(" enqueueRender")); }
    QBTMobileScreenFormat lastRenderedScreenFormat() const override { return lastRendered; }
};

// The canvas with a detach button, counting its renders.
class RecordingCanvasPane : public Recording<QBTCanvasStandIn> {
public:
    explicit RecordingCanvasPane(PaneLog& log);
    QAbstractButton* detachAsWindowButton() const override { return m_detach; }
    void renderNow() override;
    void setScreenGuidesVisible(bool visible) override
    {
        m_log.append(m_name + QStringLiteral(" setScreenGuidesVisible ") + QString::number(int(visible)));
    }
    // "Canvas startLayoutBoxingSession <the element's name>".
    void startLayoutBoxingSessionWithClip(const std::shared_ptr<QBTClipBaseElement>& element) override;
    void startPickingSessionWithDelegate(QBTPickingSessionDelegate* delegate) override
    {
        pickingDelegate = delegate;
        m_log.append(m_name + QStringLiteral(" startPickingSession"));
    }
    void endPickingSession() override
    {
        pickingDelegate = nullptr;
        m_log.append(m_name + QStringLiteral(" endPickingSession"));
    }
    // The delegate of the picking session going on.
    QBTPickingSessionDelegate* pickingDelegate = nullptr;
    void nudgeSelectionIfMouseInViewByAmount(const QPointF& offset) override
    {
        m_log.append(m_name + QStringLiteral(" nudge %1,%2").arg(offset.x()).arg(offset.y()));
    }

private:
    QPushButton* m_detach = nullptr;
};

// The project map with its two collapse buttons, logging the flags it is given.
class RecordingProjectMapPane : public Recording<QBTProjectMapStandIn> {
public:
    explicit RecordingProjectMapPane(PaneLog& log);
    QAbstractButton* collapseCanvasButton() const override { return m_collapseCanvas; }
    QAbstractButton* collapseCanvasButtonLeft() const override { return m_collapseLeft; }
    void setTemplateInlineHelpVisible(bool visible) override;
    void setVisibleInTabs(bool visible) override;
    void clearSelection() override { m_log.append(m_name + QStringLiteral(" clearSelection")); }
    void addNodeToSelection(const std::shared_ptr<TBNNode>& node) override;

private:
    QPushButton* m_collapseCanvas = nullptr;
    QPushButton* m_collapseLeft = nullptr;
};

// Registers recording panes for all six slots (unregistered again by the fixture).
void registerRecordingPanes(PaneLog& log);

// A preview renderer that renders every screen as an 8 × 8 field of opaque grey (0x80) and notes the screens
// it was asked for, by name.
class CountingRenderer : public QBTFragmentPreviewRendering {
public:
    explicit CountingRenderer(QStringList& rendered) : m_rendered(rendered) {}
    void setPixelBufferMaxSize(QSize) override {}
    KMPixelBufferRef renderKMPixelBufferForFragment(QBTFragment* fragment, QBTMobileScreenFormat format) override;

private:
    QStringList& m_rendered;
};

// A sheet editor that shows one sheet and notes what it is told.
class RecordingSheetEditor : public QBTSheetEditorAccess {
public:
    std::shared_ptr<QBTDataSheetNode> shown;
    bool visible = true;
    QStringList calls;

    std::shared_ptr<QBTDataSheetNode> dataSheet() const override { return shown; }
    void showDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet) override;
    void setDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet) override;
    bool isVisible() const override { return visible; }
    void close() override;
};

// Opens project windows through the editor's window-controller factory, as the application does, and
// leaves the process as it found it: no registered pane, the real preview renderer, no sheet editor,
// no saved column width.
class DocWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A window for the document, attached to it (not shown).
    std::shared_ptr<QBTDocumentWindowController> openWindow(QBTDocument& document);
    // The same, shown and exposed.
    std::shared_ptr<QBTDocumentWindowController> showWindow(QBTDocument& document);
    // Windows set up so far in this process: the next window's toolbar number.
    static int windowsOpened();
    // Runs the event loop until the pictures asked for by the stand-ins' views have rendered.
    static void waitForPictures();

private:
    QBTDocumentServices::PreviewRendererFactory m_renderers;
    std::vector<std::weak_ptr<QBTDocumentWindowController>> m_opened;
};
