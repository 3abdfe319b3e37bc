/*
 * Exposes a cairo bitmap to scripts as a Canvas object with width, height and name properties and
 * a getContext operation. The bitmap comes either from the host through the constructor or from
 * initWithScriptArguments for `new Canvas(w, h)`. The drawing context is made on first request by
 * context2D, cached in m_context2D, and flushed into the bitmap by finishContext, which the
 * destructor also runs.
 */
#include "ZWJSBridge_2DCanvas.h"

#include "ZWCairoBitmap.h"
#include "ZWCoder.h"
#include "ZWJSBridge_2DCanvasContext.h"
#include "ZWJSContext.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_2DCanvas, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_2DCanvas,
    {"getContext", &ZWJSBridge_2DCanvas::zwjsCallGetContext},
)

void ZWJSBridge_2DCanvas::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("width"), &ZWJSBridge_2DCanvas::width);
    info.addProperty(QStringLiteral("height"), &ZWJSBridge_2DCanvas::height);
    info.addProperty(QStringLiteral("name"), &ZWJSBridge_2DCanvas::name);
}

ZWJSBridge_2DCanvas::ZWJSBridge_2DCanvas(ZWJSContext* context, ZWObject* owner, std::shared_ptr<ZWCairoBitmap> bitmap,
                                         const QString& name)
    : ZWJSBridgeObject(context, owner), m_bitmap(std::move(bitmap)), m_name(name)
{
}

ZWJSBridge_2DCanvas::~ZWJSBridge_2DCanvas()
{
    // Pushes any drawing still pending in the context into the bitmap before the canvas goes away.
    finishContext();
}

bool ZWJSBridge_2DCanvas::initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context)
{
    const double w = arguments.numberAt(0);
    const double h = arguments.numberAt(1);
    ZWError error;
    // Fewer than two arguments, or a side below 1 (NaN included), leaves m_bitmap empty so the
    // RangeError below fires; otherwise sides are floored, e.g. 10.7 by 3.2 asks for a 10 by 3
    // bitmap, and a failed create also leaves it null.
    if (arguments.count() >= 2 && w >= 1 && h >= 1)
        m_bitmap = ZWCairoBitmap::create(QSizeF(std::floor(w), std::floor(h)), &error);
    if (!m_bitmap) {
        context.throwError(ZWJSErrorKind::RangeError,
                           QStringLiteral("new Canvas() takes a width and a height of at least 1 pixel within the "
                                          "image limits"));
        return false;
    }
    return true;
}

int ZWJSBridge_2DCanvas::width() const
{
    // A canvas with no bitmap reports 0 for both sides.
    return m_bitmap ? int(m_bitmap->pixelsWide()) : 0;
}

int ZWJSBridge_2DCanvas::height() const
{
    return m_bitmap ? int(m_bitmap->pixelsHigh()) : 0;
}

std::shared_ptr<ZWJSBridge_2DCanvasContext> ZWJSBridge_2DCanvas::context2D()
{
    // Made once and then cached; the canvas hands the context a shared pointer to itself, which
    // the context keeps only weakly (it reads it with lock()), so no ownership cycle forms. A
    // failed create leaves m_context2D null, and the next call tries again.
    if (!m_context2D && m_bitmap && m_bitmap->isValid())
        m_context2D = ZWJSBridge_2DCanvasContext::create(
            context(), owner(), m_bitmap, std::dynamic_pointer_cast<ZWJSBridge_2DCanvas>(weak_from_this().lock()));
    return m_context2D;
}

void ZWJSBridge_2DCanvas::finishContext()
{
    if (m_context2D)
        m_context2D->flush();
}

QVariant ZWJSBridge_2DCanvas::zwjsCallGetContext(const ZWJSArguments& arguments, ZWJSContext&)
{
    // Any kind but exactly "2d", including no argument, answers null.
    if (arguments.textAt(0) != QLatin1String("2d"))
        return ZWNullValue();
    auto context = context2D();
    return context ? ZWVariant(context) : ZWNullValue();
}
