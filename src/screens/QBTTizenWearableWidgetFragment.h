#pragma once

#include "QBTWidgetFragment.h"

// The screen of the Tizen wearable satellite app: a dark multi-page screen for a round or small square
// watch face, whose page markers hang from the top and whose text elements offer a tap action. It is the
// only widget kind an ordinary export target (0x1002) writes (its writer: QBTTizenWearableWidgetFragmentExport).
class QBTTizenWearableWidgetFragment : public QBTWidgetFragment {
    ZW_OBJECT(QBTTizenWearableWidgetFragment, QBTWidgetFragment)
public:
    static constexpr qint64 kTizenWearableExportTarget = 0x1002;
    static constexpr QBTMobileScreenFormat kRoundScreenFormat = 0x2000;
    static constexpr QBTMobileScreenFormat kSquareScreenFormat = 0x2001;

    explicit QBTTizenWearableWidgetFragment(const QString& name = QString());
    ~QBTTizenWearableWidgetFragment() override;
    static void defineProperties(ZWClassInfo&) {}

    static QString displayNameOfKind() { return QStringLiteral("Tizen Wearable"); }
    static QString shortDisplayNameOfKind() { return QStringLiteral("Wearable"); }
    QString kindDisplayName() const override { return displayNameOfKind(); }
    const ZWClassInfo& sequenceNavClipClass() const override;

    QList<QBTMobileScreenFormat> widgetScreenFormats() const override { return {kRoundScreenFormat, kSquareScreenFormat}; }
    bool isResizable() const override { return false; }
    bool canBeFilledOutByDataSheet() const override { return true; }
    bool usesDarkBackground() const override { return true; }
    QVariant customTextColorUsedAsDefault() const override;
    bool canAttachTapActionsToAnyElement() const override { return true; }

    // The widget's default tracks, then the page markers moved to the top of the face.
    void makeDefaultClipContainers() override;

private:
    void _setupSequenceNavForRoundScreen();
};

using QBTTizenWearableWidgetFragmentPtr = std::shared_ptr<QBTTizenWearableWidgetFragment>;
