#pragma once

#include "QBTSheetEditorNotifications.h"

#include <QString>
#include <memory>

class QBTDataSheetNode;

// What project windows and panes use of the one sheet editor of the process. The sheet editor installs
// itself at start-up; until then there is none, and nothing is shown. Main thread only.
class QBTSheetEditorAccess {
public:
    virtual ~QBTSheetEditorAccess();

    // The data sheet shown, or none.
    virtual std::shared_ptr<QBTDataSheetNode> dataSheet() const = 0;
    // Shows the sheet and brings the sheet editor's window to the front.
    virtual void showDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet) = 0;
    // Sets the sheet shown (none: an empty editor) without showing the window.
    virtual void setDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet) = 0;
    virtual bool isVisible() const = 0;
    // Closes the window.
    virtual void close() = 0;
    // Orders the window out when it is visible, else shows it with the sheet it has. This base closes
    // the window and shows it with showDataSheet.
    virtual void toggleShown();

    // The installed sheet editor, or none.
    static QBTSheetEditorAccess* shared();
    // Installs the sheet editor (none: uninstalls).
    static void install(std::shared_ptr<QBTSheetEditorAccess> access);
};
