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

// A screen that links to another one, as the navigation and tab bars name it.
struct QBTLinkingScreen {
    QString name;
    bool isSinglePageScreen = false;
};

// What the device chrome and the page markers draw from their screen. Screens implement it beside
// QBTFragmentTraits; an element finds it with dynamic_cast on its screen, and draws as for a light
// screen with no navigation and no links without it.
class QBTChromeScreenTraits {
public:
    virtual ~QBTChromeScreenTraits() = default;
    virtual bool chromeUsesDarkBackground() const = 0;
    // The navigation bar's settings; single-page screens answer false to each.
    virtual bool chromeHasTitleInNavBar() const = 0;
    virtual bool chromeAllowsBackNavigationInNavBar() const = 0;
    virtual bool chromeUsesCustomNavBarBackButton() const = 0;
    // The screens of the project that link to this one, in link-depth order, the screen itself left out.
    virtual QList<QBTLinkingScreen> chromeScreensLinkingHere() const = 0;
    // The height of the layout frame of the last entry of the screen's status bar container (the bar as
    // last laid out); 0 when the screen has none.
    virtual double chromeStatusBarLaidOutHeight() const = 0;
};
