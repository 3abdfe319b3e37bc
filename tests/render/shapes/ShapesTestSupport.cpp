/*
 * Provides helpers for the shapes tests. The test pattern archives only its name, under one key,
 * and registration adds it beside the shapes' own classes. Sampling turns a shape's XYZW vertex
 * output into points.
 */
#include <gtest/gtest.h>
#include "ShapesTestSupport.h"

#include "VivuShapesTypes.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"

#include <cmath>

ZW_DEFINE_CLASS(ShapesTestPattern, ZWObject)

void ShapesTestPattern::encodeWithCoder(ZWCoder& coder) const
{
    coder.encodeString(m_name, QStringLiteral("test::name"));
}

bool ShapesTestPattern::initWithCoder(ZWCoder& coder)
{
    m_name = coder.decodeString(QStringLiteral("test::name"));
    return true;
}

void ShapesTestRegisterTypes()
{
    VivuShapesRegisterTypes();
    ZWClassRegistry::shared().registerClass<ShapesTestPattern>();
}

QList<QPointF> ShapesTestSample(const ZWStyledShape& shape, qint64 samples, QList<double>* weights, qint64 capacity,
                                bool* ok)
{
    // Four doubles per vertex, filled with -1, so a slot the shape left unwritten fails the z and
    // w checks.
    std::vector<double> v(static_cast<size_t>(4 * capacity), -1);
    std::vector<ZWStyledVertexInfo> infos(static_cast<size_t>(capacity));
    qint64 count = -1;
    // Vertex infos are requested only when weights are wanted. count starts at -1, so if it is
    // never written the loop adds no points.
    const bool done = shape.getXYZWVertices(v.data(), capacity, weights ? infos.data() : nullptr, samples, &count);
    if (ok)
        *ok = done;
    QList<QPointF> points;
    for (qint64 k = 0; k < count; ++k) {
        points.append(QPointF(v[size_t(4 * k)], v[size_t(4 * k + 1)]));
        // Every sampled vertex must have z = 0 and w = 1.
        EXPECT_EQ(v[size_t(4 * k + 2)], 0.0);
        EXPECT_EQ(v[size_t(4 * k + 3)], 1.0);
        if (weights)
            weights->append(infos[size_t(k)].strokeWeight);
    }
    return points;
}

bool ShapesTestNear(const QPointF& a, const QPointF& b, double tolerance)
{
    // Each axis is checked on its own, a square tolerance rather than a distance.
    return std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance;
}
