#pragma once

#include "ZWCairoBitmap.h"

class QImage;
class QPainter;

// A bitmap with a platform drawing context (QPainter) for text, masks and labels, besides the cairo
// context it inherits; both draw into the same pixels (y grows downwards, origin at the top left).
// Also carries the four stamps of a movie frame.
class ZWCGBitmap : public ZWCairoBitmap {
    ZW_OBJECT(ZWCGBitmap, ZWCairoBitmap)
public:
    ZWCGBitmap();
    ~ZWCGBitmap() override;

    // initWithSize: — as ZWCairoBitmap::create.
    static std::shared_ptr<ZWCGBitmap> create(const QSizeF& size, ZWError* error = nullptr);

    // A painter on the pixels, or null when the bitmap is invalid or its lock cannot be had; nests on
    // one thread. Every successful lockFocus is paired with unlockFocus.
    QPainter* lockFocus();
    void unlockFocus();

    int64_t sampleID() const { return m_sampleID; }
    void setSampleID(int64_t value) { m_sampleID = value; }
    double sampleSourceTime() const { return m_sampleSourceTime; }
    void setSampleSourceTime(double value) { m_sampleSourceTime = value; }
    double originalSampleReferenceTime() const { return m_originalSampleReferenceTime; }
    void setOriginalSampleReferenceTime(double value) { m_originalSampleReferenceTime = value; }
    double sampleReferenceTime() const { return m_sampleReferenceTime; }
    void setSampleReferenceTime(double value) { m_sampleReferenceTime = value; }

private:
    QImage* m_image = nullptr;
    QPainter* m_painter = nullptr;
    int m_focusDepth = 0;
    int64_t m_sampleID = 0;
    double m_sampleSourceTime = 0;
    double m_originalSampleReferenceTime = 0;
    double m_sampleReferenceTime = 0;
};
