#pragma once

#include "ZWJSBridgeObject.h"

#include <optional>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

// A picture used as a fill or stroke style of the scripts' 2D canvas, made by createPattern(image,
// repetition) of a canvas context. Repetition is "repeat" (also for "" and null), "repeat-x",
// "repeat-y" or "no-repeat". The pattern keeps the pixels the picture had when it was made; its
// origin is the origin of the user space in effect when it is drawn with.
class ZWJSBridge_CanvasPattern : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_CanvasPattern, ZWJSBridgeObject)
public:
    enum class Repetition { Both, X, Y, None };

    // Takes its own reference to `surface`.
    explicit ZWJSBridge_CanvasPattern(ZWJSContext* context = nullptr, ZWObject* owner = nullptr,
                                      cairo_surface_t* surface = nullptr, Repetition repetition = Repetition::Both);
    ~ZWJSBridge_CanvasPattern() override;

    static QString staticConstructorName() { return QStringLiteral("CanvasPattern"); }
    QString constructorName() const override { return staticConstructorName(); }

    // The repetition named by `text`; none for an unknown name.
    static std::optional<Repetition> repetitionFromString(const QString& text);

    Repetition repetition() const { return m_repetition; }
    int width() const;
    int height() const;
    // A new cairo pattern (the caller destroys it); null without pixels. A pattern repeated along
    // one axis only is repeated along both: the caller clips it to its band (width() or height()).
    cairo_pattern_t* createCairoPattern(bool smooth) const;

private:
    cairo_surface_t* m_surface = nullptr;
    Repetition m_repetition;
};
