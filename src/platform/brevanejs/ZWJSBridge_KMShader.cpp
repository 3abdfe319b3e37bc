/*
 * Builds the script-facing shader from either one colour or a short list of Images, and turns it
 * into draw contexts for KMSurface's fills. Construction fixes the kind once. A colour gives a
 * solid-colour shader with no textures. A list copies each Image into a buffer in cairo's layout
 * and pairs the buffers with a premultiplied "over" compositing shader. createDrawContext later
 * fetches a texture from each held buffer, so the buffers live as long as the object and are
 * released in the destructor.
 */
#include "ZWJSBridge_KMShader.h"

#include "KMDrawing.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "ZWJSBridge_Color.h"
#include "ZWJSBridge_Image.h"
#include "ZWJSContext.h"

#include <vector>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_KMShader, ZWJSBridgeObject)

void ZWJSBridge_KMShader::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("kind"), &ZWJSBridge_KMShader::kind);
}

ZWJSBridge_KMShader::ZWJSBridge_KMShader(ZWJSContext* context, ZWObject* owner) : ZWJSBridgeObject(context, owner) {}

ZWJSBridge_KMShader::~ZWJSBridge_KMShader()
{
    // Buffers appended before a failing constructor call are released here too, since
    // initWithScriptArguments returns early without freeing them.
    KMShaderRelease(m_shader);
    for (KMPixelBufferRef buffer : m_textureBuffers)
        KMPixelBufferRelease(buffer);
}

bool ZWJSBridge_KMShader::initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // A colour is tried first, so any argument the colour reader accepts never reaches the list
    // path.
    if (const auto rgba = ZWJSBridge_Color::sRGBAFromArgument(arguments, 0)) {
        m_shader = KMCreateShader_SolidColor(KMRGBAMake((*rgba)[0], (*rgba)[1], (*rgba)[2], (*rgba)[3]));
        return true;
    }
    if (!arguments.jsValueAt(0).isArray()) {
        context.throwError(ZWJSErrorKind::TypeError,
                           QStringLiteral("new KMShader() takes a colour or a list of Images"));
        return false;
    }
    // The length first: a long list is refused before any of it is converted.
    const quint32 length = arguments.jsValueAt(0).property(QStringLiteral("length")).toUInt();
    // With a length of 0 or 9, toList() is skipped, and the empty list leads to the RangeError
    // below.
    const QVariantList items = length >= 1 && length <= kMaximumImageCount ? arguments.at(0).toList() : QVariantList();
    if (items.isEmpty() || items.size() > kMaximumImageCount) {
        context.throwError(ZWJSErrorKind::RangeError,
                           QStringLiteral("new KMShader() takes 1 to %1 Images").arg(kMaximumImageCount));
        return false;
    }
    for (const QVariant& item : items) {
        const auto image = std::dynamic_pointer_cast<ZWJSBridge_Image>(ZWObjectFromVariant<ZWObject>(item));
        // Anything that is not an Image, or an Image whose copy fails, ends construction with a
        // TypeError; m_shader stays null, so kind is empty.
        KMPixelBufferRef buffer = image ? image->copyBufferInCairoLayout() : nullptr;
        if (!buffer) {
            context.throwError(ZWJSErrorKind::TypeError,
                               QStringLiteral("new KMShader() takes a list of Images that are not empty"));
            return false;
        }
        m_textureBuffers.append(buffer);
    }
    m_shader = KMCreateCompositeShader_OverOp_Premult();
    return true;
}

QString ZWJSBridge_KMShader::kind() const
{
    if (!m_shader)
        return QString();
    return m_textureBuffers.isEmpty() ? QStringLiteral("solidColor") : QStringLiteral("over");
}

KMDrawContextRef ZWJSBridge_KMShader::createDrawContext() const
{
    if (!m_shader)
        return nullptr;
    KMDrawContextRef drawContext = KMDrawContextCreate();
    KMDrawContextSetShader(drawContext, m_shader);
    if (!m_textureBuffers.isEmpty()) {
        std::vector<KMTextureRef> textures;
        for (KMPixelBufferRef buffer : m_textureBuffers) {
            KMTextureRef texture = KMPixelBufferGetTexture(buffer);
            if (!texture) {
                // A texture that cannot be made fails the whole context, so a fill never runs with
                // fewer layers than the shader holds.
                KMDrawContextRelease(drawContext);
                return nullptr;
            }
            textures.push_back(texture);
        }
        KMTextureArrayRef array = KMTextureArrayCreateWithTextures(textures.data(), uint32_t(textures.size()));
        KMDrawContextSetTextureArray(drawContext, array);
        KMTextureArrayRelease(array);
    }
    return drawContext;
}
