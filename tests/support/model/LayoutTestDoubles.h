#pragma once

#include "FragmentTestDoubles.h"
#include "QBTLayoutNeighbours.h"
#include "VivuTiledPatch.h"

#include <optional>

// An element that counts the frames applied to it and can keep a fixed size, keep its aspect or give
// an intrinsic rectangle.
class LayoutTestClip : public ScreenTestClip {
    ZW_OBJECT(LayoutTestClip, ScreenTestClip)
public:
    int framesApplied = 0;
    std::optional<QSizeF> fixedSize;
    QRectF intrinsic;
    bool keepsAspect = false;

    void applyLayoutFrame(const QRectF& frame) override
    {
        ++framesApplied;
        QBTClipBaseElement::applyLayoutFrame(frame);
    }
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override
    {
        QBTClipBaseElement::applySuggestedLayoutSize(fixedSize.value_or(size), format);
    }
    QRectF intrinsicContentRect() const override { return intrinsic; }
    bool maintainsIntrinsicContentAspectByResizingInLayoutDirection() const override { return keepsAspect; }
};

// Stands in for the picture element, which the screens know only by class name.
class PictureTestClip : public LayoutTestClip {
    ZW_OBJECT(PictureTestClip, LayoutTestClip)
};

// Stands in for the vector-graphic element, which single-page screens make by class name (registered by
// the tests that need it).
class GraphicTestClip : public LayoutTestClip {
    ZW_OBJECT(GraphicTestClip, LayoutTestClip)
};

// A navigation bar of a fixed height.
class NavBarTestClip : public ScreenTestClip, public QBTNavBarHeightProviding {
    ZW_OBJECT(NavBarTestClip, ScreenTestClip)
public:
    double height = 0;
    double heightInPixelsForFormat(QBTMobileScreenFormat) const override { return height; }
};

// A patch that counts cache invalidations.
class CountingPatch : public VivuTiledPatch {
public:
    int invalidations = 0;
    void invalidateCaches() override
    {
        ++invalidations;
        VivuTiledPatch::invalidateCaches();
    }
};

// A screen that lays out with the base engine and may answer that it shows a navigation bar.
class LayoutFragment : public ListFragment {
    ZW_OBJECT(LayoutFragment, ListFragment)
public:
    using ListFragment::ListFragment;
    bool showsNavBar = false;
    bool hasNavBar() const override { return showsNavBar; }
    void performClipLayoutForFormat(QBTMobileScreenFormat format) override
    {
        QBTFragment::performClipLayoutForFormat(format);
    }
};
using LayoutFragmentPtr = std::shared_ptr<LayoutFragment>;

void RegisterLayoutTestTypes();
