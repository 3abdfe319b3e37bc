/*
 * Passes the navigation bar clip to the base element export and keeps no further state.
 */
#include "QBTNavBarClipExport.h"

#include "QBTNavBarClip.h"

QBTNavBarClipExport::QBTNavBarClipExport(QBTNavBarClip& clip) : QBTClipBaseElementExport(clip) {}
