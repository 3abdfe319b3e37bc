/*
 * Keeps the fake host's two transforms as a matched pair: each call to setImageToView releases the
 * old pair and builds the forward transform and its inverse again, and the destructor releases the
 * last pair.
 */
#include "FakeCanvasOSCHost.h"

FakeCanvasOSCHost::FakeCanvasOSCHost()
{
    // Both transforms start as identity, so a test that never sets a zoom still gets a non-null
    // transform from either getter.
    setImageToView(1.0, QPointF());
}

FakeCanvasOSCHost::~FakeCanvasOSCHost()
{
    KMTransform3DRelease(m_imageToView);
    KMTransform3DRelease(m_viewToImage);
}

void FakeCanvasOSCHost::setImageToView(double zoom, const QPointF& offset)
{
    KMTransform3DRelease(m_imageToView);
    KMTransform3DRelease(m_viewToImage);
    m_imageToView = KMTransform3DCreateIdentity();
    KMTransform3DScale(m_imageToView, zoom, zoom, 1.0);
    KMTransform3DTranslate(m_imageToView, offset.x(), offset.y(), 0);
    // The inverse is a copy of the forward transform, inverted, so the two always describe the
    // same mapping.
    m_viewToImage = KMTransform3DCopy(m_imageToView);
    KMTransform3DInvert(m_viewToImage);
}
