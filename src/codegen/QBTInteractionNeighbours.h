#pragma once

#include "QBTInteractEventDescriptor.h"
#include "ZWObject.h"

#include <QString>
#include <QVariantMap>
#include <optional>

class QBTAppExporter;
class QBTClipBaseElement;

// What the interaction code writers ask of classes that are built elsewhere: the iOS and Android exporters
// (found with dynamic_cast on the exporter), and the writers of screens' own actions, of web-service nodes
// and of animation plug-ins (found with QBTExportWriterFor on the object). An object that does not answer
// answers as the comments say. The progress indicator element answers QBTProgressIndicating (src/elements).

// The iOS exporter's services for interaction code. Without them no utility class is written (empty
// class names) and no go-to opens anything (it becomes a go-back).
class QBTIOSInteractionExporterServices {
public:
    virtual ~QBTIOSInteractionExporterServices() = default;
    // "<prefix>TappableView"; the class is written the first time in an export.
    virtual QString writeTappableViewUtilityClass() = 0;
    // "<prefix>ActionSequencer" (run:, resume, cancel, addFinishAction:); written the first time.
    virtual QString writeActionSequencerUtilityClass() = 0;
    // The statements that open the target screen (or switch node) in a new controller held by the
    // variable `varName`, with the action's stack operation, animation and sub-target; a null text when no
    // controller class was written for the target.
    virtual QString writeIOSTransitionCodeForFragment(const ZWObjectPtr& target, const QString& varName,
                                                      const QBTInteractEventDescriptor& event) = 0;
};

// A screen that publishes actions of its own ("refreshDataSheet", "sendLogin" …): the iOS statements
// of the action that `event` targets, possibly holding the exporter's finished and cancelled markers; the
// imports it needs are appended to `imports`. A null text when it has no code for the action. A screen
// without it has code for none.
class QBTIOSFragmentActionWriting {
public:
    virtual ~QBTIOSFragmentActionWriting() = default;
    virtual QString writeIOSActionMethodForFragmentSpecificInteractEvent(const QBTInteractEventDescriptor& event,
                                                                         QBTAppExporter* exporter,
                                                                         QBTClipBaseElement* fromClip,
                                                                         QString* imports) = 0;
};

// What a node that receives sent data (a web-service node, or the web service of a data sheet) is given
// to write the complete method of a data action, on every target.
struct QBTDataActionRequest {
    qint64 dataAction = 1; // 0 login, 1 send, 2 stored-login check, 3 logout
    QVariantMap options;
    QString methodName;
    QString instanceId;
    QString postSendSuccessCode;
    QString postSendFailedCode;
    QString disableUICode;
    QString enableUICode;
    QString collectDataCode;
    QString returnToLoginCode;       // null: none
    QString applyValuesToUIFuncName; // null: none
};
using QBTIOSDataActionRequest = QBTDataActionRequest;

// A node that writes the iOS method of a data action itself (web-service nodes). It answers the whole
// method text and appends what it needs to the imports and private properties.
class QBTIOSDataActionWriting {
public:
    virtual ~QBTIOSDataActionWriting() = default;
    virtual QString writeIOSCodeForDataAction(const QBTIOSDataActionRequest& request, QBTAppExporter* exporter,
                                              QString* imports, QString* privateProperties) = 0;
};

// The Android exporter's services for interaction code. Without them no utility class is recorded, no
// go-to opens anything (it becomes a go-back) and code is taken to live in a fragment.
class QBTAndroidInteractionExporterServices {
public:
    virtual ~QBTAndroidInteractionExporterServices() = default;
    // Records a utility class the project receives once from its template ("ActionSequencer").
    virtual void addAndroidUtilClassDependency(const QString& className) = 0;
    // "<screen class without Fragment>Activity" for a screen the run exports to Android, whether it is
    // written before or after the code that asks; a null text for anything else (a switch included: its
    // screen is chosen at run time).
    virtual QString activityClassNameForFragment(const ZWObject* projectObject) = 0;
    // Whether the innermost screen being written is a stencil, whose code lives in a view class.
    virtual bool topmostExportingProjectObjectIsAndroidView() const = 0;
};

// A screen's own published actions on Android: the Java statements, possibly holding the finished and
// cancelled markers; a null text when it has no code for the action. A screen without it has none.
class QBTAndroidFragmentActionWriting {
public:
    virtual ~QBTAndroidFragmentActionWriting() = default;
    virtual QString writeAndroidActionMethodForFragmentSpecificInteractEvent(const QBTInteractEventDescriptor& event,
                                                                             QBTAppExporter* exporter,
                                                                             QBTClipBaseElement* fromClip) = 0;
};

// A node that writes the Android method of a data action itself (web-service nodes): the whole Java
// method, which takes the clicked view (or, for a data sheet's service, the values map); its import lines
// are appended to `imports`. A null or empty text when it writes none.
class QBTAndroidDataActionWriting {
public:
    virtual ~QBTAndroidDataActionWriting() = default;
    virtual QString writeAndroidCodeForDataAction(const QBTDataActionRequest& request, QBTAppExporter* exporter,
                                                  QString* imports) = 0;
};

// The instance of an animation plug-in that an animation action stores under "scriptedAnimation".
class QBTScriptedAnimationCode {
public:
    virtual ~QBTScriptedAnimationCode() = default;
    // The project graph the plug-in's script runs in (not owned).
    virtual ZWObject* appPatch() const = 0;
    virtual void setAppPatch(ZWObject* appPatch) = 0;
    // {"initialTransform", "repeatCount", "keyframes": [{"transform", "relativeStartTime",
    // "relativeDuration"}]}, or none when the plug-in writes code instead.
    virtual std::optional<QVariantMap> keyframeAnimationDescriptionWithReverse(bool reverse) = 0;
    // Statements the plug-in writes; none when it has none.
    virtual std::optional<QString> initCodeForClip(QBTClipBaseElement& clip, const QString& varName, bool reverse) = 0;
    virtual std::optional<QString> animationCodeForClip(QBTClipBaseElement& clip, const QString& varName,
                                                        bool reverse) = 0;
    virtual std::optional<QString> completionCodeForClip(QBTClipBaseElement& clip, const QString& varName,
                                                         bool reverse) = 0;
    virtual std::optional<QString> preparationCodeForClip(QBTClipBaseElement& clip, const QString& varName,
                                                          bool reverse) = 0;
};
