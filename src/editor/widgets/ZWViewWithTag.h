#pragma once

class QWidget;

// Views carry a tag as the integer property "tag" (0 untagged).
inline constexpr const char* kZWViewTagProperty = "tag";

// Sets `view`'s tag.
void ZWSetViewTag(QWidget* view, int tag);
// The view's tag, 0 when it has none.
int ZWViewTag(const QWidget* view);
// `root` when it carries `tag`, else its first descendant that does (depth first, children in order);
// null when none does.
QWidget* ZWViewWithTag(QWidget* root, int tag);
