#pragma once

#include "KMTypes.h"
#include "ZWObject.h"

#include <QMap>
#include <QString>
#include <QVariantMap>
#include <array>

// What an effect tree reads while it renders: input textures by index, and numbers and colours by
// parameter name. Textures are the rendering layer's texture handles, held without being owned (a
// texture belongs to its surface or pixel buffer, which outlives the render).
class ZWXRenderContext : public ZWObject {
    ZW_OBJECT(ZWXRenderContext, ZWObject)
public:
    using RGBA = std::array<double, 4>;

    ZWXRenderContext() = default;

    // None clears the index.
    void setKMTexture(KMTextureRef texture, qint64 index);
    KMTextureRef kmTextureAtIndex(qint64 index) const { return m_textures.value(index, nullptr); }
    QList<qint64> textureIndexes() const { return m_textures.keys(); }

    void setDoubleValue(double value, const QString& parameterName);
    // 0 for a parameter without a number.
    double doubleValueForParameterNamed(const QString& parameterName) const;
    bool hasDoubleValueForParameterNamed(const QString& parameterName) const { return m_doubles.contains(parameterName); }
    // Components 0…1, red, green, blue, alpha.
    void setRGBAValue(const RGBA& value, const QString& parameterName);
    // All zero for a parameter without a colour.
    RGBA rgbaValueForParameterNamed(const QString& parameterName) const;
    bool hasRGBAValueForParameterNamed(const QString& parameterName) const { return m_colours.contains(parameterName); }

    // The parameters as a property list: each number under its name, each colour as a list of four
    // numbers. Empty when no parameter is set.
    QVariantMap parameterPlistDictionary() const;
    // Takes the numbers and colours of such a list; entries of any other form are skipped.
    void takeParametersFromPlistDictionary(const QVariantMap& plist);

    ZWObjectPtr copyObject() const override { return std::make_shared<ZWXRenderContext>(*this); }
    bool isEqual(const ZWObject& other) const override;

private:
    QMap<qint64, KMTextureRef> m_textures;
    QMap<QString, double> m_doubles;
    QMap<QString, RGBA> m_colours;
};

// Kinds of standard effect parameters.
enum : qint64 {
    kZWXStandardParamKind_Slider = 256, // index 0…7: "Slider 1" … "Slider 8"
    kZWXStandardParamKind_Color = 512,  // index 0…1: "Color 1", "Color 2"
};

// The name of a standard parameter of an effect tree; a null string for an unknown kind or index.
QString ZWXStandardParamName(qint64 kind, qint64 index);
