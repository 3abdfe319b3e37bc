#pragma once

#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTDataSheetNode.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "ZWColor.h"

#include <QRectF>
#include <QSizeF>

class VivuShapeLayer;

// An element that fills its frame with one colour (its only table property, so copies keep it).
class SwatchTestClip : public QBTClipBaseElement {
    ZW_OBJECT(SwatchTestClip, QBTClipBaseElement)
public:
    static void defineProperties(ZWClassInfo& info);

    ZWColor swatchColor() const { return m_color; }
    // Repaints the swatch's rectangle when it has one.
    void setSwatchColor(const ZWColor& color);

    void didCreateSubpatch() override;
    void applyLayoutFrame(const QRectF& frame) override;

private:
    std::shared_ptr<VivuShapeLayer> swatchLayer() const;
    ZWColor m_color = ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1);
};

// Registers the screens, elements and project classes and the swatch; idempotent.
void RegisterNestingTestTypes();

// A project graph with a plain screen "Host" laid out in one format; stencils and elements are added in
// pixels of that format.
struct NestingProject {
    explicit NestingProject(QBTMobileScreenFormat format = 18);

    std::shared_ptr<QBTAppPatch> graph = std::make_shared<QBTAppPatch>();
    QBTMenuFragmentPtr host;
    QBTMobileScreenFormat format;
    double ppp;

    // A stencil of the graph, `pixels` large in the format.
    QBTNestableFragmentPtr addStencil(const QString& name, const QSizeF& pixels);
    // An element of class T on `screen` whose frame is `pixels` in the format (pinned to the top left).
    template <class T> std::shared_ptr<T> add(QBTMenuFragment& screen, const QString& name, const QRectF& pixels)
    {
        return std::dynamic_pointer_cast<T>(addElement(screen, name, pixels, T::staticClassInfo()));
    }
    std::shared_ptr<SwatchTestClip> addSwatch(QBTMenuFragment& screen, const QRectF& pixels, const ZWColor& color);
    // A sheet of the graph with one column "title" holding the texts, one row each.
    std::shared_ptr<QBTDataSheetNode> addSheet(const QStringList& titles);
    // One layout pass of the host (the first also sizes its patch).
    void layOut();

private:
    QBTClipBaseElementPtr addElement(QBTMenuFragment& screen, const QString& name, const QRectF& pixels,
                                     const ZWClassInfo& elementClass);
};

// sRGB colours as the renders give them (premultiplied ARGB).
inline constexpr uint32_t kSwatchRed = 0xffff0000u;
inline constexpr uint32_t kSwatchGreen = 0xff00ff00u;
inline constexpr uint32_t kSwatchBlue = 0xff0000ffu;
