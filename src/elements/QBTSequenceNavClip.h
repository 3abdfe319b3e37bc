#pragma once

#include "QBTClipBaseElement.h"

#include <cmath>

class VivuShapeLayer;
class VivuTextLayer;

// The page markers of a multi-page screen: a row of dots, one per page with the page in editing
// highlighted, or a light plate reading "N / N". Every multi-page screen makes one as the only element
// of its protected page-markers track; the exporters read navType to choose the app's page indicator,
// and the element itself writes no code.
//
// Layers. A shape layer "shape" and a text layer "text" above it, made with the sub-patch; a copy
// builds its own. The drawing is rebuilt whole for every frame applied, at the frame's own position
// in the screen's pixels: a change of type, style or page shows at the next frame.
class QBTSequenceNavClip : public QBTClipBaseElement {
    ZW_OBJECT(QBTSequenceNavClip, QBTClipBaseElement)
public:
    enum NavType : quint64 {
        NavTypeDots = 0,
        NavTypePageNumber = 2, // "N / N"
        NavTypeNone = 3,       // any other value draws nothing too
    };
    // What lies behind the dots (used with navType 0 only).
    enum NavVisualStyle : quint64 {
        NavVisualStyleNone = 0,
        NavVisualStylePlate = 1, // any other non-zero value but 2 draws a plain plate
        NavVisualStyleShade = 2, // a shade that deepens toward the bottom edge
    };
    static constexpr double kDefaultHeightInPoints = 14.0;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Page Markers"); }
    bool needsToCopySubpatch() const override { return false; }
    bool allowsContentEditing() const override { return false; }
    void didCreateSubpatch() override;
    void encodeWithCoder(ZWCoder& coder) const override;
    // Archives of a single layer come back with both layers.
    bool initWithCoder(ZWCoder& coder) override;

    quint64 navType() const { return m_navType; }
    void setNavType(quint64 type) { m_navType = type; }
    quint64 navVisualStyle() const { return m_navVisualStyle; }
    void setNavVisualStyle(quint64 style) { m_navVisualStyle = style; }
    double heightInPoints() const { return m_heightInPoints; }
    // Heights that are not finite or below 0 are ignored (decoding keeps the initial height, logged).
    void setHeightInPoints(double points)
    {
        if (std::isfinite(points) && points >= 0)
            m_heightInPoints = points;
    }
    // The page in editing (zero-based); neither archived nor copied.
    qint64 currentStorypoint() const { return m_currentStorypoint; }
    void setCurrentStorypoint(qint64 page) { m_currentStorypoint = page; }
    // The length in pages of the element's container; 0 without one.
    qint64 numberOfPages() const;

    // Takes the suggested width and round(heightInPoints × pixels per point) as height.
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    // Rebuilds the drawing for the frame and places it.
    void applyLayoutFrame(const QRectF& frame) override;
    // Rebuilds the shape list and the label for the frame.
    virtual void _createShapesForCurrentNavStyleWithFrame(const QRectF& frame);

    std::shared_ptr<VivuShapeLayer> _contentLayer() const;
    std::shared_ptr<VivuTextLayer> _textLayer() const;

protected:
    // The dark-screen flag of the element's screen (false without one).
    bool screenUsesDarkBackground() const;
    // The canvas of the screen's patch (none outside a screen).
    QSizeF ownerCanvasSize() const;

private:
    void decodeNavType(ZWCoder& coder, const QString& key);

    quint64 m_navType = NavTypeDots;
    quint64 m_navVisualStyle = NavVisualStyleNone;
    double m_heightInPoints = kDefaultHeightInPoints;
    qint64 m_currentStorypoint = 0;
};

// The page markers of round watch faces: the dots lie on an arc near the edge of the face, centred
// straight above the canvas centre; type, style and label do not apply.
class QBTRoundScreenSequenceNavClip : public QBTSequenceNavClip {
    ZW_OBJECT(QBTRoundScreenSequenceNavClip, QBTSequenceNavClip)
public:
    // Spans the canvas width whatever size is suggested.
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    void applyLayoutFrame(const QRectF& frame) override;
    void _createShapesForCurrentNavStyleWithFrame(const QRectF& frame) override;
};

using QBTSequenceNavClipPtr = std::shared_ptr<QBTSequenceNavClip>;
