#pragma once

#include "ZWObjectRef.h"

#include <QColor>
#include <QWidget>

class VivuSelectableBackgroundViewDelegate;

// A background that acts as a selectable cell: selected, it is filled with the selection colour (the
// palette's highlight colour at alpha 0.7, white at alpha 0.7 without one); unselected, it draws
// nothing. A press selects it; while the button is held it is selected exactly while the mouse is
// inside; a release inside selects it and tells the delegate, a release outside leaves it as the last
// move did.
class VivuSelectableBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit VivuSelectableBackgroundView(QWidget* parent = nullptr);
    ~VivuSelectableBackgroundView() override;

    // Not owned; clear it before the delegate goes.
    void setDelegate(VivuSelectableBackgroundViewDelegate* delegate) { m_delegate = delegate; }
    VivuSelectableBackgroundViewDelegate* delegate() const { return m_delegate; }
    // The object the view stands for, not kept alive by the view.
    void setRepresentedObject(const ZWObjectRef& object) { m_representedObject = object; }
    ZWObjectRef representedObject() const { return m_representedObject; }

    bool isSelected() const { return m_selected; }
    // Repaints only when the value changes.
    void setSelected(bool selected);
    QColor selectionColor() const { return m_selColor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    VivuSelectableBackgroundViewDelegate* m_delegate = nullptr;
    ZWObjectRef m_representedObject;
    bool m_selected = false;
    QColor m_selColor;
};
