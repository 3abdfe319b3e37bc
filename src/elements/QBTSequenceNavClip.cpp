#include "QBTSequenceNavClip.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTSequenceNavClip, QBTClipBaseElement)
ZW_DEFINE_CLASS(QBTRoundScreenSequenceNavClip, QBTSequenceNavClip)

void QBTSequenceNavClip::defineProperties(ZWClassInfo& info)
{
    using T = QBTSequenceNavClip;
    info.addProperty("navType", &T::navType, &T::setNavType)
        .archived("QBT::navType")
        .options({{QStringLiteral("Dots"), quint64(NavTypeDots)}, {QStringLiteral("Page number"), quint64(NavTypePageNumber)}});
}

void QBTSequenceNavClip::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTSequenceNavClip::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
