#pragma once

#include <QMainWindow>
#include <functional>

class QSplitter;

// The window of one project (the layout "QBTDocument"): five split views (QBTDocumentSplitView, near
// black under their panes), each with two subviews, that hold the panes of the editors.
//
//   "projectAndInspectorTop"   side by side: [ "projectAndCanvasTop" | inspector ]
//   "projectAndCanvasTop"      side by side: [ project map | canvas area ]
//   canvas area                holds "canvasV"
//   "canvasV"                  side by side: [ "canvasAndSeq" | "elementBoxAndDevPreview" ]
//   "canvasAndSeq"             stacked:      [ canvas / sequence editor ]
//   "elementBoxAndDevPreview"  side by side: [ element palette | device previews ]
//
// The subviews that panes take are empty placeholders until then. No subview collapses by dragging.
// The window tells its controller when it is resized, when it becomes the active window and when it
// closed; before closing it asks whether it may (the unsaved-changes question).
class QBTDocumentWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window's size before anything else sets one.
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 800;

    explicit QBTDocumentWindow(QWidget* parent = nullptr);
    ~QBTDocumentWindow() override;

    QSplitter* projectAndInspectorTopSplitter() const { return m_projectAndInspectorTop; }
    QSplitter* projectAndCanvasTopSplitter() const { return m_projectAndCanvasTop; }
    QSplitter* canvasVSplitter() const { return m_canvasV; }
    QSplitter* canvasAndSeqSplitter() const { return m_canvasAndSeq; }
    QSplitter* elementBoxAndDevPreviewSplitter() const { return m_elementBoxAndDevPreview; }
    // Asked before the window closes; false keeps it open. Unset: it closes.
    void setShouldClose(std::function<bool()> shouldClose) { m_shouldClose = std::move(shouldClose); }

    // Subview 1 of "projectAndCanvasTop", which "canvasV" fills.
    QWidget* canvasArea() const { return m_canvasArea; }

signals:
    void resized();
    void shown();
    void becameKey();
    void closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QSplitter* m_projectAndInspectorTop = nullptr;
    QSplitter* m_projectAndCanvasTop = nullptr;
    QSplitter* m_canvasV = nullptr;
    QSplitter* m_canvasAndSeq = nullptr;
    QSplitter* m_elementBoxAndDevPreview = nullptr;
    QWidget* m_canvasArea = nullptr;
    std::function<bool()> m_shouldClose;
};
