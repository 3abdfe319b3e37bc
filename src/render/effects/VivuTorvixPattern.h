#pragma once

#include "KMTypes.h"
#include "VivuFillPattern.h"
#include "ZWColor.h"
#include "ZWObject.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <memory>

class GlyvexTree;
class ZWXSurfacePool;

// Metadata keys of a pattern's effect tree (values are read through their text: a size as "{w, h}", a
// point as "{x, y}"). A pattern reads the size and the offset; the others are for the editors.
extern const QString kZWPatternMetadata_Size;           // "patternSize"
extern const QString kZWPatternMetadata_Offset;         // "patternOffset"
extern const QString kZWPatternMetadata_ExtendMode;     // "extendMode"
extern const QString kZWPatternMetadata_BackgroundRGBA; // "backgroundRGBA"

class VivuTorvixPattern;
using VivuTorvixPatternPtr = std::shared_ptr<VivuTorvixPattern>;

// A fill pattern: a tile rendered by an effect tree from a background and a foreground colour, which
// fills closed shapes as a repeated cairo pattern. The pattern keeps the tile it rendered last and
// renders again only after a change of its pixels (size, colours, tree); offset and extend mode are
// used only when the tile is drawn.
//
// The tree is read-only through the pattern: it is shared with copies of the pattern and with the
// favourite or template it came from. To change it, take renderTreeForEditing() (a copy of the
// pattern's own), edit that and give it back with setRenderTree(), so other patterns holding the old
// tree are never changed behind their backs.
class VivuTorvixPattern : public ZWObject, public VivuFillPattern {
    ZW_OBJECT(VivuTorvixPattern, ZWObject)
public:
    // init: size 482 × 490, offset (0, 0), extend 1 (repeat), then the default tree (whose metadata may
    // name another size or offset) and the template name "Paper 3". The pattern is dirty.
    VivuTorvixPattern();
    ~VivuTorvixPattern() override;
    VivuTorvixPattern(const VivuTorvixPattern&) = delete;
    VivuTorvixPattern& operator=(const VivuTorvixPattern&) = delete;
    static void defineProperties(ZWClassInfo& info);

    // The tree of the template "Paper 3 pattern" among the resources, read once; none when it is missing
    // (new patterns then render a transparent tile).
    static std::shared_ptr<const GlyvexTree> defaultRenderTree();
    static QString defaultTemplateName(); // "Paper 3"

    QSizeF patternSize() const { return m_patternSize; }
    // Marks the pattern dirty when the size changes.
    void setPatternSize(const QSizeF& size);
    QPointF patternOffset() const override { return m_patternOffset; }
    void setPatternOffset(const QPointF& offset) { m_patternOffset = offset; }
    quint64 extendMode() const override { return m_extendMode; }
    void setExtendMode(quint64 mode) { m_extendMode = mode; }

    // The stored colours, or opaque white (background) and black (foreground) while none is stored.
    ZWColor backgroundColor() const;
    ZWColor foregroundColor() const;
    // An invalid colour stores white (background) or black (foreground). Always marks the pattern dirty.
    void setBackgroundColor(const ZWColor& color);
    void setForegroundColor(const ZWColor& color);

    std::shared_ptr<const GlyvexTree> renderTree() const { return m_renderTree; }
    // Keeps the tree itself (shared, not copied) and marks the pattern dirty; then a "patternSize" in
    // the tree's metadata with both sides above 0 becomes the size, and a "patternOffset" the offset.
    void setRenderTree(const std::shared_ptr<const GlyvexTree>& tree);
    // A copy of the tree (deepCopy) that the caller may edit and then set; a new empty tree when the
    // pattern has none.
    std::shared_ptr<GlyvexTree> renderTreeForEditing() const;

    // An optional object the pattern takes its surface pool from: a patch (its pool) or an object whose
    // owner is one (a node). Not owned, not archived, not copied.
    std::shared_ptr<ZWObject> owner() const { return m_owner.lock(); }
    void setOwner(const std::shared_ptr<ZWObject>& owner) { m_owner = owner; }

    QString templateName() const override { return m_templateName; }
    void setTemplateName(const QString& name) { m_templateName = name; }
    QString publishID() const { return m_publishID; }
    void setPublishID(const QString& identifier) { m_publishID = identifier; }

    bool isDirty() const { return m_isDirty; }

    // Keeps `buffer` (its own reference) in place of the current one; the dirty mark stays.
    void _setKMPixelBuffer(KMPixelBufferRef buffer);
    // The rendered tile (pixel format 0x301), owned by the pattern: rendered again when the pattern is
    // dirty or has none, after which it is clean. None when it cannot be rendered (tried again on the
    // next call).
    KMPixelBufferRef kmPixelBuffer() override;
    // Renders the tile into a new buffer the caller owns, or none: a side below 1 pixel (or too large
    // to allocate), no surface access for the thread, or a failed read-back (each but the first logged).
    KMPixelBufferRef _createPixbufByRenderingTorvix() const;

    // init, then size, offset, extend mode, colours, the same tree, the template name and the same
    // buffer; a size or offset named by the tree's metadata wins. The copy is dirty and has no owner
    // and no publish identifier.
    ZWObjectPtr copyObject() const override;
    // Same size, offset, extend mode, colours (as read), template name, and the same tree or trees of
    // the same content.
    bool isEqual(const ZWObject& other) const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // Reads the rendered surface into the buffer; a seam for tests of failed read-backs.
    virtual bool readBackSurface(KMSurfaceRef surface, KMPixelBufferRef buffer, KMError* error) const;

private:
    std::shared_ptr<ZWXSurfacePool> ownerSurfacePool() const;

    QSizeF m_patternSize;
    QPointF m_patternOffset;
    quint64 m_extendMode = 0;
    ZWColor m_bgColor;
    ZWColor m_fgColor;
    std::weak_ptr<ZWObject> m_owner;
    std::shared_ptr<const GlyvexTree> m_renderTree;
    QString m_templateName;
    QString m_publishID;
    bool m_isDirty = false;
    KMPixelBufferRef m_pixbuf = nullptr;
};
