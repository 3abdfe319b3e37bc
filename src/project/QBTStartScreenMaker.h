#pragma once

#include "QBTProjectNode.h"

#include <memory>

// Makes the "Start" screen of a new project: a multi-page screen with its default element containers,
// its background shape and its elements applied to its layer patch. The screens install the maker that
// the application uses (QBTAppPatch::setStartScreenMaker); without one a new project has no start screen.
class QBTStartScreenMaker {
public:
    virtual ~QBTStartScreenMaker() = default;

    // A new multi-page screen named `name`.
    virtual QBTProjectNodePtr makeStartScreen(const QString& name) = 0;
    virtual void makeDefaultClipContainers(QBTProjectNode& screen) = 0;
    virtual void makeBackgroundShapeWithDefaultColor(QBTProjectNode& screen) = 0;
    virtual void applyClipsToPatch(QBTProjectNode& screen) = 0;
};
