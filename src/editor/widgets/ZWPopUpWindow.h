#pragma once

#include "QBTClosablePopUp.h"

#include <QPoint>
#include <QWidget>

class ZWPopUpWindowDelegate;

// A floating pop-up: a frameless, translucent tool window drawn as a rounded panel in its tint
// (0 light, 2 dark), or with a clear background. Its content goes into contentView().
//
// displayPopUp shows it at its alpha (never above the class's maximum, maxAlpha()) and, when it is
// closable, puts it on the application's stack of closable pop-ups: Esc then closes it, and so does a
// click in another window unless it was told not to (setDismissesOnClickOutside(false)). A draggable
// pop-up moves with a drag of its background; a press there tells the delegate.
class ZWPopUpWindow : public QWidget, public QBTClosablePopUp {
    Q_OBJECT
public:
    explicit ZWPopUpWindow(const QRect& frame, QWidget* parent = nullptr);
    ~ZWPopUpWindow() override;

    // The class's highest alpha, what displayPopUp fades to.
    static constexpr double kMaxAlpha = 0.95;
    virtual double maxAlpha() const { return kMaxAlpha; }

    QWidget* contentView() const { return m_contentView; }
    void setDelegate(ZWPopUpWindowDelegate* delegate) { m_delegate = delegate; }

    bool isClosable() const { return m_closable; }
    void setClosable(bool closable) { m_closable = closable; }
    bool dismissesOnClickOutside() const { return m_dismissOnClickOutside; }
    void setDismissesOnClickOutside(bool dismiss) { m_dismissOnClickOutside = dismiss; }
    bool isDraggable() const { return m_draggable; }
    void setDraggable(bool draggable) { m_draggable = draggable; }
    // Deleted (later) when hidden by hidePopUp; kept otherwise.
    void setReleasedWhenClosed(bool released) { m_releasedWhenClosed = released; }
    // A frameless pop-up has no edges to drag; the flag is what its owner asked for.
    bool isResizable() const { return m_resizable; }
    void setResizable(bool resizable) { m_resizable = resizable; }
    void setAcceptsMouseMovedEvents(bool accepts) { setMouseTracking(accepts); }
    bool acceptsMouseMovedEvents() const { return hasMouseTracking(); }
    void setIgnoresMouseEvents(bool ignores);
    int popUpControlTint() const { return m_tint; }
    void setPopUpControlTint(int tint);
    bool hasClearBackground() const { return m_clearBackground; }
    void setClearBackground(bool clear);
    // The pop-up always draws with the widget painter; the setting is kept for its callers.
    void setDrawsWithVendril(bool draws) { m_drawsWithVendril = draws; }
    bool drawsWithVendril() const { return m_drawsWithVendril; }

    // The window's opacity, clamped to 0 … maxAlpha().
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);

    void displayPopUp();
    void hidePopUp() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_contentView = nullptr;
    ZWPopUpWindowDelegate* m_delegate = nullptr;
    bool m_closable = true;
    bool m_dismissOnClickOutside = true;
    bool m_draggable = true;
    bool m_releasedWhenClosed = false;
    bool m_resizable = true;
    bool m_clearBackground = false;
    bool m_drawsWithVendril = false;
    int m_tint = 0;
    double m_alpha = kMaxAlpha;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
