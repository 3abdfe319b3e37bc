#pragma once

class ZWPaneTabHeaderView;

// What a tab header (ZWPaneTabHeaderView) tells its owner.
class ZWPaneTabHeaderViewDelegate {
public:
    virtual ~ZWPaneTabHeaderViewDelegate() = default;

    // The user picked another tab (or released outside every tab): `header`'s selectedTabIndex is the
    // new selection.
    virtual void paneTabHeaderHasNewSelection(ZWPaneTabHeaderView* header) = 0;
};
