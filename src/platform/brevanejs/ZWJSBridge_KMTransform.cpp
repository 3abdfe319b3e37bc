/*
 * Exposes a 3D transform of the rendering framework to scripts, holding one owned transform that
 * every method reads or changes in place. Construction and concat copy matrices by value from
 * other objects, so two script objects never share a transform. Numeric arguments go through
 * readNumbers, which fills an array of defaults that the caller prepares. The point and distance
 * methods return three-element lists.
 */
#include "ZWJSBridge_KMTransform.h"

#include "ZWJSContext.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_KMTransform, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_KMTransform,
    {"translate", &ZWJSBridge_KMTransform::zwjsCallTranslate},
    {"scale", &ZWJSBridge_KMTransform::zwjsCallScale},
    {"rotate", &ZWJSBridge_KMTransform::zwjsCallRotate},
    {"concat", &ZWJSBridge_KMTransform::zwjsCallConcat},
    {"invert", &ZWJSBridge_KMTransform::zwjsCallInvert},
    {"copy", &ZWJSBridge_KMTransform::zwjsCallCopy},
    {"transformPoint", &ZWJSBridge_KMTransform::zwjsCallTransformPoint},
    {"transformDistance", &ZWJSBridge_KMTransform::zwjsCallTransformDistance},
)

void ZWJSBridge_KMTransform::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("matrix"), &ZWJSBridge_KMTransform::matrixList);
}

ZWJSBridge_KMTransform::ZWJSBridge_KMTransform(ZWJSContext* context, ZWObject* owner, KMTransform3DRef transform)
    : ZWJSBridgeObject(context, owner),
      m_transform(transform ? KMTransform3DCopy(transform) : KMTransform3DCreateIdentity())
{
}

ZWJSBridge_KMTransform::~ZWJSBridge_KMTransform()
{
    KMTransform3DRelease(m_transform);
}

KM4x4Matrix ZWJSBridge_KMTransform::matrix() const
{
    KM4x4Matrix m;
    KMTransform3DGetMatrix(m_transform, &m);
    return m;
}

QVariantList ZWJSBridge_KMTransform::matrixList() const
{
    const KM4x4Matrix m = matrix();
    QVariantList list;
    // Sixteen entries, in the order the matrix stores them.
    for (double v : m.m)
        list << v;
    return list;
}

namespace {

// Reads `required` numbers, then up to `optional` more (missing ones take their defaults). False
// after a TypeError when one is missing or not a finite number.
bool readNumbers(const ZWJSArguments& arguments, int required, int optional, double* values, ZWJSContext& context,
                 const char* function)
{
    for (int i = 0; i < required + optional; ++i) {
        // Optional slots that are absent or undefined keep the caller's default: translate(3, 4)
        // leaves v[2] at 0, and rotate(1) keeps the axis (0, 0, 1).
        if (i >= required && (i >= arguments.count() || arguments.jsValueAt(i).isUndefined()))
            continue;
        const double v = arguments.isNumberAt(i) ? arguments.numberAt(i) : std::nan("");
        if (!std::isfinite(v)) {
            // The message states the accepted count, such as "rotate() takes 1 to 4 finite
            // numbers".
            context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("%1() takes %2 finite numbers")
                                                             .arg(QLatin1String(function))
                                                             .arg(optional ? QStringLiteral("%1 to %2").arg(required).arg(required + optional)
                                                                           : QString::number(required)));
            return false;
        }
        values[i] = v;
    }
    return true;
}

std::optional<KM4x4Matrix> matrixFromList(const QVariant& value)
{
    // Only a list of exactly sixteen entries, each a finite Double, is accepted; anything else
    // yields nullopt, so the constructor throws its TypeError.
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    if (list.size() != 16)
        return std::nullopt;
    KM4x4Matrix m;
    for (int i = 0; i < 16; ++i) {
        if (list.at(i).typeId() != QMetaType::Double || !std::isfinite(list.at(i).toDouble()))
            return std::nullopt;
        m.m[i] = list.at(i).toDouble();
    }
    return m;
}

} // namespace

bool ZWJSBridge_KMTransform::initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // No argument, null or undefined keeps the identity the constructor set.
    if (arguments.isEmpty() || arguments.isNullOrUndefinedAt(0))
        return true;
    if (auto other = arguments.bridgeObjectAt<ZWJSBridge_KMTransform>(0)) {
        const KM4x4Matrix m = other->matrix();
        // The matrix is copied rather than the other transform object, so later changes to either
        // do not affect the other.
        KMTransform3DSetMatrix(m_transform, &m);
        return true;
    }
    if (const auto m = matrixFromList(arguments.at(0))) {
        KMTransform3DSetMatrix(m_transform, &*m);
        return true;
    }
    context.throwError(ZWJSErrorKind::TypeError,
                       QStringLiteral("new KMTransform() takes nothing, a KMTransform or sixteen finite numbers"));
    return false;
}

QVariant ZWJSBridge_KMTransform::zwjsCallTranslate(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[3] = {0, 0, 0};
    if (readNumbers(arguments, 2, 1, v, context, "translate"))
        KMTransform3DTranslate(m_transform, v[0], v[1], v[2]);
    return {};
}

QVariant ZWJSBridge_KMTransform::zwjsCallScale(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // Scale defaults to 1 on z, so a two-argument scale leaves depth unchanged.
    double v[3] = {1, 1, 1};
    if (readNumbers(arguments, 2, 1, v, context, "scale"))
        KMTransform3DScale(m_transform, v[0], v[1], v[2]);
    return {};
}

QVariant ZWJSBridge_KMTransform::zwjsCallRotate(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // The first number is the angle, and the axis defaults to z.
    double v[4] = {0, 0, 0, 1};
    if (readNumbers(arguments, 1, 3, v, context, "rotate"))
        KMTransform3DRotate(m_transform, v[0], v[1], v[2], v[3]);
    return {};
}

QVariant ZWJSBridge_KMTransform::zwjsCallConcat(const ZWJSArguments& arguments, ZWJSContext& context)
{
    auto other = arguments.bridgeObjectAt<ZWJSBridge_KMTransform>(0);
    if (!other) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("concat() takes a KMTransform"));
        return {};
    }
    const KM4x4Matrix m = other->matrix(); // by value: concatenating a transform with itself is fine
    KMTransform3DConcatMatrix(m_transform, &m);
    return {};
}

QVariant ZWJSBridge_KMTransform::zwjsCallInvert(const ZWJSArguments&, ZWJSContext&)
{
    // The layer's invert result is returned directly as the script's boolean.
    return KMTransform3DInvert(m_transform);
}

QVariant ZWJSBridge_KMTransform::zwjsCallCopy(const ZWJSArguments&, ZWJSContext& context)
{
    // The new object keeps this one's owner, and its constructor copies m_transform rather than
    // sharing it.
    return ZWVariant(std::make_shared<ZWJSBridge_KMTransform>(&context, owner(), m_transform));
}

QVariant ZWJSBridge_KMTransform::zwjsCallTransformPoint(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[3] = {0, 0, 0};
    if (!readNumbers(arguments, 2, 1, v, context, "transformPoint"))
        return {};
    // The three numbers are transformed in place and returned as the list; a missing z counts as
    // 0.
    KMTransform3DTransformVector(m_transform, &v[0], &v[1], &v[2]);
    return QVariantList{v[0], v[1], v[2]};
}

QVariant ZWJSBridge_KMTransform::zwjsCallTransformDistance(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[3] = {0, 0, 0};
    if (!readNumbers(arguments, 2, 1, v, context, "transformDistance"))
        return {};
    // Arguments are read the same way as in transformPoint; only the layer's call differs.
    KMTransform3DTransformDistance(m_transform, &v[0], &v[1], &v[2]);
    return QVariantList{v[0], v[1], v[2]};
}
