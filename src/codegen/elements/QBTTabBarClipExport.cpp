/*
 * Compiles the tab bar's export, which writes nothing for the element.
 */
#include "QBTTabBarClipExport.h"

#include "QBTTabBarClip.h"

QBTTabBarClipExport::QBTTabBarClipExport(QBTTabBarClip& clip) : QBTClipBaseElementExport(clip) {}
