#pragma once

#include "VivuDocumentTime.h"
#include "ZWColor.h"
#include "ZWObject.h"

#include <QString>
#include <QVariant>
#include <optional>

using VivuDocumentAssetType = quint64;
enum : VivuDocumentAssetType {
    VivuDocumentAssetTypeEmpty = 0,
    VivuDocumentAssetTypeText = 1,
    VivuDocumentAssetTypeJSONText = 16,
    VivuDocumentAssetTypeImage = 256,
    VivuDocumentAssetTypeShapes = 512,
    VivuDocumentAssetTypeEffectGraph = 768,
};

// "Empty", "Text", "JSON text", "Image", "Shapes", "Torvix effect"; "(Type: N)" for any other value.
QString VivuDisplayStringFromDocumentAssetType(VivuDocumentAssetType type);

// A one-line summary, with the colour to draw it in when it is not the usual one.
struct QBTAssetInfoLine {
    QString text;
    std::optional<ZWColor> color;
};

// An object that belongs to the project as a whole (a text, a JSON text, an image, vector shapes or an
// effect graph), named by its scene tag. The object is a string for the text types and a model object
// (ZWKMPixelBuffer, ZWStyledShape, GlyvexTree) for the others.
class QBTDocumentAsset : public ZWObject, public VivuDocumentAsset {
    ZW_OBJECT(QBTDocumentAsset, ZWObject)
public:
    QBTDocumentAsset() = default;
    static void defineProperties(ZWClassInfo& info);

    qint64 tag() const override { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    VivuDocumentAssetType documentAssetType() const { return m_type; }
    void setDocumentAssetType(VivuDocumentAssetType type) { m_type = type; }
    QString exportName() const { return m_exportName; }
    void setExportName(const QString& name) { m_exportName = name; }
    // A QString or a ZWObjectPtr; invalid when the asset holds nothing.
    QVariant assetValue() const { return m_object; }
    void setAssetValue(const QVariant& value) { m_object = value; }
    // The object, when the asset holds a model object.
    std::shared_ptr<ZWObject> assetObject() const override;
    void setAssetObject(const ZWObjectPtr& object) { m_object = object ? ZWVariant(object) : QVariant(); }

    // "<type word> asset: <export name>", "(No export name)" without one.
    QString displayTitle() const;
    // "No value" (half-transparent black) without an object; the size of an image, the node count of
    // an effect, the number of shapes, else the text's length in characters.
    QBTAssetInfoLine displayShortInfoString() const;
    // Loads the object of the asset's type from the file; false keeps the previous object.
    bool loadAssetObjectFromPath(const QString& path);
    // 256, 768 and 512 for exactly ZWKMPixelBuffer, GlyvexTree and ZWStyledShape; 1 for any other class.
    static VivuDocumentAssetType documentAssetTypeForClass(const ZWClassInfo& info);

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    QString description() const override;

private:
    qint64 m_tag = 0;
    VivuDocumentAssetType m_type = VivuDocumentAssetTypeEmpty;
    QString m_exportName;
    QVariant m_object;
};
