#pragma once

#include "ZWColor.h"
#include "ZWObject.h"

#include <memory>

class QBTAppPatchTraits;
class QBTTextStyleDescriptor;

// The CSS font-family list of the system font that the root node answers.
inline QString QBTDefaultSystemFontCSSFamily()
{
    return QStringLiteral("-apple-system, BlinkMacSystemFont, \"Segoe UI\", \"Roboto\", \"Oxygen\", \"Ubuntu\", "
                          "sans-serif");
}

// The app-wide colours and text styles that elements read from the project's root node ("App
// Settings"). The root node implements it. Each colour role has a colour and an optional data slot
// node whose text value, when it is a text slot, gives the colour instead.
class QBTAppRootNodeTraits {
public:
    virtual ~QBTAppRootNodeTraits() = default;

    // The project graph that holds the root node, or none. Not owned.
    virtual QBTAppPatchTraits* ownerAppPatch() const = 0;

    virtual ZWColor baseTextColor() const = 0;
    virtual ZWColor highlightColor() const = 0;
    virtual ZWColor primaryColor() const = 0;
    virtual ZWColor secondaryTextColor() const = 0;
    // The theme's colours of cards and of the app's background; no colour (isValid() false) when the
    // root node has none.
    virtual ZWColor cardColor() const { return ZWColor(); }
    virtual ZWColor backgroundColor() const { return ZWColor(); }

    // Data slot nodes (they implement QBTDataSlotValue), or none.
    virtual ZWObjectPtr baseTextColorDataSlot() const = 0;
    // The spelling is the one stored documents and plug-in scripts use.
    virtual ZWObjectPtr hightlightColorDataSlot() const = 0;
    virtual ZWObjectPtr primaryColorDataSlot() const = 0;
    virtual ZWObjectPtr secondaryTextColorDataSlot() const = 0;

    virtual std::shared_ptr<QBTTextStyleDescriptor> bodyTextStyle() const = 0;
    virtual std::shared_ptr<QBTTextStyleDescriptor> headlineTextStyle() const = 0;
    virtual std::shared_ptr<QBTTextStyleDescriptor> actionTextStyle() const = 0;
    // Whether button titles show in upper case.
    virtual bool useUppercaseTextForButtons() const { return false; }
    // Whether the status bar shows white text; previews of the app's screens then use a dark background.
    virtual bool useWhiteTextInStatusBar() const { return false; }
    // The navigation bar's title: its text style (none: the system font), its colour, and a data slot
    // node whose colour text, when it holds one, wins over that colour (or none).
    virtual std::shared_ptr<QBTTextStyleDescriptor> navBarTitleStyle() const { return nullptr; }
    virtual ZWColor navBarTitleColor() const { return ZWColor::black(); }
    virtual ZWObjectPtr navBarTitleColorDataSlot() const { return nullptr; }
    // The CSS font-family list that stands for the system font in web code.
    virtual QString systemFontCSSFamily() const { return QBTDefaultSystemFontCSSFamily(); }
};
