/*
 * Resolves the fill patterns of decoded shapes from a template name stored per shape. A shape in
 * use whose pattern has that template name is copied first; otherwise a favorite pattern plugin
 * with that display name becomes a new pattern built on its tree. Favorites themselves are built
 * from a template resource, with the size written into the tree's metadata.
 */
#include "VivuPatternFavorites.h"

#include "GlyvexTree.h"
#include "VivuFillPattern.h"
#include "VivuTorvixPattern.h"
#include "ZWCoder.h"
#include "ZWStyledShape.h"
#include "ZWTorvixFilterPlugin.h"

#include <algorithm>
#include <optional>

namespace {
const QString kTemplateNameKey = QStringLiteral("fillPatternTemplateName");

// Active shapes take precedence over favorites, the first match in list order wins, and no match
// gives null, which is set on the shape as it is.
ZWObjectPtr patternForTemplateName(const QString& name, const QList<ZWStyledShapePtr>& activeShapes,
                                   const QList<std::shared_ptr<ZWTorvixFilterPlugin>>& favorites)
{
    for (const ZWStyledShapePtr& shape : activeShapes) {
        const VivuFillPattern* pattern = shape ? VivuFillPatternOf(shape->fillPattern()) : nullptr;
        if (pattern && pattern->templateName() == name)
            return shape->fillPattern()->copyObject();
    }
    for (const std::shared_ptr<ZWTorvixFilterPlugin>& favorite : favorites) {
        if (!favorite || favorite->displayName() != name)
            continue;
        auto pattern = std::make_shared<VivuTorvixPattern>();
        pattern->setRenderTree(favorite->torvixTree());
        pattern->setTemplateName(name);
        return pattern;
    }
    return nullptr;
}
} // namespace

VivuPatternFavorites::~VivuPatternFavorites() = default;

// Adds nothing and always answers false.
bool VivuPatternFavorites::addTorvixPatternPlugin(const std::shared_ptr<ZWTorvixFilterPlugin>&, bool)
{
    return false;
}

void VivuPatternFavorites::resolveFillPatternReferencesInDecodedShapes(const QList<ZWStyledShapePtr>& decodedShapes,
                                                                       const QList<ZWStyledShapePtr>& activeShapes,
                                                                       const QVariantList& templateMapping) const
{
    // The favorites list is fetched at most once, and only when some shape names a template.
    std::optional<QList<std::shared_ptr<ZWTorvixFilterPlugin>>> favorites;
    // Shapes and mapping entries pair by index; entries beyond the shorter list are ignored.
    const qint64 count = std::min(decodedShapes.size(), templateMapping.size());
    for (qint64 i = 0; i < count; ++i) {
        const ZWStyledShapePtr& shape = decodedShapes.at(i);
        const QVariantMap style = templateMapping.at(i).toMap();
        // Shapes without the template key keep their decoded pattern.
        if (!shape || !style.contains(kTemplateNameKey))
            continue;
        if (!favorites)
            favorites = torvixPatternPlugins();
        shape->setFillPattern(patternForTemplateName(style.value(kTemplateNameKey).toString(), activeShapes, *favorites));
    }
}

std::shared_ptr<ZWTorvixFilterPlugin> VivuPatternFavorites::favoriteFromPatternTemplate(const QString& templateName,
                                                                                        const QString& name,
                                                                                        const QSizeF& size, ZWError* error)
{
    // A template that cannot be read leaves the error as the loader set it and gives no favorite.
    const GlyvexTreePtr tree = GlyvexTree::treeFromTemplateResource(templateName, error);
    if (!tree)
        return nullptr;
    // The pattern size is stored as text in the tree's metadata.
    tree->setMetadataValue(ZWStringFromSize(size), kZWPatternMetadata_Size);
    return std::make_shared<ZWTorvixFilterPlugin>(name, tree);
}
