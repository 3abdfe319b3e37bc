#pragma once

// What the parts of QBTAndroidInteractionWriter (actions, sends, triggers) share; not for other callers.

#include "QBTAndroidInteractionWriter.h"
#include "QBTInteractionCodeSupport.h"
#include "ZWOrderedMap.h"

// The state of one sequence being written.
struct QBTAndroidInteractionWriter::MethodState {
    ZWOrderedMap methods; // send methods of the fragment class: coalescing key → text
    QString imports;
    QList<QBTInteractActionRecord> records;
};

// The state of one step of the sequence.
struct QBTAndroidInteractionWriter::ActionState {
    QString code;
    bool goBack = false;
    ZWObjectPtr goToTarget;
    bool isAsync = false;
};
