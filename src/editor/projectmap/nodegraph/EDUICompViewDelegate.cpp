/*
 * Default model delegate answers: every node gets a block of EDUICompNodeView's own class, every
 * new block is kept, and blocks get fixed translucent fill and border colours.
 */
#include "EDUICompViewDelegate.h"

#include "EDUICompNodeView.h"

QString EDUICompViewDelegate::nodeViewClassForNode(const TBNNodePtr&)
{
    return EDUICompNodeView::kClassName;
}

bool EDUICompViewDelegate::shouldAddNodeView(EDUICompNodeView*, const TBNNodePtr&)
{
    return true;
}

QColor EDUICompViewDelegate::unselectedColorForNode(const TBNNode&)
{
    return QColor::fromRgbF(0.78f, 0.79f, 0.81f, 0.78f);
}

QColor EDUICompViewDelegate::selectedColorForNode(const TBNNode&)
{
    return QColor::fromRgbF(0.85f, 0.89f, 0.92f, 1.0f);
}

QColor EDUICompViewDelegate::borderLineColorForNode(const TBNNode&)
{
    return QColor::fromRgbF(0, 0.1f, 0.3f, 0.5f);
}
