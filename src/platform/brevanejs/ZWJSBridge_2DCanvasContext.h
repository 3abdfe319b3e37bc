#pragma once

#include "ZWCanvasFont.h"
#include "ZWJSBridgeObject.h"

#include <array>
#include <vector>

#include <cairo.h>

class ZWCairoBitmap;
class ZWJSBridge_2DCanvas;
class ZWJSBridge_CanvasGradient;
class ZWJSBridge_CanvasPattern;

// The 2D drawing context of a script canvas (getContext('2d')): the web's canvas drawing interface,
// drawn with cairo into the canvas's bitmap.
//
//   state        save(), restore()
//   transforms   scale, rotate, translate, transform, setTransform(a, b, c, d, e, f) / setTransform(),
//                resetTransform, getTransform() → {a, b, c, d, e, f}
//   styles       fillStyle, strokeStyle (colour text, Color object, gradient or pattern),
//                createLinearGradient, createRadialGradient, createPattern, globalAlpha,
//                globalCompositeOperation, imageSmoothingEnabled
//   lines        lineWidth, lineCap, lineJoin, miterLimit, setLineDash, getLineDash, lineDashOffset
//   rectangles   clearRect, fillRect, strokeRect
//   paths        beginPath, closePath, moveTo, lineTo, quadraticCurveTo, bezierCurveTo, arcTo, arc,
//                ellipse, rect, fill([rule]), stroke(), clip([rule]), isPointInPath(x, y[, rule]),
//                isPointInStroke(x, y)
//   text         font, textAlign, textBaseline, fillText, strokeText (x, y[, maxWidth]), measureText
//   pictures     drawImage(image, dx, dy[, dw, dh]) and drawImage(image, sx, sy, sw, sh, dx, dy, dw, dh)
//                with an Image or a Canvas
//
// Web rules the scripts rely on hold: calls with a number that is not finite do nothing; values a
// property cannot take leave it unchanged; too few arguments throw a TypeError; a negative radius
// throws a RangeError. Shapes drawn with a composite operation that the web defines over the whole
// canvas ("copy", "source-in", "source-out", "destination-in", "destination-atop") are drawn that
// way. Shadows are not drawn.
class ZWJSBridge_2DCanvasContext : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_2DCanvasContext, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_2DCanvasContext)
public:
    // The context of `canvas` (held weakly), drawing into `bitmap`. Null when the bitmap cannot be
    // drawn into.
    static std::shared_ptr<ZWJSBridge_2DCanvasContext> create(ZWJSContext* context, ZWObject* owner,
                                                              std::shared_ptr<ZWCairoBitmap> bitmap,
                                                              const std::shared_ptr<ZWJSBridge_2DCanvas>& canvas);
    explicit ZWJSBridge_2DCanvasContext(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);
    ~ZWJSBridge_2DCanvasContext() override;

    static QString staticConstructorName() { return QStringLiteral("CanvasRenderingContext2D"); }
    QString constructorName() const override { return staticConstructorName(); }

    std::shared_ptr<ZWCairoBitmap> bitmap() const { return m_bitmap; }
    // The cairo operator of a web composite operation name ("source-over", "multiply", …); false for a
    // name the web does not define.
    static bool compositeOperatorNamed(const QString& name, cairo_operator_t* op);
    // Flushes the drawing into the bitmap.
    void flush();
    // The pixels as a cairo surface for drawing them elsewhere, current with everything drawn so far
    // (a new reference; the caller destroys it).
    cairo_surface_t* referenceSurfaceForReading();

    // --- script functions -------------------------------------------------------------------------
    QVariant zwjsCallSave(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallRestore(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallScale(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallRotate(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallTranslate(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallTransform(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallSetTransform(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallResetTransform(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetTransform(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallCreateLinearGradient(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallCreateRadialGradient(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallCreatePattern(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallSetLineDash(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetLineDash(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallClearRect(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallFillRect(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallStrokeRect(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallBeginPath(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallClosePath(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallMoveTo(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallLineTo(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallQuadraticCurveTo(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallBezierCurveTo(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallArcTo(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallArc(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallEllipse(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallRect(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallFill(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallStroke(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallClip(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallIsPointInPath(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallIsPointInStroke(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallFillText(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallStrokeText(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallMeasureText(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallDrawImage(const ZWJSArguments& arguments, ZWJSContext& context);

protected:
    static void defineProperties(ZWClassInfo& info);

private:
    struct Style {
        std::array<double, 4> color{0, 0, 0, 1};
        std::shared_ptr<ZWJSBridge_CanvasGradient> gradient;
        std::shared_ptr<ZWJSBridge_CanvasPattern> pattern;
    };
    struct State {
        Style fill, stroke;
        double globalAlpha = 1.0;
        QString compositeName = QStringLiteral("source-over");
        cairo_operator_t compositeOperator = CAIRO_OPERATOR_OVER;
        double lineWidth = 1.0;
        cairo_line_cap_t lineCap = CAIRO_LINE_CAP_BUTT;
        cairo_line_join_t lineJoin = CAIRO_LINE_JOIN_MITER;
        double miterLimit = 10.0;
        std::vector<double> lineDash;
        double lineDashOffset = 0.0;
        ZWCanvasFont font;
        QString textAlign = QStringLiteral("start");
        QString textBaseline = QStringLiteral("alphabetic");
        bool imageSmoothing = true;
        cairo_matrix_t transform{1, 0, 0, 1, 0, 0};
        bool singular = false; // the transform cannot be inverted: nothing is drawn
    };
    class DrawingScope;
    class PathKeeper;
    enum class Paint { Fill, Stroke };

    bool attach(std::shared_ptr<ZWCairoBitmap> bitmap);
    void recoverFromCairoError();
    void setTransform(const cairo_matrix_t& matrix);
    void concatTransform(const cairo_matrix_t& matrix);
    void applyLineStyle();
    // Draws under the global alpha and composite operation: `setSource(alpha)` sets the source (a
    // solid colour folds `alpha` in; other sources get 1), `draw` fills, strokes or shows with it.
    template <class SetSource, class Draw> void composite(bool solid, SetSource&& setSource, Draw&& draw);
    // Draws with the fill or stroke style, the global alpha and the composite operation. `draw`
    // fills, strokes or shows with the source that is set when it is called.
    template <class Draw> void paintWithStyle(Paint paint, Draw&& draw);
    bool drawText(const ZWJSArguments& arguments, ZWJSContext& context, Paint paint);
    QVariant styleValue(const Style& style) const;
    bool setStyle(Style& style, const QVariant& value);

    std::shared_ptr<ZWCairoBitmap> m_bitmap;
    std::weak_ptr<ZWJSBridge_2DCanvas> m_canvas;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    State m_state;
    std::vector<State> m_savedStates;
    int m_ignoredSaves = 0;
};
