#pragma once

#include <QString>

class QBTAppPatchTraits;
class QBTAppRootNodeTraits;

// What an element asks of the screen its container belongs to. Screens implement it.
class QBTFragmentTraits {
public:
    virtual ~QBTFragmentTraits() = default;

    // The screen's name, as the designer typed it.
    virtual QString fragmentName() const = 0;
    // A root node whose app-wide settings replace the project's for this screen's elements (a satellite
    // app's screens have one), or none. Not owned.
    virtual QBTAppRootNodeTraits* overrideAppPatchRootNode() const = 0;
    // The project graph that holds the screen, or none while the screen is in no project. Not owned.
    virtual QBTAppPatchTraits* appPatch() const = 0;
};
