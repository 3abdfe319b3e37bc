#pragma once

#include <QString>

// Posted by a sheet editor (object: the editor): a data sheet was set ({"dataSheet": the sheet}), and
// its window closed (no user info).
extern const QString kQBTDataSheetEditorDidOpenSheetNotification; // "QBTDataSheetEditorDidOpenSheetNotification"
extern const QString kQBTDataSheetEditorDidCloseNotification;     // "QBTDataSheetEditorDidCloseNotification"
