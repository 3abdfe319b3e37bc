/*
 * Implements a line edit that doubles as a drag control. A left press outside editing records the
 * start point and value and enters the event-tracking run-loop mode. Each move turns the
 * horizontal distance into whole steps and emits action once per step. On release the mode is
 * left, and if there was no drag the field switches to text editing. Text is parsed in the C
 * locale on Return, Tab or focus loss and emits action only when the value changed. Tab to another
 * scrub field is handled in event() and bracketed by delegate calls.
 */
#include "ZWNumberScrubField.h"

#include "ZWNumberScrubFieldDelegate.h"
#include "ZWWidgetDrawing.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

// A function-local static holds one class-wide default, read when each field is constructed.
// Changing it later does not retint fields that already exist.
int& classDefaultTint()
{
    static int tint = 1;
    return tint;
}

} // namespace

ZWNumberScrubField::ZWNumberScrubField(QWidget* parent) : QLineEdit(parent), m_tint(classDefaultTint())
{
    // A press scrubs; only a click without a drag starts editing.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::SizeHorCursor);
    // Puts the formatted zero into the text, so a new field never shows empty.
    setDoubleValue(0);
}

ZWNumberScrubField::~ZWNumberScrubField() = default;

int ZWNumberScrubField::defaultInterfaceTint()
{
    return classDefaultTint();
}

void ZWNumberScrubField::setDefaultInterfaceTint(int tint)
{
    classDefaultTint() = tint;
}

void ZWNumberScrubField::setInterfaceTint(int tint)
{
    m_tint = tint;
    update();
}

QString ZWNumberScrubField::formatted(double value) const
{
    const QLocale c = QLocale::c();
    // With digits set the notation is fixed: 2 digits shows 1.5 as "1.50". Without digits the
    // shortest text that reads back as the same double is used. The C locale keeps '.' as the
    // decimal point.
    if (m_fractionDigits)
        return c.toString(value, 'f', *m_fractionDigits);
    return c.toString(value, 'g', QLocale::FloatingPointShortest);
}

void ZWNumberScrubField::setDoubleValue(double value)
{
    // A non-finite value is dropped, and the field keeps its old value and text.
    if (!std::isfinite(value))
        return;
    m_value = value;
    setText(formatted(value));
}

void ZWNumberScrubField::setFractionDigits(std::optional<int> digits)
{
    m_fractionDigits = digits;
    setText(formatted(m_value));
}

void ZWNumberScrubField::commitText(bool byTab)
{
    // Recorded before parsing, so a failed commit still updates lastCommitWasTab.
    m_lastCommitWasTab = byTab;
    bool ok = false;
    const double parsed = QLocale::c().toDouble(text().trimmed(), &ok);
    // Unparsable or infinite text restores the text of the current value and emits nothing.
    if (!ok || !std::isfinite(parsed)) {
        setText(formatted(m_value));
        return;
    }
    // Compared before setDoubleValue updates m_value. An equal value still reformats the text
    // ("1.0" becomes "1") but sends no action.
    const bool changed = parsed != m_value;
    setDoubleValue(parsed);
    if (changed)
        emit action(this);
}

ZWNumberScrubField* ZWNumberScrubField::nextScrubField() const
{
    // Walks the focus chain starting at the next widget and stops after one full loop back to this
    // field.
    for (QWidget* next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
        if (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled())
            continue;
        // Only the first widget that Tab can reach decides. If it is not a scrub field, the result
        // is null and Tab is left to QLineEdit.
        return qobject_cast<ZWNumberScrubField*>(next);
    }
    return nullptr;
}

void ZWNumberScrubField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_editing) {
        // While the text is edited, the mouse places the cursor.
        QLineEdit::mousePressEvent(event);
        return;
    }
    event->accept();
    m_pressed = true;
    m_scrubbing = false;
    // The press position and value are the anchors; every drag value is computed from them, not
    // from the previous step, so steps do not drift.
    m_pressX = event->position().x();
    m_pressValue = m_value;
    m_stepsSent = 0;
    // The run-loop mode scope lives until release or hide resets it.
    m_tracking.emplace(ZWRunLoopMode::EventTracking);
}

void ZWNumberScrubField::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    event->accept();
    // Steps are whole points from the press, floored: 2.7 points right gives 2, and 0.3 points
    // left gives −1.
    const qint64 steps = qint64(std::floor(event->position().x() - m_pressX));
    if (steps == m_stepsSent)
        return;
    m_scrubbing = true;
    // One action per increment passed, in order.
    const qint64 direction = steps > m_stepsSent ? 1 : -1;
    while (m_stepsSent != steps) {
        m_stepsSent += direction;
        setDoubleValue(m_pressValue + double(m_stepsSent) * m_increment);
        emit action(this);
    }
}

void ZWNumberScrubField::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const bool scrubbed = m_scrubbing;
    m_pressed = false;
    m_scrubbing = false;
    m_tracking.reset();
    if (!scrubbed) {
        // A click: edit the text.
        m_editing = true;
        // Focus is taken before selecting, so that the selection lands in the focused editor.
        setFocus(Qt::MouseFocusReason);
        selectAll();
    }
}

void ZWNumberScrubField::keyPressEvent(QKeyEvent* event)
{
    // Return commits as a non-Tab commit and reselects the text, so the field stays ready for the
    // next entry.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commitText(false);
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool ZWNumberScrubField::event(QEvent* event)
{
    // Tab is taken for focus moves before keyPressEvent sees it.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain Tab, with at most the keypad modifier, looks for a next scrub field;
        // Shift+Tab and other keys go on to QLineEdit.
        ZWNumberScrubField* next = key->key() == Qt::Key_Tab && !(key->modifiers() & ~Qt::KeypadModifier)
                                       ? nextScrubField()
                                       : nullptr;
        // Order: the delegate hears the start, this field commits and emits its action, focus and
        // selection move to the next field, and then the delegate hears the end.
        if (next) {
            key->accept();
            if (m_delegate)
                m_delegate->startTabbingBetweenScrubFields(this);
            commitText(true);
            next->setFocus(Qt::TabFocusReason);
            next->selectAll();
            if (m_delegate)
                m_delegate->endTabbingBetweenScrubFields(this);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void ZWNumberScrubField::focusInEvent(QFocusEvent* event)
{
    // Arriving by Tab or Backtab starts editing at once, so the next press places the cursor
    // instead of scrubbing.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        m_editing = true;
    QLineEdit::focusInEvent(event);
}

void ZWNumberScrubField::focusOutEvent(QFocusEvent* event)
{
    // A popup such as a context menu takes focus only briefly, so it neither ends editing nor
    // commits.
    if (event->reason() != Qt::PopupFocusReason) {
        m_editing = false;
        commitText(event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason);
    }
    QLineEdit::focusOutEvent(event);
}

void ZWNumberScrubField::hideEvent(QHideEvent* event)
{
    // A drag cut short by hiding leaves the event-tracking mode too.
    m_pressed = false;
    m_scrubbing = false;
    m_tracking.reset();
    QLineEdit::hideEvent(event);
}

void ZWNumberScrubField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    // Tint 1, and any field that has focus, draws only the plain line edit.
    if (m_tint != 2 || hasFocus())
        return;
    // Tint 2 marks the field with a blue underline.
    QPainter painter(this);
    // The underline is 1.5 points high, 2 points above the bottom edge, and inset 2 points on each
    // side.
    painter.fillRect(QRectF(2, height() - 2, width() - 4, 1.5), ZWRGBColor(0.2, 0.45, 0.9));
}
