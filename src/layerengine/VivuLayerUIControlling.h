#pragma once

#include <QString>
#include <functional>
#include <memory>

class VivuLayer;

// The on-screen editing controller of a layer, as the layer sees it. The editor supplies the classes
// (a layer only names the class it wants) through the factory installed with
// VivuLayer::setLayerUIControllerFactory; without a factory (batch mode, tests) layers have none.
class VivuLayerUIControlling {
public:
    virtual ~VivuLayerUIControlling();

    // The layer the controller edits; the controller keeps it weakly.
    virtual void setRepresentedObject(const std::weak_ptr<VivuLayer>& layer) = 0;
};

// Makes a new controller of the named class (plain initialisation), or none for a name it does not know.
using VivuLayerUIControllerFactory = std::function<std::shared_ptr<VivuLayerUIControlling>(const QString& className)>;
