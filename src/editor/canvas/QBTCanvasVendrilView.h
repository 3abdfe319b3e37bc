#pragma once

#include "ZWOpenGLVendrilView.h"

// The canvas's view: the widget kit's canvas view as it is, a class of its own so that the canvas
// can be told apart from other views of the kind.
class QBTCanvasVendrilView : public ZWOpenGLVendrilView {
    Q_OBJECT
public:
    using ZWOpenGLVendrilView::ZWOpenGLVendrilView;
};
