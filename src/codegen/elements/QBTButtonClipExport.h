#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElementExport.h"
#include "QBTIOSElementExportHooks.h"
#include "ZWObject.h"

class QBTButtonClip;
class ZWColor;
class ZWKMPixelBuffer;

// The button's export: a UIButton in the screen's view controller with its touch methods and update
// statements, a WKInterfaceButton in a watch storyboard (QBTButtonClipIOSExport.cpp), and a Button or
// ImageButton with its state-list background drawable and icon assets (QBTButtonClipAndroidExport.cpp).
// Every hook reads the values of the last layout pass and the current layers, so the writer lays the
// screen out first.
class QBTButtonClipExport : public QBTClipBaseElementExport,
                            public QBTIOSPreflightHook,
                            public QBTIOSStandardControlHook,
                            public QBTIOSTakeValuesFromDataSheetHook,
                            public QBTIOSColorUpdateHook,
                            public QBTIOSDataSlotUpdateHook,
                            public QBTIOSTextUpdateHook,
                            public QBTIOSDataCollectionHook,
                            public QBTWatchKitElementHook,
                            public QBTAndroidStandardWidgetHook,
                            public QBTAndroidTakeValuesFromDataSheetHook,
                            public QBTAndroidColorUpdateHook,
                            public QBTAndroidDataSlotUpdateHook,
                            public QBTAndroidTextUpdateHook {
public:
    using Model = QBTButtonClip;
    explicit QBTButtonClipExport(QBTButtonClip& clip);

    bool isExportableAsStandardIOS7Control() const override { return true; }
    bool isExportableAsStandardAndroidWidget() const override { return true; }
    bool allowLayoutToModifyWidthOnAndroid() const override { return true; }
    // The classes of the screens the tap and long-press actions go to.
    void preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames,
                                            const QString& className, QBTAppExporter* exporter,
                                            std::set<QString>* imports) override;
    // A system UIButton with its title attributes, font, icon image, border, corners and background, and
    // the insets that place title and icon inside the frame ("additionalLayoutUpdateCode").
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                       ZWError* error) override;
    // "<name>TapAction:" wired to touch-up-inside, "<name>LongPressAction:" through a gesture recogniser.
    bool writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers, QBTAppExporter* exporter,
                                            const QString& varName) override;
    std::optional<QString> dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                             const QString& varName) override;
    std::optional<QString> writeIOSColorUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                               const QString& sourceVarName) override;
    // Border colour, then background colour, each bound to a text data slot.
    std::optional<QString> writeIOSDataSlotUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                  QStringList* usedDataSlotNames) override;
    std::optional<QString> writeIOSTextUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                              const QString& sourceVarName) override;
    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override;
    // A WKInterfaceButton with its title and tap action.
    std::optional<QVariantMap> exportForWatchKitWithExporter(QBTAppExporter* exporter, const QString& appPath) override;
    // "action" for the button in the screen's navigation-bar button track, "back" for a custom back
    // button, else a null text.
    QString _exportsAsNavBarButton() const;
    // A Button or ImageButton with its text, icon drawables, paddings and state-list background drawable;
    // an empty description for a navigation-bar button (its icon asset is still written).
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName, ZWError* error) override;
    // The frame in the container; for the Android exporter grown by a visible title shadow.
    QRectF layoutFrameForExporter(QBTAppExporter* exporter, QVariant* associatedData) const override;
    // The navigation-bar item's click listener, or the base's tap listener with the long-press listener.
    bool writeAndroidTouchInteractionListenersPtr(QString* listeners, QBTAppExporter* exporter, const QString& varName,
                                                  const QString& fragmentVarName) override;
    std::optional<QString> writeAndroidColorUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                   const QString& clipVarName,
                                                                   const QString& sourceVarName) override;
    // An empty text: on Android the border and background keep their export-time colours.
    std::optional<QString> writeAndroidDataSlotUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                      const QString& clipVarName,
                                                                      QStringList* usedDataSlotNames) override;
    std::optional<QString> writeAndroidTextUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                  const QString& sourceVarName) override;
    std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                               const QString& clipVarName,
                                                                               const QString& valueVarName,
                                                                               const QString& typeVarName,
                                                                               const QString& columnName) override;
    // The state-list drawable of the border and background (pressed, then normal).
    QString _androidBackgroundDrawableXML() const;
    // Export helpers: whether the style shows a title (0, 2) or an icon (1, 2); the background colour
    // of the background style (transparent zeros for none); the icon rendered into a temporary PNG file
    // of the exporter, or an empty path (logged) when it cannot be written.
    bool exportsTitle() const;
    bool exportsIcon() const;
    ZWColor exportBackgroundColor() const;
    QString writeIconToTemporaryFile(QBTAppExporter& exporter, const QString& methodName,
                                     const std::shared_ptr<ZWKMPixelBuffer>& icon) const;
    // The data slot branch of the iOS update code for one colour (nothing when the slot has no variable).
    QString iosDataSlotColorBranch(QBTAppExporter& exporter, const ZWObjectPtr& slot, const QString& clipVarName,
                                   const QString& what, const QString& property, QStringList* used) const;

private:
    QBTButtonClip& m_clip;
};
