/*
 * Keeps the widget's cursor in step with the stack. Construction, push, pop and set each call show
 * after changing the current cursor.
 */
#include "ZWCursorStack.h"

#include "ZWLog.h"

#include <QWidget>

ZWCursorStack::ZWCursorStack(QWidget* widget) : m_widget(widget)
{
    show();
}

void ZWCursorStack::push(const ZWCursor& cursor)
{
    // Saves the old current cursor, not the new one, so pop returns to it.
    m_pushed.append(m_current);
    m_current = cursor;
    show();
}

void ZWCursorStack::pop()
{
    if (m_pushed.isEmpty()) {
        ZWLog(QStringLiteral("** %s: no cursor was pushed"), ZW_METHOD_NAME);
        return;
    }
    m_current = m_pushed.takeLast();
    show();
}

void ZWCursorStack::set(const ZWCursor& cursor)
{
    m_current = cursor;
    show();
}

void ZWCursorStack::show()
{
    // The guarded pointer skips a widget that has been deleted.
    if (m_widget)
        m_widget->setCursor(m_current.qCursor());
}
