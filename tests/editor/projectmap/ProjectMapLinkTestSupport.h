#pragma once

// Shared pieces of the tests of the map's links: a paint device that records what is drawn on it, and
// screens A and B on a map in a window.

#include "EDUICompNodeView.h"
#include "EDUICompViewController.h"
#include "EDUICompositionView.h"
#include "EditorTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "TBNInput.h"
#include "QBTDocument.h"
#include "QBTMapGeometry.h"
#include "QBTMenuFragment.h"
#include "QBTProjectGraphViewController.h"
#include "QBTSampleProject.h"
#include "ZWUndoManager.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

// One drawing call: the path (painter coordinates) with the painter's state when it was drawn.
struct RecordedDraw {
    QPainterPath path;
    QPen pen;
    QBrush brush;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    QTransform transform;
    bool stroked() const { return pen.style() != Qt::NoPen; }
};

class RecordingPaintEngine : public QPaintEngine {
public:
    RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QList<RecordedDraw> draws;
    int images = 0;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyCompositionMode)
            m_mode = state.compositionMode();
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }
    void drawPath(const QPainterPath& path) override { draws.append({path, m_pen, m_brush, m_mode, m_transform}); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        drawPath(path);
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++images; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { ++images; }
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    QPen m_pen;
    QBrush m_brush;
    QPainter::CompositionMode m_mode = QPainter::CompositionMode_SourceOver;
    QTransform m_transform;
};

class RecordingPaintDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RecordingPaintEngine& engine() const { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 1058;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    mutable RecordingPaintEngine m_engine;
};

// Screens A and B side by side (A left) at y = −100 and the project's other blocks in a row far below.
struct LinkMapProject {
    LinkMapProject()
        : document(QBTMakeEmptySampleDocument(QStringLiteral("Links"), QStringLiteral("com.example.links"))),
          graph(document->appPatch())
    {
        double x = 150;
        for (const TBNNodePtr& node : graph->allNodes()) {
            node->setCenterPoint(QPointF(x, -700));
            x += 240;
        }
        a = QBTAddSampleScreen(*graph, QStringLiteral("A"), 0);
        b = QBTAddSampleScreen(*graph, QStringLiteral("B"), 1);
        // A is the screen the app opens with, so links leave it.
        graph->rootNode()->primeInput()->connectToOutput(a->primeOutput());
        a->setCenterPoint(QPointF(150, -100));
        b->setCenterPoint(QPointF(450, -100));
        EditorSettle();
        document->undoManager()->removeAllActions();
    }
    std::shared_ptr<QBTDocument> document;
    QBTAppPatch* graph;
    std::shared_ptr<QBTMenuFragment> a, b;
};

// The map over a project in a window (800 × 600 unless told).
struct LinkMapInWindow {
    explicit LinkMapInWindow(LinkMapProject& project, const QSize& size = QSize(800, 600))
        : map(std::make_unique<QBTProjectGraphViewController>())
    {
        window = std::make_unique<EditorTestWindow>(map->view(), size);
        map->setDocument(project.document.get());
        EditorSettle();
    }
    ~LinkMapInWindow()
    {
        map->setDocument(nullptr);
        map->view()->setParent(nullptr);
    }
    QWidget* viewport() const { return map->compView()->viewport(); }
    EDUICompNodeView* viewOf(const TBNNode& node) const
    {
        return map->compViewController()->findNodeViewWithNode(&node);
    }
    QPointF viewportPoint(const QPointF& scene) const { return map->compView()->viewportPointFromScene(scene); }
    // A grab's colour at a scene point.
    QColor colourAt(const QImage& grab, const QPointF& scene) const
    {
        const QPointF point = viewportPoint(scene) * EditorExpectedPixelRatio();
        return QColor::fromRgba(EditorGrabPixel(grab, QPoint(int(point.x()), int(point.y()))));
    }
    double visibleHeight() const { return map->compView()->visibleRect().height(); }

    std::unique_ptr<QBTProjectGraphViewController> map;
    std::unique_ptr<EditorTestWindow> window;
};

// How far apart two colours are (the largest difference of a channel, 0 … 255).
inline int colourDistance(const QColor& p, const QColor& q)
{
    return std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
}
