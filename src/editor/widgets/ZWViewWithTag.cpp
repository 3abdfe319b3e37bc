/*
 * Stores a view's tag as a dynamic Qt property and finds tagged views by a depth-first search over
 * the QWidget children of a root.
 */
#include "ZWViewWithTag.h"

#include <QVariant>
#include <QWidget>

void ZWSetViewTag(QWidget* view, int tag)
{
    if (view)
        view->setProperty(kZWViewTagProperty, tag);
}

int ZWViewTag(const QWidget* view)
{
    // An unset property reads as an invalid QVariant, whose toInt is 0. Searching for tag 0
    // therefore returns the first untagged view, often the root itself.
    return view ? view->property(kZWViewTagProperty).toInt() : 0;
}

QWidget* ZWViewWithTag(QWidget* root, int tag)
{
    if (!root)
        return nullptr;
    if (ZWViewTag(root) == tag)
        return root;
    for (QObject* child : root->children()) {
        if (auto* view = qobject_cast<QWidget*>(child))
            if (QWidget* found = ZWViewWithTag(view, tag))
                return found;
    }
    return nullptr;
}
