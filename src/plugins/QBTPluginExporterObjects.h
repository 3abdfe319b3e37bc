#pragma once

#include <functional>
#include <memory>

class QBTAppExporter;
class QBTPluginExporterObjectFactory;
class ZWObject;

// Makes the exporter-object factory of a running exporter for model code that is handed the exporter
// itself (an image effect's action code). The export layer installs the maker when it registers its
// writers; without one such hooks run without an exporter object.
class QBTPluginExporterObjects {
public:
    using Maker = std::function<std::unique_ptr<QBTPluginExporterObjectFactory>(QBTAppExporter& exporter,
                                                                                ZWObject* fileOwner)>;
    static void install(Maker maker);
    // The factory for `exporter`, or none (no exporter, no maker).
    static std::unique_ptr<QBTPluginExporterObjectFactory> make(QBTAppExporter* exporter, ZWObject* fileOwner);
};
