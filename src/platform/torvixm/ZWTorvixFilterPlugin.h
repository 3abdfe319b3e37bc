#pragma once

#include "ZWObject.h"

#include <memory>

class GlyvexTree;

// A saved effect tree with a name: a pattern favourite. It lives in a ".torvix" file whose root
// element carries the name (docs/torvix-format.md).
class ZWTorvixFilterPlugin : public ZWObject {
    ZW_OBJECT(ZWTorvixFilterPlugin, ZWObject)
public:
    ZWTorvixFilterPlugin() = default;
    // initWithName:tree: — the tree is kept as given.
    ZWTorvixFilterPlugin(const QString& name, std::shared_ptr<GlyvexTree> tree);

    // The favourite in a ".torvix" file (a local path or a file URL's path), or none with `error`
    // filled when it cannot be read. A file without a stored name is named after the file.
    static std::shared_ptr<ZWTorvixFilterPlugin> createWithContentsOfFile(const QString& path, ZWError* error = nullptr);

    const QString& pluginName() const { return m_name; }
    void setPluginName(const QString& name) { m_name = name; }
    // The name to show: the plug-in name, or "Untitled Pattern" when it is empty.
    QString displayName() const;
    const std::shared_ptr<GlyvexTree>& torvixTree() const { return m_tree; }
    void setTorvixTree(const std::shared_ptr<GlyvexTree>& tree) { m_tree = tree; }
    // Where the favourite was read from or last written to; empty for a new one.
    const QString& filePath() const { return m_path; }

    // Writes the favourite to `path` (replacing a file there only once the new one is complete).
    // False with `error` filled when there is no tree or the file cannot be written.
    bool writeToURL(const QString& path, ZWError* error = nullptr);

    QString description() const override;

private:
    QString m_name;
    std::shared_ptr<GlyvexTree> m_tree;
    QString m_path;
};
