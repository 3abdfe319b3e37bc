#pragma once

#include "QBTMobileScreenFormat.h"

#include <QMap>
#include <QRectF>
#include <QString>
#include <memory>

class TBNNode;

// Optional element export hooks: how the screen writers ask element kinds for what only some kinds
// write. The hooks every element answers (with the base element's answer when a kind does not override
// it) are virtual operations of the base element's writer, QBTClipBaseElementExport; every other hook is a
// small interface of its own, which the writer of an element kind implements (QBTExportWriter.h) and a
// screen writer asks for through the element's writer:
//
//     if (const auto hook = QBTExportWriterFor<QBTIOSColorUpdateHook>(element, exporter))
//         if (const std::optional<QString> code = hook->writeIOSColorUpdateCodeWithExporter(...)) ...
//
// So "does not answer" (no interface) stays apart from every answer: an empty text, nothing
// (std::nullopt, for texts, lists and dictionaries that may be nil) or NO. The hooks of one platform
// are in QBTIOSElementExportHooks.h and QBTAndroidElementExportHooks.h; this file holds what the writers
// of both ask. Hooks receive the exporter as a pointer (never null while a writer runs), error arguments
// are passed as null, and texts come back in the hook's language as the element's own code writes them.

// The layout frames of an element by screen format, as a screen writer collects them.
using QBTLayoutFramesByScreenFormat = QMap<QBTMobileScreenFormat, QRectF>;

// An element whose text may be replaced for one layout pass (the longest text of a data-sheet column).
// The iOS writer sets it before the pass and sets a null text after it.
class QBTLayoutTextOverrideHook {
public:
    virtual ~QBTLayoutTextOverrideHook() = default;
    virtual void setOverrideTextForLayout(const QString& text) = 0;
};

// An element whose content follows a data slot in the exported app. The writers ask for the content
// update code (or, without it, the linked slots) when updatesContentFromDataSlot is true.
class QBTContentUpdateSourceHook {
public:
    virtual ~QBTContentUpdateSourceHook() = default;
    virtual bool updatesContentFromDataSlot() const = 0;
    // The slot's name, or a null text.
    virtual QString contentUpdateSourceDataSlotName() const = 0;
};

// An element whose shown rows are filtered by a data slot's value.
class QBTContentFilterSourceHook {
public:
    virtual ~QBTContentFilterSourceHook() = default;
    // The data slot node, or none.
    virtual std::shared_ptr<TBNNode> filterSourceDataSlot() const = 0;
};

// An element that writes what the user enters into its content data slot. The writers ask for the save
// code when savesContentToDataSlot is true.
class QBTContentSavingHook {
public:
    virtual ~QBTContentSavingHook() = default;
    virtual bool savesContentToDataSlot() const = 0;
};
