#pragma once

#include <QImage>
#include <QWidget>

class QDrag;
class QMimeData;

// What a drag source view drags: the image under the pointer and the dragged content.
class QBTComponentDragDelegate {
public:
    virtual ~QBTComponentDragDelegate() = default;
    virtual QImage dragImage() const = 0;
    // The content written for the drop (a new object each time; the drag owns it). A block of the map
    // is written under "com.tavrin.projectBlockClassDesc" as the drop side reads it.
    virtual QMimeData* dragMimeData() const = 0;
};

// A dashed tile from which the designer drags a new block onto the project map: a press starts a drag
// of the delegate's content showing its image at half size. Without a delegate nothing is dragged.
class QBTComponentDragSourceView : public QWidget {
public:
    explicit QBTComponentDragSourceView(QWidget* parent = nullptr);

    // Not owned.
    QBTComponentDragDelegate* dragDelegate() const { return m_dragDelegate; }
    void setDragDelegate(QBTComponentDragDelegate* delegate) { m_dragDelegate = delegate; }

    // The drag a press starts (its image half the delegate's, its content the delegate's), owned by the
    // caller; none without a delegate.
    QDrag* makeDrag();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QBTComponentDragDelegate* m_dragDelegate = nullptr;
};
