#pragma once

#include "ZWNotificationCenter.h"
#include "ZWObjectRef.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QBTDocument;
class QBTScriptedPluginInstanceContainer;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class ZWJSValue;
class ZWNotification;
class ZWObject;

// The script console: one utility window for the JavaScript of the projects. Its command line runs a
// line in the active project's sandbox and prints the result; its trace view collects what every
// project's scripts print (errors in red) from the moment it is made; its editor shows the script of
// the one element selected in a project window and saves changes to it.
//
// The console follows the projects through the document notifications: the selection notification
// makes its document the active one and inspects the one selected element (none for any other
// selection); the project-modified notification only changes the active document. The active document
// is not held: it is forgotten when it closes.
//
// Unsaved editor text belongs to the object it was loaded from. When the inspected object changes
// while the window is hidden, the text is kept for that object; showing the window on it offers the
// text again, and showing it on another object first asks about the kept changes, which "Save Changes"
// writes into the object they belong to.
//
// The window hides while the application is in the background and comes back with it. Main thread only.
class QBTScriptCommandLineWindowController : public QObject {
    Q_OBJECT
public:
    static const QString kFrameAutosaveName; // "QBTScriptCommandLine"
    static const QString kNoProjectMessage;
    static const QString kUnsavedChangesMessage;
    static const QString kNothingSavedMessage;
    // Printed results longer than this are cut, with a note of their full length.
    static constexpr qsizetype kMaxPrintedResultLength = 4000;

    // Loads the window without showing it and registers the observers.
    QBTScriptCommandLineWindowController();
    ~QBTScriptCommandLineWindowController() override;

    // The console of the process, made on the first call.
    static QBTScriptCommandLineWindowController* sharedController();

    // Shows the window, then shows the inspected object's script again.
    void showWindow();
    void close();
    bool isVisible() const;
    QBTDocument* activeDocument() const;
    // Makes `object` the inspected one (none: no selection) and shows its script.
    void inspect(const std::shared_ptr<ZWObject>& object);
    std::shared_ptr<ZWObject> inspected() const { return m_inspected; }
    bool hasChanges() const { return m_hasChanges; }

    // Appends a line to the trace view, red for errors.
    void addTraceString(const QString& text, bool isError);

    // --- actions
    void commandLineExecuteAction();
    void saveScriptAction();
    void clearTraceViewAction();
    void selectEditedLayerAction() {}

    // --- observers (also reached by the notifications)
    void projectLevelSelectionDidChange(const ZWNotification& notification);
    void appPatchWasModified(const ZWNotification& notification);
    void jsTraceNotification(const ZWNotification& notification);
    void appDidDeactivate();
    void appDidActivate();

    // --- editor
    // Asked before a plain line feed is typed at `index`: false when the line feed was inserted here
    // with the current line's indentation after it.
    bool _shouldInsertLineBreakAtCharacter(qsizetype index);
    void _updateEditorInfo();

    // The text a command's result prints: a host object's constructor name, an array's JSON, else the
    // description; cut to kMaxPrintedResultLength characters with a note of the full length.
    static QString printedTextOfResult(const ZWJSValue& result);
    // The plug-in instance whose script `object` shows: a scripted element's, or a graphic element's
    // painter's; none otherwise.
    static QBTScriptedPluginInstanceContainer* scriptContainerOf(ZWObject* object);

    // --- outlets
    QWidget* window() const { return m_window.get(); }
    QLabel* nodeNameField() const { return m_nodeNameField; }
    QPlainTextEdit* editor() const { return m_editor; }
    QLabel* editorLineInfoField() const { return m_editorLineInfoField; }
    QPushButton* saveChangesButton() const { return m_saveChangesButton; }
    QPlainTextEdit* traceView() const { return m_traceView; }
    QLineEdit* commandLineField() const { return m_commandLineField; }
    QPushButton* clearTraceButton() const { return m_clearTraceButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void leaveCurrentObject(const std::shared_ptr<ZWObject>& next);
    void fillEditorForInspected();
    void setHasChanges(bool hasChanges);
    void saveFrame();
    void restoreFrame();
    // Writes `text` as the script of `target`, registers the step that puts the previous script back on
    // `document`'s undo manager (when given), lays the element out again and announces it. False when
    // the object has no script.
    static bool writeScript(const std::shared_ptr<ZWObject>& target, const QString& text, QBTDocument* document,
                            QPointer<QBTScriptCommandLineWindowController> console);
    void scriptWasWrittenByUndo(ZWObject* target);

    std::unique_ptr<QWidget> m_window;
    QLabel* m_nodeNameField = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QLabel* m_editorLineInfoField = nullptr;
    QPushButton* m_saveChangesButton = nullptr;
    QPlainTextEdit* m_traceView = nullptr;
    QLineEdit* m_commandLineField = nullptr;
    QPushButton* m_clearTraceButton = nullptr;

    ZWObjectRef m_activeDoc;
    std::shared_ptr<ZWObject> m_inspected;
    // The object whose script the editor holds (none when it holds no script).
    std::shared_ptr<ZWObject> m_edited;
    bool m_hasChanges = false;
    bool m_filling = false;
    bool m_wasVisibleOnDeactivation = false;
    std::vector<ZWNotificationToken> m_observations;
};
