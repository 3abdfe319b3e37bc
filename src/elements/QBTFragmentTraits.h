#pragma once

#include "QBTMobileScreenFormat.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QBTAppPatchTraits;
class QBTAppRootNodeTraits;
class QBTClipBaseElement;

// What elements and containers ask of the screen they belong to. Screens implement it.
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
    // Whether one of the screen's containers holds the element (false for none). Containers ask it once
    // per published-action step whenever the screen's containers change, so it must not walk every
    // container.
    virtual bool containsClip(const QBTClipBaseElement* element) const = 0;
    // The names of the screen's containers.
    virtual QStringList clipContainerNames() const = 0;
    // The screen format the designer edits the screen in; 0 when the screen has none yet.
    virtual QBTMobileScreenFormat screenFormatInEditing() const { return 0; }
    // Whether every element of the screen, text included, may take a tap action (wearable widgets).
    virtual bool canAttachTapActionsToAnyElement() const { return false; }
    // The colour (a ZWColor) that text elements added to the screen take as their own colour; none for
    // ordinary screens.
    virtual QVariant customTextColorUsedAsDefault() const { return {}; }
};
