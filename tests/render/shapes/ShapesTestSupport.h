#pragma once

#include "RenderTestSupport.h"
#include "VivuFillPattern.h"
#include "ZWCurveList.h"
#include "ZWStyledShape.h"

#include <QList>
#include <QPointF>
#include <vector>

// A fill pattern that only has a template name (the real pattern renders an effect tree).
class ShapesTestPattern : public ZWObject, public VivuFillPattern {
    ZW_OBJECT(ShapesTestPattern, ZWObject)
public:
    ShapesTestPattern() = default;
    explicit ShapesTestPattern(QString name) : m_name(std::move(name)) {}
    QString templateName() const override { return m_name; }
    QPointF patternOffset() const override { return {}; }
    quint64 extendMode() const override { return 1; }
    KMPixelBufferRef kmPixelBuffer() override { return nullptr; }
    ZWObjectPtr copyObject() const override { return std::make_shared<ShapesTestPattern>(*this); }
    bool isEqual(const ZWObject& other) const override
    {
        const auto* o = dynamic_cast<const ShapesTestPattern*>(&other);
        return o && o->m_name == m_name;
    }
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    QString m_name;
};

// Registers the shapes' classes and the test pattern.
void ShapesTestRegisterTypes();

// The sampled vertices (x, y) of a shape, and optionally the weights written for them.
QList<QPointF> ShapesTestSample(const ZWStyledShape& shape, qint64 samples, QList<double>* weights = nullptr,
                                qint64 capacity = 4096, bool* ok = nullptr);

// Whether two points agree within `tolerance`.
bool ShapesTestNear(const QPointF& a, const QPointF& b, double tolerance = 1e-9);
