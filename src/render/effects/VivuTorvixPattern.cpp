/*
 * Holds a pattern tile's size, offset, extend mode, two colours, a template name and an effect
 * tree, and renders that tree into a tile-sized pixel buffer on demand. Every setter that changes
 * the picture sets m_isDirty. kmPixelBuffer then renders again through
 * _createPixbufByRenderingTorvix, which takes its surface from the owner's pool when the owner is
 * a stream patch or a node inside one. Setting a tree also adopts the tile size and offset named
 * in its metadata, so archiving writes a tree naming the pattern's own geometry. Equality compares
 * geometry exactly, then compares the trees by identity, by their effect-file data, or by their
 * nodes and remaining metadata.
 */
#include "VivuTorvixPattern.h"

#include "GlyvexKMMultipassRender.h"
#include "GlyvexTree.h"
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "KMSurface.h"
#include "KMSurfaceAccessScope.h"
#include "TBNNode.h"
#include "ZWCoder.h"
#include "ZWFiniteDecoding.h"
#include "ZWLog.h"
#include "ZWStreamPatch.h"
#include "ZWStringFormat.h"
#include "ZWXRenderContext.h"
#include "ZWXSurfacePool.h"

#include <QMap>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuTorvixPattern, ZWObject)

const QString kZWPatternMetadata_Size = QStringLiteral("patternSize");
const QString kZWPatternMetadata_Offset = QStringLiteral("patternOffset");
const QString kZWPatternMetadata_ExtendMode = QStringLiteral("extendMode");
const QString kZWPatternMetadata_BackgroundRGBA = QStringLiteral("backgroundRGBA");

namespace {
// Archive keys, separate from the metadata keys above; initWithCoder reads by these exact strings,
// so renaming one leaves that value undecoded in existing archives.
const QString kSizeKey = QStringLiteral("ZW::patternSize");
const QString kOffsetKey = QStringLiteral("ZW::patternOffset");
const QString kExtendModeKey = QStringLiteral("ZW::extendMode");
const QString kBackgroundColorKey = QStringLiteral("ZW::backgroundColor");
const QString kForegroundColorKey = QStringLiteral("ZW::foregroundColor");
const QString kRenderTreeKey = QStringLiteral("ZW::renderTorvix");
const QString kTemplateNameKey = QStringLiteral("ZW::templateName");

// Tile size of a new pattern until setRenderTree adopts a size named by the default tree's
// metadata.
const QSizeF kInitialSize(482, 490);
constexpr quint64 kInitialExtendMode = 1; // repeat

// The text of a metadata value, as the size and point readers take it.
QString metadataText(const QVariant& value)
{
    // Metadata decoded from archives can hold a QSizeF or QPointF rather than text; turning both
    // into text lets one string parser read either form the same way.
    if (value.typeId() == QMetaType::QSizeF)
        return ZWStringFromSize(value.toSizeF());
    if (value.typeId() == QMetaType::QPointF)
        return ZWStringFromPoint(value.toPointF());
    return value.toString();
}
// The tree's nodes and connections in the effect file's form, without its metadata; empty when the
// file cannot hold them.
QByteArray treeNodesData(const GlyvexTree& tree)
{
    // Works on a copy so the caller's tree keeps its metadata; each published key is set to an
    // empty variant before the tree is serialized.
    const std::shared_ptr<GlyvexTree> bare = tree.copy();
    for (const QString& key : bare->publishedMetadata().keys())
        bare->setMetadataValue(QVariant(), key);
    return bare->dotTorvixXMLData();
}

// The metadata as the pattern reads it (through its text), less the tile size and offset: patterns
// compare those themselves, and in their trees they only seed them.
QMap<QString, QString> comparedMetadata(const GlyvexTree& tree)
{
    QMap<QString, QString> texts;
    const QVariantMap metadata = tree.publishedMetadata();
    for (auto it = metadata.constBegin(); it != metadata.constEnd(); ++it) {
        if (it.key() != kZWPatternMetadata_Size && it.key() != kZWPatternMetadata_Offset)
            texts.insert(it.key(), metadataText(it.value()));
    }
    return texts;
}

bool sameTreeContent(const GlyvexTree& a, const GlyvexTree& b)
{
    // An empty serialization never matches here, so two trees the effect file cannot hold are
    // never judged equal by this path.
    if (comparedMetadata(a) != comparedMetadata(b))
        return false;
    const QByteArray nodes = treeNodesData(a);
    return !nodes.isEmpty() && nodes == treeNodesData(b);
}

// The tree to archive with a pattern: a decoded pattern takes the size and offset its tree's metadata
// names over the archived ones, so a tree naming other values than the pattern's goes into the archive
// as a copy naming the pattern's own.
std::shared_ptr<const GlyvexTree> treeNamingGeometry(const std::shared_ptr<const GlyvexTree>& tree,
                                                     const QSizeF& size, const QPointF& offset)
{
    // A null tree passes through unchanged.
    if (!tree)
        return tree;
    const QVariantMap metadata = tree->publishedMetadata();
    const QVariant sizeValue = metadata.value(kZWPatternMetadata_Size);
    const QVariant offsetValue = metadata.value(kZWPatternMetadata_Offset);
    bool sizeDiffers = false;
    // A named size with a side of zero or less is one setRenderTree would ignore, so it is not
    // treated as differing. Example: a named width of 0 leaves sizeDiffers false whatever the
    // pattern's size.
    if (sizeValue.isValid()) {
        const QSizeF named = ZWSizeFromString(metadataText(sizeValue));
        sizeDiffers = named.width() > 0 && named.height() > 0 &&
                      (named.width() != size.width() || named.height() != size.height());
    }
    bool offsetDiffers = false;
    // Any parsed offset counts, matching setRenderTree, which adopts every offset it finds.
    if (offsetValue.isValid()) {
        const QPointF named = ZWPointFromString(metadataText(offsetValue));
        offsetDiffers = named.x() != offset.x() || named.y() != offset.y();
    }
    // Nothing would be overridden on decoding, so the same shared tree is archived without
    // copying.
    if (!sizeDiffers && !offsetDiffers)
        return tree;
    // The stored tree is const and may be shared, so the renamed metadata goes into a copy.
    const std::shared_ptr<GlyvexTree> named = tree->copy();
    if (sizeDiffers)
        named->setMetadataValue(ZWStringFromSize(size), kZWPatternMetadata_Size);
    if (offsetDiffers)
        named->setMetadataValue(ZWStringFromPoint(offset), kZWPatternMetadata_Offset);
    return named;
}

} // namespace

// The initial size is set in the initializer list and then setRenderTree runs, so a size named in
// the default tree's metadata replaces kInitialSize.
VivuTorvixPattern::VivuTorvixPattern() : m_patternSize(kInitialSize), m_extendMode(kInitialExtendMode)
{
    setRenderTree(defaultRenderTree());
    setTemplateName(defaultTemplateName());
}

VivuTorvixPattern::~VivuTorvixPattern()
{
    // Drops the single reference the pattern holds, taken either by _setKMPixelBuffer or by the
    // buffer created in kmPixelBuffer.
    KMPixelBufferRelease(m_pixbuf);
}

void VivuTorvixPattern::defineProperties(ZWClassInfo& info)
{
    info.addProperty("patternSize", &VivuTorvixPattern::patternSize, &VivuTorvixPattern::setPatternSize);
    info.addProperty("patternOffset", &VivuTorvixPattern::patternOffset, &VivuTorvixPattern::setPatternOffset);
    info.addProperty("extendMode", &VivuTorvixPattern::extendMode, &VivuTorvixPattern::setExtendMode);
    info.addProperty("backgroundColor", &VivuTorvixPattern::backgroundColor, &VivuTorvixPattern::setBackgroundColor);
    info.addProperty("foregroundColor", &VivuTorvixPattern::foregroundColor, &VivuTorvixPattern::setForegroundColor);
    info.addProperty("templateName", &VivuTorvixPattern::templateName, &VivuTorvixPattern::setTemplateName);
}

// Loaded once and shared by every pattern, which is why it is const and why editing works on a
// deep copy.
std::shared_ptr<const GlyvexTree> VivuTorvixPattern::defaultRenderTree()
{
    static const std::shared_ptr<const GlyvexTree> tree =
        GlyvexTree::treeFromTemplateResource(QStringLiteral("Paper 3 pattern"));
    return tree;
}

QString VivuTorvixPattern::defaultTemplateName()
{
    return QStringLiteral("Paper 3");
}

void VivuTorvixPattern::setPatternSize(const QSizeF& size)
{
    if (size.width() == m_patternSize.width() && size.height() == m_patternSize.height())
        return; // compared exactly: QSizeF's own == is fuzzy
    m_patternSize = size;
    m_isDirty = true;
}

ZWColor VivuTorvixPattern::backgroundColor() const
{
    // An unset colour reads as white here and as black for the foreground.
    return m_bgColor.isValid() ? m_bgColor : ZWColor::white();
}

ZWColor VivuTorvixPattern::foregroundColor() const
{
    return m_fgColor.isValid() ? m_fgColor : ZWColor::black();
}

void VivuTorvixPattern::setBackgroundColor(const ZWColor& color)
{
    // Always stores a valid colour and marks the pattern dirty even when the colour is unchanged;
    // an invalid argument stores white.
    m_bgColor = color.isValid() ? color : ZWColor::white();
    m_isDirty = true;
}

void VivuTorvixPattern::setForegroundColor(const ZWColor& color)
{
    m_fgColor = color.isValid() ? color : ZWColor::black();
    m_isDirty = true;
}

void VivuTorvixPattern::setRenderTree(const std::shared_ptr<const GlyvexTree>& tree)
{
    // Marks the pattern dirty even for the same or a null tree; a null tree leaves the size and
    // offset as they were.
    m_renderTree = tree;
    m_isDirty = true;
    if (!tree)
        return;
    const QVariantMap metadata = tree->publishedMetadata();
    const QVariant sizeValue = metadata.value(kZWPatternMetadata_Size);
    if (sizeValue.isValid()) {
        const QSizeF size = ZWSizeFromString(metadataText(sizeValue));
        // A size with a side of zero or less, or one that fails to parse, is ignored; the offset
        // is adopted whenever the key is present.
        if (size.width() > 0 && size.height() > 0)
            setPatternSize(size);
    }
    const QVariant offsetValue = metadata.value(kZWPatternMetadata_Offset);
    if (offsetValue.isValid())
        setPatternOffset(ZWPointFromString(metadataText(offsetValue)));
}

std::shared_ptr<GlyvexTree> VivuTorvixPattern::renderTreeForEditing() const
{
    // The stored tree is const and may be the shared default, so editors get a deep copy; with no
    // tree they get a new empty one.
    return m_renderTree ? m_renderTree->deepCopy() : GlyvexTree::create();
}

void VivuTorvixPattern::_setKMPixelBuffer(KMPixelBufferRef buffer)
{
    if (buffer == m_pixbuf)
        return;
    // Retaining the new buffer before releasing the old one keeps the order correct; the guard
    // above skips the pair for the same buffer.
    KMPixelBufferRetain(buffer);
    KMPixelBufferRelease(m_pixbuf);
    m_pixbuf = buffer;
}

KMPixelBufferRef VivuTorvixPattern::kmPixelBuffer()
{
    // A failed render leaves m_pixbuf null and m_isDirty set, so the next call tries again. The
    // returned buffer stays owned by the pattern.
    if (m_isDirty || !m_pixbuf) {
        KMPixelBufferRelease(m_pixbuf);
        m_pixbuf = _createPixbufByRenderingTorvix();
        if (m_pixbuf)
            m_isDirty = false;
    }
    return m_pixbuf;
}

std::shared_ptr<ZWXSurfacePool> VivuTorvixPattern::ownerSurfacePool() const
{
    // The owner is held weakly. With no owner, or an owner of another kind, the pool is null and a
    // standalone surface is used instead.
    const std::shared_ptr<ZWObject> owner = m_owner.lock();
    if (auto* patch = dynamic_cast<ZWStreamPatch*>(owner.get()))
        return patch->surfacePool();
    if (auto* node = dynamic_cast<TBNNode*>(owner.get())) {
        if (auto* patch = dynamic_cast<ZWStreamPatch*>(node->owner()))
            return patch->surfacePool();
    }
    return nullptr;
}

bool VivuTorvixPattern::readBackSurface(KMSurfaceRef surface, KMPixelBufferRef buffer, KMError* error) const
{
    return KMSurfaceCopyContentsIntoPixelBuffer(surface, buffer, error);
}

KMPixelBufferRef VivuTorvixPattern::_createPixbufByRenderingTorvix() const
{
    const double width = m_patternSize.width();
    const double height = m_patternSize.height();
    // Written negated so NaN sides are rejected too; a width of 0.5 also returns none.
    if (!(width >= 1 && height >= 1))
        return nullptr;
    // Sizes from files and metadata may be anything: beyond the platform's image side no surface could
    // be made, and the conversion to whole pixels must stay defined.
    const double maxSide = KMPlatformGetSettings().maxImageSide;
    // The negated form also rejects NaN and infinite sizes before they are converted to whole
    // pixels.
    if (!(width <= maxSide && height <= maxSide)) {
        ZWLog(QStringLiteral("** %s: pattern size %@ is too large to render"), ZW_METHOD_NAME,
              ZWStringFromSize(m_patternSize));
        return nullptr;
    }

    const std::shared_ptr<ZWXSurfacePool> pool = ownerSurfacePool();
    // The access scope stays open for the rest of the method, covering surface creation,
    // rendering, read-back and the surface's return.
    KMSurfaceAccessScope access;
    if (!access.granted()) {
        ZWLog(QStringLiteral("** %s: unable to lock km context for render"), ZW_METHOD_NAME);
        return nullptr;
    }

    // Truncates toward zero: a width of 482.7 gives 482 pixels for the buffer and a standalone
    // surface, while the pool and the render rectangle get the unrounded size.
    const uint32_t pixelsWide = uint32_t(width);
    const uint32_t pixelsHigh = uint32_t(height);
    KMSurfaceRef surface = pool ? pool->surfaceWithSize(m_patternSize)
                                : KMSurfaceCreate(pixelsWide, pixelsHigh, kKMPixelFormat_RGBA8);
    if (!surface) {
        ZWLog(QStringLiteral("** %s: no surface of size %@ for the pattern"), ZW_METHOD_NAME,
              ZWStringFromSize(m_patternSize));
        return nullptr;
    }

    if (m_renderTree) {
        GlyvexKMMultipassRender renderer(pool);
        renderer.setName(ZWFormat(QStringLiteral("(owned by: %@)"), this));
        ZWXRenderContext context;
        // A fresh context per render: the background goes into colour parameter 0 and the
        // foreground into colour parameter 1.
        context.setRGBAValue(backgroundColor().rgba_sRGB(), ZWXStandardParamName(kZWXStandardParamKind_Color, 0));
        context.setRGBAValue(foregroundColor().rgba_sRGB(), ZWXStandardParamName(kZWXStandardParamKind_Color, 1));
        renderer.kmRenderTree(m_renderTree.get(), surface, KMRectMake(0, 0, width, height), &context, nullptr);
    } else {
        // Without a tree the pattern reads back a cleared surface.
        KMSurfaceClear(surface);
    }

    KMError error{};
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, pixelsWide, pixelsHigh, kKMPixelFormat_ARGB32, &error);
    if (!buffer) {
        ZWLog(QStringLiteral("** %s: could not create pixelbuffer (%i, %s)"), ZW_METHOD_NAME, int(error.code),
              error.message ? error.message : "");
        KMErrorFree(&error);
    } else if (!readBackSurface(surface, buffer, &error)) {
        // What the buffer holds after a failed read-back is not defined: it is neither kept nor drawn.
        ZWLog(QStringLiteral("** %s: unable to do readback for surface (%p, %p, err %i)"), ZW_METHOD_NAME,
              static_cast<const void*>(surface), static_cast<const void*>(buffer), int(error.code));
        KMErrorFree(&error);
        KMPixelBufferRelease(buffer);
        buffer = nullptr;
    }

    // The surface goes back to where it came from: the pool, or its own release.
    if (pool)
        pool->returnSurfaceToPool(surface);
    else
        KMSurfaceRelease(surface);
    return buffer;
}

ZWObjectPtr VivuTorvixPattern::copyObject() const
{
    // Creating through classInfo keeps a subclass's type; a plain pattern is used when that yields
    // none or not a pattern.
    auto copy = std::dynamic_pointer_cast<VivuTorvixPattern>(classInfo().create());
    if (!copy)
        copy = std::make_shared<VivuTorvixPattern>();
    // Copying through the setters marks the copy dirty, so the shared buffer retained below is
    // replaced on the copy's first kmPixelBuffer call.
    copy->setPatternSize(m_patternSize);
    copy->setPatternOffset(m_patternOffset);
    copy->setExtendMode(m_extendMode);
    copy->setBackgroundColor(m_bgColor);
    copy->setForegroundColor(m_fgColor);
    copy->setRenderTree(m_renderTree);
    copy->setTemplateName(m_templateName);
    copy->_setKMPixelBuffer(m_pixbuf);
    return copy;
}

bool VivuTorvixPattern::isEqual(const ZWObject& other) const
{
    if (this == &other)
        return true;
    const auto* o = dynamic_cast<const VivuTorvixPattern*>(&other);
    // Patterns of different classes never compare equal, even when one derives from the other.
    if (!o || o->classInfo().name() != classInfo().name())
        return false;
    // Geometry compared exactly (Qt's own == is fuzzy).
    if (o->m_patternSize.width() != m_patternSize.width() || o->m_patternSize.height() != m_patternSize.height() ||
        o->m_patternOffset.x() != m_patternOffset.x() || o->m_patternOffset.y() != m_patternOffset.y() ||
        o->m_extendMode != m_extendMode ||
        o->backgroundColor() != backgroundColor() || o->foregroundColor() != foregroundColor() ||
        o->m_templateName != m_templateName)
        return false;
    // Same tree object, or both null.
    if (o->m_renderTree == m_renderTree)
        return true;
    if (!o->m_renderTree || !m_renderTree)
        return false;
    // Equal, non-empty effect-file data is enough; an empty serialization falls through to the
    // content comparison.
    const QByteArray mine = m_renderTree->dotTorvixXMLData();
    if (!mine.isEmpty() && mine == o->m_renderTree->dotTorvixXMLData())
        return true;
    // Trees that differ in the tile size or offset they name (an archive names the pattern's own), or
    // whose metadata the effect file cannot carry (points and sizes decoded from archives), compare by
    // their nodes in the file's form and by their other metadata as the pattern reads it.
    return sameTreeContent(*m_renderTree, *o->m_renderTree);
}

void VivuTorvixPattern::encodeWithCoder(ZWCoder& coder) const
{
    // Size, offset and mode are always written; the colours only when set, so an unset colour
    // still reads as its default after decoding.
    coder.encodeSize(m_patternSize, kSizeKey);
    coder.encodePoint(m_patternOffset, kOffsetKey);
    coder.encodeInt32(qint32(m_extendMode), kExtendModeKey);
    if (m_bgColor.isValid())
        coder.encodeValue(QVariant::fromValue(m_bgColor), kBackgroundColorKey);
    if (m_fgColor.isValid())
        coder.encodeValue(QVariant::fromValue(m_fgColor), kForegroundColorKey);
    if (m_renderTree) {
        // setRenderTree adopts a tree's named geometry when decoding, so the archived tree names
        // the pattern's current size and offset.
        const std::shared_ptr<const GlyvexTree> tree = treeNamingGeometry(m_renderTree, m_patternSize, m_patternOffset);
        coder.encodeObject(std::const_pointer_cast<GlyvexTree>(tree), kRenderTreeKey);
    }
    if (!m_templateName.isNull())
        coder.encodeString(m_templateName, kTemplateNameKey);
}

bool VivuTorvixPattern::initWithCoder(ZWCoder& coder)
{
    // Decoding starts from a bare pattern, not from the values of a new one.
    m_patternSize = ZWDecodeFiniteSize(coder, kSizeKey, {});
    m_patternOffset = ZWDecodeFinitePoint(coder, kOffsetKey, {});
    // Reinterpreted as unsigned 32 bits before widening: a stored -1 decodes as 4294967295, not as
    // 64 set bits.
    m_extendMode = quint64(quint32(coder.decodeInt32(kExtendModeKey)));
    setBackgroundColor(ZWDecodeFiniteColor(coder, kBackgroundColorKey, {}));
    setForegroundColor(ZWDecodeFiniteColor(coder, kForegroundColorKey, {}));
    m_renderTree = nullptr;
    // Runs after size and offset are decoded, so a valid size or any offset named by the tree's
    // metadata replaces the decoded values.
    setRenderTree(coder.containsValueForKey(kRenderTreeKey) ? coder.decodeObjectOfClass<GlyvexTree>(kRenderTreeKey)
                                                            : nullptr);
    setTemplateName(coder.containsValueForKey(kTemplateNameKey) ? coder.decodeString(kTemplateNameKey) : QString());
    m_publishID = QString();
    // Drops any buffer; together with the dirty flag, the next kmPixelBuffer call renders from the
    // decoded state.
    _setKMPixelBuffer(nullptr);
    m_isDirty = true;
    return true;
}
