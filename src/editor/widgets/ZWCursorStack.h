#pragma once

#include "ZWCursor.h"

#include <QList>
#include <QPointer>

class QWidget;

// The cursors of one widget (the canvas view has one stack): the current cursor, shown over the
// widget, and the cursors that pushes put aside. push() puts the current cursor aside and shows the
// new one; pop() shows again exactly the cursor that was current before the latest push, whatever
// set() changed in between; set() changes the current cursor alone. The stack starts with the arrow.
class ZWCursorStack {
public:
    explicit ZWCursorStack(QWidget* widget);

    ZWCursor current() const { return m_current; }

    void push(const ZWCursor& cursor);
    // A pop without a push is logged and changes nothing.
    void pop();
    void set(const ZWCursor& cursor);

private:
    void show();

    QPointer<QWidget> m_widget;
    ZWCursor m_current = ZWCursor::arrowCursor();
    QList<ZWCursor> m_pushed;
};
