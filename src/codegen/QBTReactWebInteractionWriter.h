#pragma once

#include "QBTInteractEventSequence.h"

#include <QString>

class QBTAppExporter;
class QBTClipBaseElement;
class QBTFragment;
class QBTWebExportServices;

// Writes the JavaScript that runs an element's interactions in the web component of the screen being
// written (the innermost screen of the exporter's context stack), and the CSS of its triggered animations:
// the click handler of the tap sequence, the arrow-function method that performs a sequence, the send
// method of a send to a web-service node or a data sheet, and the keyframes of fades and custom animations
// that play when the element enters the screen. It needs the web exporter's operations
// (QBTWebExportServices); the base element's hooks hand their element to it. Problems are log lines.
//
// Every project text put into a string literal goes through QBTJavaScriptStringLiteralText, every name in
// a comment through QBTCommentSafeString.
class QBTReactWebInteractionWriter {
public:
    QBTReactWebInteractionWriter(QBTClipBaseElement& clip, QBTAppExporter& exporter, QBTWebExportServices& services);

    // --- touch: the tap sequence's method ("onClick_<varName>") into `methods` and the JSX attribute
    // "onClick={this.onClick_<varName>} " into `jsxListenerInitializers`. False, the texts untouched, when no
    // interaction is enabled or only the element-specific one; true otherwise.
    bool writeInteractionMethods(QString* methods, QString* jsxListenerInitializers, const QString& varName);

    // --- actions: "<methodName> = (ev) => { … }" performing the sequence; the send methods it calls are
    // handed to the exporter for the screen (coalescing id "<screen>::<element>::action").
    QString writeActionMethod(const QBTInteractEventSequence& sequence, const QString& methodName, const QString& varName);

    // The send method of a send to a project target; a null text when the target is neither a web-service
    // node nor a data sheet.
    QString writeSendDataMethod(const QBTInteractEventDescriptor& event, const QString& methodName);

    // --- triggers: the CSS of the animations that run when the element enters the screen; several
    // animations of the element share one "animation" list, and keyframes names are unique per element. `onScroll` is always empty (scroll triggers have
    // no web form; only their guides are looked up). Always true.
    bool writeTriggers(QString* onScroll, QString* elementCSS, const QBTFragment* fragment, const QString& varName,
                       const QString& cssSelector);
    // The CSS of one animation: its keyframes rule and the rule that plays it on `cssSelector`; empty for
    // animations without a web form.
    QString writeAnimationCSS(const QBTInteractEventDescriptor& event, bool reverse, double startDelay,
                              const QBTFragment* fragment, const QString& varName, const QString& cssSelector);

private:
    struct MethodState;
    struct ActionState;
    struct AnimationCSS;

    void writeGoTo(const QBTInteractEventDescriptor& event, MethodState& method, ActionState& action);
    void writeSendDataToProjectTarget(const QBTInteractEventDescriptor& event, MethodState& method, ActionState& action);
    void writeSendDataToSlot(const QBTInteractEventDescriptor& event, MethodState& method, ActionState& action);
    void writeShowHide(const QBTInteractEventDescriptor& event, ActionState& action);
    void writeScreenAction(const QBTInteractEventDescriptor& event, ActionState& action);
    void writePublishedAction(const QBTInteractEventDescriptor& event, ActionState& action);
    QString writeSendToWebService(const QBTInteractEventDescriptor& event, const QString& methodName,
                                  const QBTFragment* fragment);
    QString writeSendToDataSheet(const QBTInteractEventDescriptor& event, const QString& methodName,
                                 const QBTFragment* fragment);
    // `nameSuffix` follows the keyframes name.
    AnimationCSS animationCSS(const QBTInteractEventDescriptor& event, bool reverse, double startDelay,
                              const QBTFragment* fragment, const QString& varName, const QString& nameSuffix);

    QString uniqueName() const;

    QBTClipBaseElement& m_clip;
    QBTAppExporter& m_exporter;
    QBTWebExportServices& m_services;
};
