#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <memory>

struct ZWError;
class ZWStyledShape;
class ZWTorvixFilterPlugin;

// The user's favourite fill patterns as the render graph and the shape editors see them: named effect
// trees (ZWTorvixFilterPlugin). The plug-in controller keeps them and implements this interface; the
// shared pattern lookup for pasted shapes is built on its list.
class VivuPatternFavorites {
public:
    virtual ~VivuPatternFavorites();

    // The favourites sorted by name.
    virtual QList<std::shared_ptr<ZWTorvixFilterPlugin>> torvixPatternPlugins() const = 0;
    // Adds a favourite, with `save` also writing it into the user's favourites folder (under a file
    // name made safe from its name); answers whether it was added and saved. Favourites that only
    // list refuse (the default).
    virtual bool addTorvixPatternPlugin(const std::shared_ptr<ZWTorvixFilterPlugin>& favorite, bool save);

    // Gives pasted shapes their fill patterns by the template names their style dictionaries record
    // (`templateMapping` holds one dictionary per decoded shape, in order). For a shape whose dictionary
    // has "fillPatternTemplateName": a copy of the fill pattern of the first active shape whose pattern
    // has that template name; else a new pattern from the first favourite whose display name is that
    // name (its tree and the name); else none. Shapes without the key are left as they are.
    void resolveFillPatternReferencesInDecodedShapes(const QList<std::shared_ptr<ZWStyledShape>>& decodedShapes,
                                                     const QList<std::shared_ptr<ZWStyledShape>>& activeShapes,
                                                     const QVariantList& templateMapping) const;

    // A favourite made from the pattern template `templateName` among the resources, its tile size
    // recorded in the tree's metadata ("patternSize"), named `name`; none (error filled) when the
    // template cannot be read. This is how the default favourites are installed.
    static std::shared_ptr<ZWTorvixFilterPlugin> favoriteFromPatternTemplate(const QString& templateName,
                                                                             const QString& name, const QSizeF& size,
                                                                             ZWError* error = nullptr);
};
