/*
 * Registers the script parameter's properties with its class info, and that one list drives
 * archiving, decoding and copying.
 */
#include "VivuScriptParameter.h"

#include "ZWCoder.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuScriptParameter, ZWObject)

void VivuScriptParameter::defineProperties(ZWClassInfo& info)
{
    // A copy takes the name, the expression, the slider range and the stored value; not the owner or
    // the temporary override.
    using T = VivuScriptParameter;
    info.addProperty("name", &T::name, &T::setName).archived("name");
    info.addProperty("javaScriptExpression", &T::javaScriptExpression, &T::setJavaScriptExpression)
        .archived("javaScriptExpression");
    // The slider bounds use the private one-bound setters here, while callers set both bounds at
    // once with setSliderMin.
    info.addProperty("sliderMin", &T::sliderMin, &T::setSliderMinimum).archived("sliderMin").readOnly();
    info.addProperty("sliderMax", &T::sliderMax, &T::setSliderMaximum).archived("sliderMax").readOnly();
    info.addProperty("doubleValue", &T::doubleValue, &T::setDoubleValue).archived("doubleValue");
    // Registered without an archive key, so the override flag is neither archived nor copied.
    info.addProperty("hasTemporaryOverrideValue", &T::hasTemporaryOverrideValue, &T::setHasTemporaryOverrideValue)
        .notCopied();
}

void VivuScriptParameter::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuScriptParameter::initWithCoder(ZWCoder& coder)
{
    // Decoding fails when the base class or any registered property fails to decode.
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

ZWObjectPtr VivuScriptParameter::copyObject() const
{
    return copyWithProperties();
}
