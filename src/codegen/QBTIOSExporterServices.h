#pragma once

#include "QBTInteractionNeighbours.h"
#include "QBTPlatformExporterNames.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

class TBNNode;
class ZWObject;

// What screen writers, element hooks and project nodes ask of the running iOS exporter beyond the
// neutral services of QBTAppExporter: navigation code and the small utility classes several screens share.
// The iOS exporter implements it (with the part interaction code asks for, QBTIOSInteractionExporterServices);
// callers find it with dynamic_cast on the exporter they were handed.
class QBTIOSExporterServices : public QBTIOSExporterNames, public QBTIOSInteractionExporterServices {
public:
    // The code that navigates to `target` (a screen or a switch) from the screen being written, the new
    // controller held in `varName`; a null text when the target has no generated class.
    using QBTIOSInteractionExporterServices::writeIOSTransitionCodeForFragment;
    virtual QString writeIOSTransitionCodeForFragment(const TBNNode* target, const QString& varName,
                                                      const QBTInteractEventDescriptor& interactEventDesc) = 0;
    // The same from its parts. targetScreenType: 0 plain, 1 with a navigation bar, 2 tab bar, 3 switch (then
    // `className` is the switch's data slot name); goToPageIndex < 0: none; screenStackOperation: 0 back to
    // an existing controller, 1 onto the navigation stack, else a plain presentation.
    virtual QString writeIOSTransitionCodeForViewControllerClassName(
        const QString& className, const QString& varName, qint64 targetScreenType, qint64 goToPageIndex,
        bool allowBackNavigation, qint64 screenStackOperation, const QString& animationId,
        const QVariantMap& animationProperties) = 0;

    // The utility classes, each written at most once per run (with the tappable view and the action
    // sequencer of QBTIOSInteractionExporterServices); the answer is the class name.
    virtual QString writeAlertViewUtilityClass() = 0;
    // The category "UITextView (Placeholder)" in "UITextView+Placeholder.h/.m"; answers the file base name.
    virtual QString writeTextViewPlaceholderUtilityClass() = 0;
    // prefix + name from the template family `templatePrefix` ("_h" and "_m"), with extra "{{KEY}}" values.
    virtual void _writeProjectUtilClassWithName(const QString& name, const QString& templatePrefix,
                                                const QVariantMap& templateValues = {}) = 0;
};

// --- asset catalogues other than the app's own (the watch app's "Images.xcassets")

// The iOS exporter writes an image asset into the asset catalogue folder `basePath` (an absolute path)
// as it writes the app's own. Elements that render pictures for the watch app find it with dynamic_cast.
class QBTIOSAssetCatalogWriting {
public:
    virtual ~QBTIOSAssetCatalogWriting() = default;
    // `description` is a QBTImageAssetDescription (variant id → file).
    virtual void writeImageAsset(const QMap<QString, QString>& description, const QString& name,
                                 const ZWObject* projectObject, const QString& basePath) = 0;
};
