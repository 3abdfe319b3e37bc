#include "ZWSimpleColoredSplitView.h"

#include "ZWWidgetDrawing.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QPainter>

namespace {

// A divider filled with its split view's colour.
class ColoredHandle : public QSplitterHandle {
public:
    ColoredHandle(Qt::Orientation orientation, ZWSimpleColoredSplitView* parent)
        : QSplitterHandle(orientation, parent), m_view(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A divider this thin is wider than it shows, to be easier to grab: its contents show.
        QPainter painter(this);
        painter.fillRect(contentsRect(), m_view->splitterColor());
    }

private:
    ZWSimpleColoredSplitView* m_view;
};

} // namespace

ZWSimpleColoredSplitView::ZWSimpleColoredSplitView(QWidget* parent)
    : ZWSimpleColoredSplitView(Qt::Horizontal, parent)
{
}

ZWSimpleColoredSplitView::ZWSimpleColoredSplitView(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent), m_splitterColor(ZWGreyColor(0.3, 1.0))
{
    setHandleWidth(kDividerThickness);
}

ZWSimpleColoredSplitView::~ZWSimpleColoredSplitView() = default;

QColor ZWSimpleColoredSplitView::splitterColor() const
{
    QMutexLocker lock(&m_colorLock);
    return m_splitterColor;
}

void ZWSimpleColoredSplitView::setSplitterColor(const QColor& color)
{
    {
        QMutexLocker lock(&m_colorLock);
        m_splitterColor = color;
    }
    // update() belongs to the widget's thread.
    QMetaObject::invokeMethod(this, [this] {
        for (int i = 0; i < count(); ++i)
            handle(i)->update();
    }, Qt::AutoConnection);
}

QSplitterHandle* ZWSimpleColoredSplitView::createHandle()
{
    return new ColoredHandle(orientation(), this);
}
