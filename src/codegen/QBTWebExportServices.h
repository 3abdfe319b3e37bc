#pragma once

#include "QBTInteractEventDescriptor.h"
#include "ZWObject.h"

#include <QString>
#include <QVariantMap>

class QBTAppExporter;
class QBTClipBaseElement;
class TBNNode;
class ZWOrderedMap;

// What the web interaction code asks of classes that no part of this system builds yet: the web exporter's
// operations (found with dynamic_cast on the exporter), a screen's own actions and a node's data action
// (found with QBTExportWriterFor on the object). Without the exporter's services no web code that needs
// them is written (see QBTReactWebInteractionWriter).

// The web exporter's operations. Screens are component classes of a single-page app; their elements are
// reached through the component's state and props.
class QBTWebExportServices {
public:
    virtual ~QBTWebExportServices() = default;
    // The component class of a screen, or a null text for an object without one.
    virtual QString classNameForFragment(const TBNNode* fragment) = 0;
    // The expression of a go-to target (a screen or a switch node) that goToScreen takes. Methods the
    // expression calls are put into `otherMethods` (name → text); the two flags say whether to declare
    // them in the local scope and whether data slots are read directly.
    virtual QString writeTransitionTargetCodeForProjectObject(const ZWObjectPtr& target, ZWOrderedMap* otherMethods,
                                                              bool declareOtherMethodsInLocalScope,
                                                              bool referenceDataSlotsDirectly) = 0;
    // The accessor text that follows "this.props" for a property ("." and the name, or a bracketed key).
    virtual QString propertyAccessForPropName(const QString& propName) = 0;
    // Expressions that reach a data sheet and read a data slot.
    virtual QString _writeDataAccessForDataSheetNamed(const QString& sheetName) = 0;
    virtual QString _writeDataAccessForDataSlotNamed(const QString& slotName) = 0;
    // Adds a style sheet text to the app's CSS once per coalescing id.
    virtual void appendToAppCSS(const QString& css, const QString& coalescingId) = 0;
};

// A screen that publishes actions of its own: the JavaScript of the action `event` targets, or a null text
// when it has no code for the action. A screen without it has code for none.
class QBTReactWebFragmentActionWriting {
public:
    virtual ~QBTReactWebFragmentActionWriting() = default;
    virtual QString writeReactWebJSForFragmentSpecificInteractEvent(const QBTInteractEventDescriptor& event,
                                                                    QBTAppExporter* exporter,
                                                                    QBTClipBaseElement* fromClip) = 0;
};

// A node that writes the web code of a data action (web-service nodes; the data sheet answers a comment):
// the data action (0 login, 1 send, 2 stored-login check, 3 logout), its options ("servicePath"), the method
// name and the step's instance id (a UUID text, empty without one); the import lines it needs are appended
// to `imports` when given. A null text when it writes none.
class QBTReactWebDataActionWriting {
public:
    virtual ~QBTReactWebDataActionWriting() = default;
    virtual QString writeReactWebCodeForDataAction(qint64 dataAction, const QVariantMap& options,
                                                   const QString& methodName, const QString& instanceId,
                                                   QBTAppExporter* exporter, QString* imports) = 0;
};
