#include "QBTDocumentSplitView.h"

#include "ZWWidgetDrawing.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

// A divider that leaves its drawing to the split view, which covers it with its own fill: the
// handle stays a transparent child that takes the mouse.
class UnderFillHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

QBTDocumentSplitView::QBTDocumentSplitView(QWidget* parent) : QSplitter(parent) {}

QBTDocumentSplitView::QBTDocumentSplitView(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
}

QBTDocumentSplitView::~QBTDocumentSplitView() = default;

QSplitterHandle* QBTDocumentSplitView::createHandle()
{
    return new UnderFillHandle(orientation(), this);
}

void QBTDocumentSplitView::paintEvent(QPaintEvent* event)
{
    QSplitter::paintEvent(event);
    QPainter painter(this);
    // The dividers, as the handles would draw them.
    for (int i = 0; i < count(); ++i) {
        const QSplitterHandle* divider = handle(i);
        if (!divider || divider->isHidden())
            continue;
        QStyleOption option;
        option.initFrom(divider);
        option.rect = divider->geometry();
        option.state = QStyle::State_None;
        if (orientation() == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        if (isEnabled())
            option.state |= QStyle::State_Enabled;
        style()->drawControl(QStyle::CE_Splitter, &option, &painter, divider);
    }
    painter.fillRect(rect(), ZWGreyColor(0.05, 0.93));
}
