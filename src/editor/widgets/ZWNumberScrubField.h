#pragma once

#include "ZWRunLoopModeScope.h"

#include <QLineEdit>
#include <optional>

class ZWNumberScrubFieldDelegate;

// A number field that can also be dragged: a horizontal drag changes the value by one increment per
// point moved, sending the action at every step, inside an event-tracking run-loop mode from press to
// release. A click without a drag edits the text; Return, leaving the field and Tab commit it. Text
// that is no finite number puts the old value back.
class ZWNumberScrubField : public QLineEdit {
    Q_OBJECT
public:
    explicit ZWNumberScrubField(QWidget* parent = nullptr);
    ~ZWNumberScrubField() override;

    double doubleValue() const { return m_value; }
    // Shows `value`; sends nothing.
    void setDoubleValue(double value);
    double increment() const { return m_increment; }
    void setIncrement(double increment) { m_increment = increment; }
    // Digits after the decimal point shown; none (the default) shows the shortest form.
    void setFractionDigits(std::optional<int> digits);

    // Interface tint (1 or 2); a new field takes the class default (1 unless set).
    int interfaceTint() const { return m_tint; }
    void setInterfaceTint(int tint);
    static int defaultInterfaceTint();
    static void setDefaultInterfaceTint(int tint);

    void setDelegate(ZWNumberScrubFieldDelegate* delegate) { m_delegate = delegate; }
    // Whether the last commit came from Tab.
    bool lastCommitWasTab() const { return m_lastCommitWasTab; }
    // Whether a drag is changing the value now.
    bool isScrubbing() const { return m_scrubbing; }

signals:
    // The value changed through the user (a drag step or a commit of the text).
    void action(ZWNumberScrubField* field);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void commitText(bool byTab);
    QString formatted(double value) const;
    ZWNumberScrubField* nextScrubField() const;

    double m_value = 0;
    double m_increment = 1.0;
    std::optional<int> m_fractionDigits;
    int m_tint;
    ZWNumberScrubFieldDelegate* m_delegate = nullptr;
    bool m_lastCommitWasTab = false;
    // The text is being edited (after a click without a drag, or Tab): presses place the cursor.
    bool m_editing = false;
    bool m_pressed = false;
    bool m_scrubbing = false;
    double m_pressX = 0;
    double m_pressValue = 0;
    qint64 m_stepsSent = 0;
    std::optional<ZWRunLoopModeScope> m_tracking;
};
