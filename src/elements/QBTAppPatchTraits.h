#pragma once

class QBTAppRootNodeTraits;
class QBTLocalizationSheetTraits;

// What elements ask of the project graph. The project graph implements it beside its node-graph base;
// notifications it posts name it as their object, and elements compare that object with the graph
// they reach through their screen.
class QBTAppPatchTraits {
public:
    virtual ~QBTAppPatchTraits() = default;

    // The node named "root" that holds the app-wide settings, or none. Not owned.
    virtual QBTAppRootNodeTraits* rootNode() const = 0;
    // The project's localization sheet, or none when the project has none. Not owned.
    virtual QBTLocalizationSheetTraits* localizationSheet() const = 0;
};
