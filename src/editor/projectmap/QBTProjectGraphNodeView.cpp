#include "QBTProjectGraphNodeView.h"

const QString QBTProjectGraphNodeView::kClassName = QStringLiteral("QBTProjectGraphNodeView");

void QBTProjectGraphNodeView::registerViewClasses()
{
    EDUICompNodeView::registerViewClass(kClassName, [](const TBNNodePtr& node) { return new QBTProjectGraphNodeView(node); });
}
