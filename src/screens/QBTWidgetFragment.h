#pragma once

#include "QBTSequenceFragment.h"
#include "ZWColor.h"

#include <QVariantList>

// What the element palette may offer on a screen kind.
enum QBTElementAvailability : qint64 {
    QBTElementAvailabilityAll = 0,
    QBTElementAvailabilityTextAndGraphicsOnly = 1,
    QBTElementAvailabilitySupportedClassesOnly = 2,
};

// The base of the multi-page screens of satellite apps that run on other devices (edge panel, watch,
// wearables). Every kind has a fixed list of screen formats (the first is its default format and the
// only one in editing while it has one), limits on the elements it holds and an export route of its
// own: ordinary export targets never write a widget screen.
//
// Kinds without a device status bar make no status-bar track; such a screen counts the chrome tracks
// at the front of its list that belong to no group (the navigation bar, and a status-bar track read
// from an older archive) as protected, so rebuilding the list from the groups keeps them.
//
// Main thread only.
class QBTWidgetFragment : public QBTSequenceFragment {
    ZW_OBJECT(QBTWidgetFragment, QBTSequenceFragment)
public:
    // The multi-page screen's initialisation, then the first widget format in editing and portrait
    // layouts off.
    explicit QBTWidgetFragment(const QString& name = QString());
    ~QBTWidgetFragment() override;
    static void defineProperties(ZWClassInfo&) {}

    // --- what sets the kinds apart
    virtual QList<QBTMobileScreenFormat> widgetScreenFormats() const { return {9}; }
    virtual bool hasStatusBar() const { return false; }
    virtual bool lacksForegroundClipContainerGroup() const { return false; }
    virtual bool canHaveNavBar() const { return false; }
    virtual qint64 elementAvailability() const { return QBTElementAvailabilityTextAndGraphicsOnly; }
    // Entries {"class": element class name, further palette keys}; empty for none.
    virtual QVariantList supportedElementClasses() const { return {}; }
    ZWColor widgetDefaultBackgroundColor() const { return ZWColor::black(); }
    virtual bool isResizable() const { return true; }

    bool canBeFilledOutByDataSheet() const override { return false; }

    // --- formats
    QBTMobileScreenFormat defaultScreenFormat() const override { return widgetScreenFormats().value(0); }
    void setDefaultScreenFormat(QBTMobileScreenFormat) override {}
    QBTMobileScreenFormat screenFormatInEditing() const override;
    // The format's size in pixels.
    std::optional<QSizeF> renderSizeForFormat(QBTMobileScreenFormat format) const override;
    // The status-bar element shows the default format; then the canvas takes the format's size and the
    // screen is laid out when the size changed.
    void applyScreenFormat(QBTMobileScreenFormat format) override;
    // With contents from a data sheet, the source row fills the elements first (a row out of range is
    // logged and fills nothing).
    void performClipLayoutForFormat(QBTMobileScreenFormat format) override;

    // --- containers
    // The multi-page screen's chrome tracks (no status bar for kinds without one); kinds without the
    // foreground group drop it.
    void makeDefaultClipContainers() override;
    QBTClipContainerPtr deviceStatusBarClipContainer() const override;
    qint64 firstNonProtectedClipContainerIndex() const override;

protected:
    // The default text colour of the dark kinds: white (device white 1.0, alpha 1.0).
    static QVariant whiteTextColor();
    bool makesDefaultStatusBarTrack() const override { return hasStatusBar(); }
    // Each kind's initialiser calls it once its formats answer: the first format in editing, portrait off.
    void adoptWidgetFormats();
};

using QBTWidgetFragmentPtr = std::shared_ptr<QBTWidgetFragment>;
