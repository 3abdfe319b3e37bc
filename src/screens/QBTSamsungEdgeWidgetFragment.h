#pragma once

#include "QBTWidgetFragment.h"

// The screen of the edge-panel satellite app: a dark strip of 2560 × 160 pixels whatever the format,
// filled from a data sheet, that can share a sheet value with other apps.
class QBTSamsungEdgeWidgetFragment : public QBTWidgetFragment {
    ZW_OBJECT(QBTSamsungEdgeWidgetFragment, QBTWidgetFragment)
public:
    static constexpr QBTMobileScreenFormat kEdgeScreenFormat = 21;
    static constexpr double kGridGutterInPixels = 50;
    static constexpr double kGridMarginInPixels = 80;

    explicit QBTSamsungEdgeWidgetFragment(const QString& name = QString());
    ~QBTSamsungEdgeWidgetFragment() override;
    static void defineProperties(ZWClassInfo&) {}

    static QString displayNameOfKind() { return QStringLiteral("Edge"); }
    QString kindDisplayName() const override { return displayNameOfKind(); }

    QList<QBTMobileScreenFormat> widgetScreenFormats() const override { return {kEdgeScreenFormat}; }
    std::optional<QSizeF> renderSizeForFormat(QBTMobileScreenFormat format) const override;
    bool isResizable() const override { return false; }
    bool canBeFilledOutByDataSheet() const override { return true; }
    bool usesDarkBackground() const override { return true; }
    QVariant customTextColorUsedAsDefault() const override;
    // The screen's actions and "shareDataFromSheet".
    QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const override;

protected:
    // The base's, then the base grid's gutter 50 and margin 80 pixels.
    void setInitialState() override;

private:
    void setEdgeGrid();
};
