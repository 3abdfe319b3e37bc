/*
 * Describes and stores one project-wide asset: a type code, a scene tag, an optional export name
 * and a value that is either a QString or a model object held in a QVariant. defineProperties
 * registers these four values as properties. encodeWithCoder and initWithCoder archive them
 * through that property table, after the superclass's own data, so a new archived value needs only
 * an entry there. The display helpers read the type and the value to build titles and one-line
 * summaries. loadAssetObjectFromPath replaces the value from a file according to the current type,
 * so the type must be set before loading.
 */
#include "QBTDocumentAsset.h"

#include "GlyvexTree.h"
#include "KMPixelBuffer.h"
#include "QBTScriptFileAccess.h"
#include "ZWClassInfo.h"
#include "ZWCoder.h"
#include "ZWKMPixelBuffer.h"
#include "ZWStyledShape.h"

#include <QFile>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTDocumentAsset, ZWObject)

void QBTDocumentAsset::defineProperties(ZWClassInfo& info)
{
    using T = QBTDocumentAsset;
    // The archive keys are fixed strings that decodeProperties looks up by name, so changing one
    // means archives written with the old key no longer supply that value.
    info.addProperty("tag", &T::tag, &T::setTag).archived("Vivu::tag");
    info.addProperty("assetType", &T::documentAssetType, &T::setDocumentAssetType).archived("Vivu::assetType");
    // Unlike tag and type, the export name is archived with ZWArchiveOption::WhenSet.
    info.addProperty("exportName", &T::exportName, &T::setExportName)
        .archived("Vivu::exportName", ZWArchiveOption::WhenSet);
    // The value is declared as accepting only text or object kinds, the two forms m_object takes.
    info.addProperty("assetObject", &T::assetValue, &T::setAssetValue)
        .accepting(ZWValueKinds(ZWValueKind::Text) | ZWValueKind::Object)
        .archived("Vivu::assetObject", ZWArchiveOption::WhenSet);
}

QString VivuDisplayStringFromDocumentAssetType(VivuDocumentAssetType type)
{
    switch (type) {
    case VivuDocumentAssetTypeEmpty:
        return QStringLiteral("Empty");
    case VivuDocumentAssetTypeText:
        return QStringLiteral("Text");
    case VivuDocumentAssetTypeJSONText:
        return QStringLiteral("JSON text");
    case VivuDocumentAssetTypeImage:
        return QStringLiteral("Image");
    case VivuDocumentAssetTypeShapes:
        return QStringLiteral("Shapes");
    case VivuDocumentAssetTypeEffectGraph:
        return QStringLiteral("Torvix effect");
    default:
        return QStringLiteral("(Type: %1)").arg(type);
    }
}

std::shared_ptr<ZWObject> QBTDocumentAsset::assetObject() const
{
    return ZWObjectFromVariant(m_object);
}

QString QBTDocumentAsset::displayTitle() const
{
    // For an image named "logo" this gives "Image asset: logo". A null name prints "(No export
    // name)", but an empty non-null QString prints nothing after the colon, because only isNull is
    // tested.
    return QStringLiteral("%1 asset: %2")
        .arg(VivuDisplayStringFromDocumentAssetType(m_type),
             m_exportName.isNull() ? QStringLiteral("(No export name)") : m_exportName);
}

QBTAssetInfoLine QBTDocumentAsset::displayShortInfoString() const
{
    // This is fetched before the test because the test needs it: a variant that holds an object
    // pointer which converts to null counts as "No value", just like an invalid variant.
    const ZWObjectPtr object = assetObject();
    if (!m_object.isValid() || (m_object.canConvert<ZWObjectPtr>() && !object))
        return {QStringLiteral("No value"), ZWColor::colorWithWhite(0.0, 0.5)};
    // An image asset whose object is not a pixel buffer, or whose buffer has no pixels, reports
    // "Size 0 x 0 px" instead of failing.
    if (m_type == VivuDocumentAssetTypeImage) {
        const auto buffer = std::dynamic_pointer_cast<ZWKMPixelBuffer>(object);
        const KMPixelBufferRef pixels = buffer ? buffer->kmPixelBuffer() : nullptr;
        return {QStringLiteral("Size %1 x %2 px")
                    .arg(pixels ? KMPixelBufferGetWidth(pixels) : 0)
                    .arg(pixels ? KMPixelBufferGetHeight(pixels) : 0),
                std::nullopt};
    }
    // A tree of 5 nodes gives "Effect with 5 nodes"; an object that is not a tree counts 0.
    if (m_type == VivuDocumentAssetTypeEffectGraph) {
        const auto tree = std::dynamic_pointer_cast<GlyvexTree>(object);
        return {QStringLiteral("Effect with %1 nodes").arg(tree ? tree->allNodes().size() : 0), std::nullopt};
    }
    // Shapes are recognised by the object's class rather than by m_type, so a styled shape under
    // any type other than image or effect also reports its segments.
    if (const auto shape = std::dynamic_pointer_cast<ZWStyledShape>(object))
        return {QStringLiteral("Shape with %1 segments").arg(shape->numberOfSegments()), std::nullopt};
    // The count is in QString UTF-16 code units of the value's string conversion, so "héllo"
    // counts 5 but a single emoji counts 2.
    return {QStringLiteral("%1 characters").arg(m_object.toString().size()), std::nullopt};
}

bool QBTDocumentAsset::loadAssetObjectFromPath(const QString& path)
{
    // An empty path fails without touching the current value.
    if (path.isEmpty())
        return false;
    // Images go through the pixel-buffer loader, which opens the path itself, so the size cap
    // below does not apply to them.
    if (m_type == VivuDocumentAssetTypeImage) {
        ZWError error;
        auto buffer = ZWKMPixelBuffer::createWithContentsOfFile(path, {}, &error);
        if (!buffer)
            return false;
        setAssetObject(buffer);
        return true;
    }
    // Text and effect files are read whole, up to the size scripts may load.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reading one byte past the limit tells a file of exactly the limit (accepted) apart from a
    // longer one (rejected), with no separate size query.
    const QByteArray bytes = file.read(QBTScriptFileAccess::kMaximumFileSize + 1);
    // A read error also fails; the previous value stays.
    if (bytes.size() > QBTScriptFileAccess::kMaximumFileSize || file.error() != QFileDevice::NoError)
        return false;
    // Effect data that does not parse as a tree fails, and the asset keeps its previous value.
    if (m_type == VivuDocumentAssetTypeEffectGraph) {
        auto tree = GlyvexTree::treeFromDotTorvixXMLData(bytes, nullptr);
        if (!tree)
            return false;
        setAssetObject(tree);
        return true;
    }
    // Every other type, including empty and JSON text, stores the bytes decoded as UTF-8; m_type
    // is left unchanged.
    m_object = QString::fromUtf8(bytes);
    return true;
}

VivuDocumentAssetType QBTDocumentAsset::documentAssetTypeForClass(const ZWClassInfo& info)
{
    if (&info == &ZWKMPixelBuffer::staticClassInfo())
        return VivuDocumentAssetTypeImage;
    if (&info == &GlyvexTree::staticClassInfo())
        return VivuDocumentAssetTypeEffectGraph;
    if (&info == &ZWStyledShape::staticClassInfo())
        return VivuDocumentAssetTypeShapes;
    return VivuDocumentAssetTypeText;
}

void QBTDocumentAsset::encodeWithCoder(ZWCoder& coder) const
{
    // The superclass data comes first, then the properties. initWithCoder reads in the same order
    // and stops at the first failing step, because && short-circuits.
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTDocumentAsset::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

QString QBTDocumentAsset::description() const
{
    // For example: "<QBTDocumentAsset: Text asset: intro -- tag 42>".
    return QStringLiteral("<QBTDocumentAsset: %1 -- tag %2>").arg(displayTitle()).arg(m_tag);
}
