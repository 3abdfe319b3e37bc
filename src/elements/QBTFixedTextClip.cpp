/*
 * Archives the fixed text's fade-out flag and pushes it onto the text node, on top of the
 * expanding text's behaviour. The flag has one entry in the property table. Encoding and decoding
 * run the expanding text's steps first and then this level's table, and setting the flag updates
 * the node so that drawing follows it.
 */
#include "QBTFixedTextClip.h"

#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWCoder.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTFixedTextClip, QBTExpandingTextClip)

QBTFixedTextClip::QBTFixedTextClip() = default;
QBTFixedTextClip::~QBTFixedTextClip() = default;

void QBTFixedTextClip::defineProperties(ZWClassInfo& info)
{
    using T = QBTFixedTextClip;
    info.addProperty("fadeOutBottom", &T::fadeOutBottom, &T::setFadeOutBottom)
        .archived("QBT::fadeOutBottom", &T::encodeFadeOutBottom, &T::decodeFadeOutBottom)
        .inspectable();
}

void QBTFixedTextClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTExpandingTextClip::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTFixedTextClip::initWithCoder(ZWCoder& coder)
{
    // Decoding fails when the parent's keys, this level's properties or the coder itself report a
    // failure. The short circuit skips this level's properties once the parent has failed.
    return QBTExpandingTextClip::initWithCoder(coder) && decodeProperties(coder, staticClassInfo()) &&
           !coder.hasFailed();
}

void QBTFixedTextClip::encodeFadeOutBottom(ZWCoder& coder, const QString& key) const
{
    coder.encodeValue(QVariant(m_fadeOutBottom), key);
}

void QBTFixedTextClip::decodeFadeOutBottom(ZWCoder& coder, const QString& key)
{
    QVariant value;
    // A missing key or a value of another kind leaves the current flag as it is (false on a new
    // element); any nonzero number reads as true.
    if (coder.decodeValueOfKinds(key, kZWNumberKinds, QStringLiteral("number"), &value) == ZWCoder::Outcome::Found)
        setFadeOutBottom(value.toBool());
}

void QBTFixedTextClip::setFadeOutBottom(bool fade)
{
    m_fadeOutBottom = fade;
    const std::shared_ptr<VivuLayer> layer = textLayer();
    const std::shared_ptr<VivuTextNode> node = textNode();
    // The node and its layer are only touched when the node's flag differs, so setting the same
    // value again sends no modification; without a node only the field changes.
    if (node && node->fadeOutBottom() != fade) {
        node->setFadeOutBottom(fade);
        layer->ownedNodeWasModified(node);
    }
}
