#pragma once

#include <QString>

// Posted with the project graph as object when the graph or one of its nodes changed. The user info may
// name the changed node under "modifiedNode" and tell with a true "isAppWideVisualPropertyChange" that
// an app-wide colour, font or style changed.
extern const QString kQBTDocumentAppPatchWasModifiedNotification; // "QBTDocumentAppPatchWasModifiedNotification"

// Posted by the localization sheet, without an object, when the key of one of its rows changed; the
// user info holds "oldKey" and "newKey".
extern const QString kQBTLocalizationKeyDidChangeNotification; // "QBTLocalizationKeyDidChange"

// Posted by the editors, with the screen as object, whenever containers of the screen were added,
// removed or rearranged.
extern const QString kQBTFragmentClipContainersWereModifiedNotification; // "QBTFragmentClipContainersWereModifiedNotification"

// Posted without an object once the credentials of the project's backend are at hand after a project
// opened; data sheets with a web service then load their rows from it.
extern const QString kQBTLoadMetadataAfterOpenProjectNotification; // "LoadMetadataAfterOpenProjectNotification"
