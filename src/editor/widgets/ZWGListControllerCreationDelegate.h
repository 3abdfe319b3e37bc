#pragma once

#include <QVariantMap>
#include <memory>

class ZWGCommonUIController;

// Builds the controls of a definition that the list controller does not build itself (or builds them
// in its place): asked first for every control map.
class ZWGListControllerCreationDelegate {
public:
    virtual ~ZWGListControllerCreationDelegate() = default;
    // The control for `definition`, or none to leave it to the list controller.
    virtual std::unique_ptr<ZWGCommonUIController> makeViewControllerForUIDefinition(const QVariantMap& definition) = 0;
};
