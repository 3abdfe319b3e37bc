#pragma once

#include "ZWStyledRect.h"

class ZWStyledOval;
using ZWStyledOvalPtr = std::shared_ptr<ZWStyledOval>;

// An ellipse inscribed in its rectangle: three cubic segments and a cubic closing segment, starting
// at the middle of the top side and running clockwise on screen. It has no corner radius.
class ZWStyledOval : public ZWStyledRect {
    ZW_OBJECT(ZWStyledOval, ZWStyledRect)
public:
    ZWStyledOval() = default;

    double cornerRadius() const override { return 0; }
    void setCornerRadius(double radius) override {}

    static QString formTemplateName() { return QStringLiteral("oval"); }
    QString formTemplate() const override { return formTemplateName(); }
    std::optional<QString> writeCanvasJavaScriptCode() const override;
    std::optional<QString> writeIOSQuartzCode() const override;

protected:
    void _createSegmentsForRect() override;
};
