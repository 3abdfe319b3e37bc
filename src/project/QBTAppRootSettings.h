#pragma once

#include <QString>
#include <memory>

// What the exporter reads of the project's "App Settings" root node. The root node implements it.
class QBTAppRootSettings {
public:
    virtual ~QBTAppRootSettings() = default;

    // The app's display name as entered (may be empty).
    virtual QString appDisplayName() const = 0;
    // The short copyright text as entered (may be empty).
    virtual QString appShortCopyright() const = 0;
};

// A project graph that has a root node. The project graph implements it; the exporter asks for it with
// dynamic_cast and runs without a root node when the graph does not answer.
class QBTAppRootSettingsProvider {
public:
    virtual ~QBTAppRootSettingsProvider() = default;

    // The graph's root node, or none.
    virtual std::shared_ptr<QBTAppRootSettings> appRootSettings() const = 0;
};
