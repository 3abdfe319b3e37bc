/*
 * Adds separator items, titles rebuilt from styled runs, and action triggering to the menu item's
 * plain accessors.
 */
#include "ZWMenuItem.h"

ZWMenuItem ZWMenuItem::separator()
{
    ZWMenuItem item;
    item.m_separator = true;
    item.m_enabled = false;
    return item;
}

void ZWMenuItem::setRuns(const QList<ZWMenuItemRun>& runs)
{
    m_runs = runs;
    QString joined;
    for (const ZWMenuItemRun& run : runs)
        joined += run.text;
    // The title becomes the runs' concatenated text, so searching by title still finds an item
    // shown with runs; runs "Size " and "12" give "Size 12".
    m_title = joined;
}

void ZWMenuItem::trigger() const
{
    if (isEnabled() && m_action)
        m_action(*this);
}
