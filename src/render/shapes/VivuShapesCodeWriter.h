#pragma once

#include "ZWStyledShape.h"

#include <QList>
#include <QString>

class ZWGradientStyle;

// Writes styled shapes as native drawing code for the exported apps: Core Graphics statements for an
// iOS view's drawRect: and Android Canvas statements for a view's onDraw. The shapes are sampled into
// polylines exactly as the shapes node samples them for drawing, so the code draws what the canvas
// shows.
//
// Without a path array name the statements build and draw each path inline. With one (and, on
// Android, a paint array name) the paths (and fill paints) are built once into the arrays by the path
// initialisation code, and the drawing code uses them; `index` is the running array index, advanced
// by one per shape.
//
// Generated names that several shapes of one file could repeat (shading evaluator functions, Android
// gradient arrays) carry the name prefix and the shape's index; writers of one file give each shapes
// node its own prefix.
class VivuShapesCodeWriter {
public:
    explicit VivuShapesCodeWriter(QList<ZWStyledShapePtr> shapes, QString namePrefix = {});

    const QList<ZWStyledShapePtr>& shapes() const { return m_shapes; }
    const QString& namePrefix() const { return m_namePrefix; }

    // Answers the drawing code; the static (evaluator) functions and the path initialisation code go
    // to their pointers when given. With `isClip` only the paths are written, followed by a clip.
    QString writeIOSQuartzCode(const QString& pathVarName, qint64* index, QString* staticFuncs, QString* pathInitCode,
                               bool isClip) const;

    // Answers the drawing code; the static methods (always empty) and the path initialisation code
    // go to their pointers when given. `opacity` is the layer's opacity, applied to the fills and
    // strokes.
    QString writeAndroidCanvasCode(const QString& pathVarName, const QString& paintVarName, qint64* index,
                                   QString* staticMethods, QString* pathInitCode, bool isClip, double opacity) const;

    // The statement block that draws `style` as a Core Graphics shading over the current clip (axial,
    // or radial for radial gradients), and the evaluator function `functionName` it calls, which goes
    // to `evaluatorFunction` when given. Outside the first and last stops the evaluator answers the
    // first and last stop's colour.
    static QString writeIOSQuartzShading(const ZWGradientStyle& style, const QString& functionName,
                                         QString* evaluatorFunction);

    // Samples per segment: 8 for shapes with per-vertex stroke weights, else 16 for shapes of more
    // than 12 segments, else 32.
    static qint64 samplesPerSegmentForShape(const ZWStyledShape& shape);

private:
    QList<ZWStyledShapePtr> m_shapes;
    QString m_namePrefix;
};
