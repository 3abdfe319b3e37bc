#pragma once

#include "QBTProjectGraphNodeView.h"

// The user block: the plain block without a name field, sized tightly around its embedded view (the
// view's width, its height made even, and 20 by 14 points around it whatever its ports).
class QBTUserNodeView : public QBTProjectGraphNodeView {
    Q_OBJECT
public:
    static const QString kClassName; // "QBTUserNodeView"

    explicit QBTUserNodeView(const TBNNodePtr& node);
    QString viewClassName() const override { return kClassName; }

    // The rules of the user and switch blocks.
    static QSizeF compactContentSizeForViewSize(const QSizeF& viewSize);
    static QSizeF compactFrameSizeForContentSize(const QSizeF& contentSize);

    QSizeF calcFrameSizeForParamCount(int count) const override;

protected:
    QSizeF contentSizeForEmbeddedViewSize(const QSizeF& viewSize) const override
    {
        return compactContentSizeForViewSize(viewSize);
    }
};
