#pragma once

// Shared pieces of the block tests: a preview renderer that counts its renders, installed for a test's
// lifetime, and a map in a window over a small project.

#include "KMPixelBuffer.h"
#include "QBTDocumentServices.h"
#include "QBTFragment.h"
#include "QBTProjectGraphNodeView.h"
#include "QBTProjectNode.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <string>

// The colour of a block's pixel at `point` (block-local, y down) when the block alone is drawn over
// black: a fill of alpha a shows there as its colour times a, whatever its shadow (which is black).
inline QColor blockPixelOverBlack(QBTProjectGraphNodeView& block, const QPointF& point)
{
    QImage image(block.frameSize().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    block.paint(&painter, nullptr, nullptr);
    painter.end();
    return QColor::fromRgb(image.pixel(point.toPoint()));
}

inline bool blockColourNear(const QColor& shown, int r, int g, int b, int tolerance = 2)
{
    return std::abs(shown.red() - r) <= tolerance && std::abs(shown.green() - g) <= tolerance
           && std::abs(shown.blue() - b) <= tolerance;
}

inline std::string describeBlockColour(const QColor& colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).toStdString();
}

// Renders every screen as an 8 × 8 field of one colour and notes the screens, the format and the size
// cap it was given. Returns nothing for the screens named in `failing`.
struct RenderLog {
    QStringList rendered;
    QList<QBTMobileScreenFormat> formats;
    QList<QSize> caps;
    QStringList failing;
    QColor colour = QColor(200, 40, 40);
};

class CountingThumbnailRenderer : public QBTFragmentPreviewRendering {
public:
    explicit CountingThumbnailRenderer(RenderLog& log) : m_log(log) {}
    void setPixelBufferMaxSize(QSize size) override { m_log.caps.append(size); }
    KMPixelBufferRef renderKMPixelBufferForFragment(QBTFragment* fragment, QBTMobileScreenFormat format) override
    {
        m_log.rendered.append(fragment->name());
        m_log.formats.append(format);
        if (m_log.failing.contains(fragment->name()))
            return nullptr;
        KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, 8, 8, kKMPixelFormat_RGBA8, nullptr);
        size_t rowBytes = 0;
        auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
        // Rows of the buffer hold premultiplied ARGB words.
        const uint32_t pixel = m_log.colour.rgba();
        for (size_t y = 0; y < 8; ++y) {
            for (size_t x = 0; x < 8; ++x)
                std::memcpy(rows + y * rowBytes + 4 * x, &pixel, 4);
        }
        KMPixelBufferUnlockPixels(buffer);
        return buffer;
    }

private:
    RenderLog& m_log;
};

// Installs the counting renderer as the document's preview renderer while it lives.
class CountingRendererScope {
public:
    CountingRendererScope() : m_previous(QBTDocumentServices::previewRendererFactory())
    {
        QBTDocumentServices::setPreviewRendererFactory(
            [this] { return std::make_unique<CountingThumbnailRenderer>(log); });
    }
    ~CountingRendererScope() { QBTDocumentServices::setPreviewRendererFactory(m_previous); }
    RenderLog log;

private:
    QBTDocumentServices::PreviewRendererFactory m_previous;
};

// A block kind known by its class name only (as the plug-in system makes service blocks and notes).
class NamedClassNode : public QBTProjectNode {
public:
    explicit NamedClassNode(const QString& className) : m_info(className, &QBTProjectNode::staticClassInfo(), {}) {}
    const ZWClassInfo& classInfo() const override { return m_info; }

private:
    ZWClassInfo m_info;
};
