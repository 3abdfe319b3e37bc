#pragma once

#include "ZWTableCellView.h"

class QMouseEvent;

// The cell of the track outline's flag columns (visible, locked, scroll flow). Its image view, which
// fills the cell, is the flag: a click on the cell sends the image view's action to the image view's
// target. Mouse presses on the cell go on to the outline, which hands the click back once its own click
// handling is done.
class QBTTrackFlagsTableCellView : public ZWTableCellView {
    Q_OBJECT
public:
    explicit QBTTrackFlagsTableCellView(QWidget* parent = nullptr);

    // A click on the flag: the image view's action goes to its target with the image view as argument;
    // nothing happens without a target. The click goes no further (the outline's handling is not run
    // again).
    void mouseDown(const QMouseEvent& event);
};
