#pragma once

#include "QBTElementExportHooks.h"

#include <QList>
#include <QString>

class QBTClipBaseElement;
class QBTFragment;

// The Android screen writer's layout descriptors of a stencil's elements, as it writes them for a nested
// block: Java statements that fill "overrides" (element name → {"layoutDescs": descriptors}) for the
// formats given, the stencil laid out at the container's size in each format. Lists and grids ask for it
// with dynamic_cast on the exporter they are given, to lay their item views out in their adapter; the
// Android exporter implements it.
class QBTAndroidLayoutDescsWriting {
public:
    virtual ~QBTAndroidLayoutDescsWriting() = default;
    virtual QString writeClipLayoutDescsCodeForNestedFragment(QBTFragment& stencil,
                                                              const QList<QBTMobileScreenFormat>& formats,
                                                              QBTClipBaseElement& fragmentContainer,
                                                              const QBTLayoutFramesByScreenFormat& containerLayoutFrames) = 0;
};
