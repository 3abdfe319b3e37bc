#pragma once

#include <QString>

// Posted with the project graph as object when the graph or one of its nodes changed. The user info may
// name the changed node under "modifiedNode" and tell with a true "isAppWideVisualPropertyChange" that
// an app-wide colour, font or style changed.
extern const QString kQBTDocumentAppPatchWasModifiedNotification; // "QBTDocumentAppPatchWasModifiedNotification"

// Posted by the localization sheet, without an object, when the key of one of its rows changed; the
// user info holds "oldKey" and "newKey".
extern const QString kQBTLocalizationKeyDidChangeNotification; // "QBTLocalizationKeyDidChange"
