/*
 * Sizes the user block tightly around its embedded view: the content keeps the view's width with
 * its height made even, and the frame adds a fixed margin whatever the port count.
 */
#include "QBTUserNodeView.h"

#include <cmath>

const QString QBTUserNodeView::kClassName = QStringLiteral("QBTUserNodeView");

QBTUserNodeView::QBTUserNodeView(const TBNNodePtr& node) : QBTProjectGraphNodeView(node)
{
    removeNodeNameField();
    // The base sized the block by its own rules: again by these.
    nodeDisplayShapeDidChange();
}

QSizeF QBTUserNodeView::compactContentSizeForViewSize(const QSizeF& viewSize)
{
    // lround and then integer halving round to the nearest whole point and then down to an even
    // one: 41.4 → 41 → 40, and 41.6 → 42 → 42.
    return QSizeF(viewSize.width(), double(std::lround(viewSize.height()) / 2 * 2));
}

QSizeF QBTUserNodeView::compactFrameSizeForContentSize(const QSizeF& contentSize)
{
    return QSizeF(contentSize.width() + 20, contentSize.height() + 14);
}

QSizeF QBTUserNodeView::calcFrameSizeForParamCount(int) const
{
    return compactFrameSizeForContentSize(contentSize());
}
