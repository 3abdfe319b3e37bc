/*
 * Stores what an effect tree reads while rendering: texture handles keyed by index, and named
 * parameters held in one map of numbers and one map of colours. The plist methods turn those two
 * maps into a dictionary and back. Numbers stay numbers and colours become four-element lists.
 * Taking a plist entry into one map removes that name from the other. ZWXStandardParamName builds
 * the fixed slider and colour names.
 */
#include "ZWXRenderContext.h"

ZW_DEFINE_CLASS(ZWXRenderContext, ZWObject)

void ZWXRenderContext::setKMTexture(KMTextureRef texture, qint64 index)
{
    // A null handle removes the index, so textureIndexes lists only indexes that hold a texture.
    if (texture)
        m_textures.insert(index, texture);
    else
        m_textures.remove(index);
}

void ZWXRenderContext::setDoubleValue(double value, const QString& parameterName)
{
    m_doubles.insert(parameterName, value);
}

double ZWXRenderContext::doubleValueForParameterNamed(const QString& parameterName) const
{
    return m_doubles.value(parameterName, 0.0);
}

void ZWXRenderContext::setRGBAValue(const RGBA& value, const QString& parameterName)
{
    m_colours.insert(parameterName, value);
}

ZWXRenderContext::RGBA ZWXRenderContext::rgbaValueForParameterNamed(const QString& parameterName) const
{
    return m_colours.value(parameterName, RGBA{0, 0, 0, 0});
}

QVariantMap ZWXRenderContext::parameterPlistDictionary() const
{
    QVariantMap plist;
    for (auto it = m_doubles.constBegin(); it != m_doubles.constEnd(); ++it)
        plist.insert(it.key(), it.value());
    for (auto it = m_colours.constBegin(); it != m_colours.constEnd(); ++it)
        plist.insert(it.key(), QVariantList{it.value()[0], it.value()[1], it.value()[2], it.value()[3]});
    return plist;
}

void ZWXRenderContext::takeParametersFromPlistDictionary(const QVariantMap& plist)
{
    for (auto it = plist.constBegin(); it != plist.constEnd(); ++it) {
        const QVariant& value = it.value();
        if (value.typeId() == QMetaType::QVariantList) {
            const QVariantList list = value.toList();
            // A list counts as a colour only with exactly four elements that all convert to
            // double; otherwise the entry is skipped and both maps keep what they had.
            if (list.size() != 4)
                continue;
            RGBA rgba{};
            bool ok = true;
            for (int i = 0; i < 4 && ok; ++i)
                rgba[i] = list.at(i).toDouble(&ok);
            if (ok) {
                m_doubles.remove(it.key());
                m_colours.insert(it.key(), rgba);
            }
            continue;
        }
        const int type = value.typeId();
        // Integers and booleans count as numbers too (true becomes 1.0); strings and other types
        // are skipped even when they hold numeric text.
        if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
            type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong ||
            type == QMetaType::Bool) {
            m_colours.remove(it.key());
            m_doubles.insert(it.key(), value.toDouble());
        }
    }
}

bool ZWXRenderContext::isEqual(const ZWObject& other) const
{
    const auto* o = dynamic_cast<const ZWXRenderContext*>(&other);
    return o && o->m_textures == m_textures && o->m_doubles == m_doubles && o->m_colours == m_colours;
}

QString ZWXStandardParamName(qint64 kind, qint64 index)
{
    // For example kind 256 with index 2 gives "Slider 3", while index 8 or a negative index gives
    // a null string.
    if (kind == kZWXStandardParamKind_Slider && index >= 0 && index < 8)
        return QStringLiteral("Slider %1").arg(index + 1);
    if (kind == kZWXStandardParamKind_Color && index >= 0 && index < 2)
        return QStringLiteral("Color %1").arg(index + 1);
    return QString();
}
