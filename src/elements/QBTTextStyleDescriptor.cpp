#include "QBTTextStyleDescriptor.h"

#include "ZWCoder.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTTextStyleDescriptor, ZWObject)

QBTTextStyleDescriptor::QBTTextStyleDescriptor() : m_textShadow(std::make_shared<QBTShadow>()) {}

void QBTTextStyleDescriptor::defineProperties(ZWClassInfo& info)
{
    using T = QBTTextStyleDescriptor;
    info.addProperty("useSystemFont", &T::useSystemFont, &T::setUseSystemFont).archived("QBT::useSystemFont");
    info.addProperty("customFontFamily", &T::customFontFamily, &T::setCustomFontFamily).archived("QBT::fontFamily");
    info.addProperty("customFontPostscriptName", &T::customFontPostscriptName, &T::setCustomFontPostscriptName)
        .archived("QBT::fontPSName");
    info.addProperty("fontTraits", &T::fontTraits, &T::setFontTraits).archived("QBT::fontTraitsNS");
    info.addProperty("fontWeight", &T::fontWeight, &T::setFontWeight).archived("QBT::fontWeightCSS");
    info.addProperty("baseFontSizeInPoints", &T::baseFontSizeInPoints, &T::setBaseFontSizeInPoints)
        .archived("QBT::fontSizePt");
    info.addProperty("overrideFontSizeInGridUnits", &T::overrideFontSizeInGridUnits, &T::setOverrideFontSizeInGridUnits)
        .archived("QBT::overrideFontSizeInGridUnits", ZWArchiveOption::WhenSet);
    info.addProperty("lineSpacingInPoints", &T::lineSpacingInPoints, &T::setLineSpacingInPoints)
        .archived("QBT::lineSpacingPt");
    info.addProperty("kerningInPoints", &T::kerningInPoints, &T::setKerningInPoints).archived("QBT::kerningPt");
    info.addProperty("textShadowType", &T::textShadowType, &T::setTextShadowType).archived("QBT::textShadowType");
    // a copy has a text shadow of its own
    info.addProperty("textShadow", &T::textShadow, &T::setTextShadow)
        .archived("QBT::textShadow", ZWArchiveOption::WhenSet)
        .copied(ZWCopyMode::Deep);
}

ZWObjectPtr QBTTextStyleDescriptor::copyObject() const
{
    return copyWithProperties();
}

void QBTTextStyleDescriptor::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTTextStyleDescriptor::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
