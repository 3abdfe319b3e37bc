#pragma once

// A pop-up window the application closes on Esc or on a click outside it
// (QBTApplication::beginClosablePopUp). The object registered is the pop-up's window (a QWidget or
// a QWindow) and implements this interface.
class QBTClosablePopUp {
public:
    virtual ~QBTClosablePopUp();

    // Hides the pop-up.
    virtual void hidePopUp() = 0;
};
