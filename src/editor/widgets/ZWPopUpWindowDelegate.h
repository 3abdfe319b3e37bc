#pragma once

class QMouseEvent;
class ZWPopUpWindow;

// What a pop-up window (ZWPopUpWindow) tells its owner.
class ZWPopUpWindowDelegate {
public:
    virtual ~ZWPopUpWindowDelegate() = default;

    // A mouse press inside the pop-up (not taken by one of its controls).
    virtual void mouseDownInPopUpWindow(QMouseEvent* event, ZWPopUpWindow* window) = 0;
};
