#pragma once

// What the parts of QBTIOSInteractionWriter (actions, sends, triggers) share; not for other callers.

#include "QBTIOSInteractionWriter.h"
#include "QBTInteractionCodeSupport.h"
#include "ZWOrderedMap.h"

// The state of one action method being written.
struct QBTIOSInteractionWriter::MethodState {
    ZWOrderedMap methods;  // extra controller methods: name → text
    QString imports;
    QString privateDecls;
    bool sequenced = false; // more than one action
    bool progress = false;  // an asynchronous action runs with the screen's progress indicator
    QList<QBTInteractActionRecord> records;
};

// The state of one action of the sequence.
struct QBTIOSInteractionWriter::ActionState {
    QString code;
    bool goBack = false;
    ZWObjectPtr goToTarget;
    bool isAsync = false;
    bool isInteractive = false;
};

// The text of the iOS template resources/templates/ios/<name>.txt; empty (logged) when it cannot be read.
QString QBTReadIOSTemplate(const QString& name);
