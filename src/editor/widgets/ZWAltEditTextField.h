#pragma once

#include <QLineEdit>
#include <QPointer>

// A text field that keeps a second text for editing: the field shows one text, and its delegate may
// put alternativeTextForEdit in it when editing starts. The delegate hears of the focus through
// ZWAltEditTextFieldDelegate, when it implements it: after the field took the focus, and before it
// gives it up.
class ZWAltEditTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit ZWAltEditTextField(QWidget* parent = nullptr);
    ~ZWAltEditTextField() override;

    // Not owned; the field forgets a delegate that is destroyed.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }

    QString alternativeTextForEdit() const { return m_alternativeTextForEdit; }
    void setAlternativeTextForEdit(const QString& text) { m_alternativeTextForEdit = text; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<QObject> m_delegate;
    QString m_alternativeTextForEdit;
};
