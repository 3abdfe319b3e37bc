#pragma once

#include "QBTWidgetFragment.h"

// The screen of the watch satellite app: dark, with a device status bar, no Foreground group, a layout
// flow that starts below the watch's time display, and a short list of element kinds.
class QBTAppleWatchWidgetFragment : public QBTWidgetFragment {
    ZW_OBJECT(QBTAppleWatchWidgetFragment, QBTWidgetFragment)
public:
    static constexpr QBTMobileScreenFormat kWatchScreenFormat = 0x1000;
    static constexpr double kFlowStartOffsetInPixels = 44;

    explicit QBTAppleWatchWidgetFragment(const QString& name = QString());
    ~QBTAppleWatchWidgetFragment() override;
    static void defineProperties(ZWClassInfo&) {}

    static QString displayNameOfKind() { return QStringLiteral("Apple Watch"); }
    static QString shortDisplayNameOfKind() { return QStringLiteral("Watch"); }
    QString kindDisplayName() const override { return displayNameOfKind(); }

    QList<QBTMobileScreenFormat> widgetScreenFormats() const override { return {kWatchScreenFormat}; }
    bool isResizable() const override { return false; }
    bool canBeFilledOutByDataSheet() const override { return true; }
    bool hasStatusBar() const override { return true; }
    bool lacksForegroundClipContainerGroup() const override { return true; }
    bool usesDarkBackground() const override { return true; }
    QVariant customTextColorUsedAsDefault() const override;
    qint64 elementAvailability() const override { return QBTElementAvailabilitySupportedClassesOnly; }
    // Image, graphic, pattern, button (bordered only, 74 × 17, the watch's border style), switch,
    // expanding text and grid container, in that order.
    QVariantList supportedElementClasses() const override;
    // Images, graphics and patterns go to the last group, every other container to the first.
    QBTClipContainerGroupPtr groupForNewClipContainer(const QBTClipContainerPtr& container) const;

    // The flow starts 44 pixels lower, in every format and also outside an export.
    double _offsetLayoutFlowStartY(double y, QBTMobileScreenFormat format) const override;
};
