#include "QBTFixedTextClip.h"

#include "QBTAppExporter.h"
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
    if (coder.decodeValueOfKinds(key, kZWNumberKinds, QStringLiteral("number"), &value) == ZWCoder::Outcome::Found)
        setFadeOutBottom(value.toBool());
}

void QBTFixedTextClip::setFadeOutBottom(bool fade)
{
    m_fadeOutBottom = fade;
    const std::shared_ptr<VivuLayer> layer = textLayer();
    const std::shared_ptr<VivuTextNode> node = textNode();
    if (node && node->fadeOutBottom() != fade) {
        node->setFadeOutBottom(fade);
        layer->ownedNodeWasModified(node);
    }
}

std::optional<QVariantMap> QBTFixedTextClip::exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter,
                                                                                     const QString& v, ZWError*)
{
    if (!renderUsingSystemFont())
        registerFontWithExporter(exporter);
    QString init = ZWFormat(QStringLiteral("%@.editable = NO;\n"
                                           "%@.selectable = NO;\n"
                                           "%@.userInteractionEnabled = NO;\n"
                                           "%@.scrollEnabled = NO;\n"
                                           "%@.backgroundColor = [UIColor colorWithWhite:0.0 alpha:0.0];\n"
                                           "%@.textContainerInset = UIEdgeInsetsMake(1, 1, 1, 1);\n"
                                           "%@.textContainer.lineFragmentPadding = 0.0;\n"
                                           // The view's content sticks to its top.
                                           "%@.contentMode = UIViewContentModeTop;\n"),
                            v, v, v, v, v, v, v, v);
    init += _writeIOSTextInitWithExporter(exporter, v);
    return QVariantMap{
        {kQBTAppExportKey_ViewClassName, QStringLiteral("UITextView")},
        {kQBTAppExportKey_ViewInitString, init},
        {QStringLiteral("additionalPrivateViewControllerProps"),
         ZWFormat(QStringLiteral("@property (nonatomic) NSMutableDictionary *%@TextAttrs;\n"), v)},
        {QStringLiteral("additionalLayoutUpdateCode"),
         m_fadeOutBottom ? ZWFormat(QStringLiteral("[[self class] applyFadeMaskToLabel:self.%@];\n"), v) : QString("")},
    };
}

std::optional<QString> QBTFixedTextClip::writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                                         const QString& c,
                                                                                         const QString& w,
                                                                                         const QString& t,
                                                                                         const QString& columnName)
{
    // The text base's branch, which ends with "}\n"; with the fade, the mask is applied again inside it.
    QString code =
        QBTExpandingTextClip::writeIOSTakeValuesFromDataSheetCodeWithExporter(exporter, c, w, t, columnName).value_or(QString());
    if (m_fadeOutBottom && code.endsWith(QLatin1String("}\n")))
        code.insert(code.size() - 2, ZWFormat(QStringLiteral("    [[self class] applyFadeMaskToLabel:%@];\n"), c));
    return code;
}
