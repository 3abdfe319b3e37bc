/*
 * Builds and runs the script console window. The constructor lays out the widgets, restores the
 * saved frame and observes selection, project-modified, trace, document-close and
 * application-state changes. Selection changes reach inspect(), which first lets
 * leaveCurrentObject() settle unsaved text and then has fillEditorForInspected() load the
 * inspected object's script and record it as m_edited. m_hasChanges tracks unsaved editor text;
 * m_filling stops fills made by the code from counting as edits. Saving goes through
 * writeScript(), which also registers an undo step that writes the previous script back and
 * refreshes the editor through scriptWasWrittenByUndo().
 */
#include "QBTScriptCommandLineWindowController.h"

#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTDocumentController.h"
#include "QBTFragment.h"
#include "QBTFragmentLayoutAndNotify.h"
#include "QBTGraphicClip.h"
#include "QBTProjectNotifications.h"
#include "QBTScriptedClip.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedPluginInstanceOwner.h"
#include "ZWJSBridgeObject.h"
#include "ZWJSON.h"
#include "ZWJSTrace.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWNotification.h"
#include "ZWObject.h"
#include "ZWPrompter.h"
#include "ZWStringFormat.h"
#include "ZWUndoManager.h"
#include "ZWUserDefaults.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cmath>

// Used only to form the user-defaults key of the window frame, in frameDefaultsKey().
const QString QBTScriptCommandLineWindowController::kFrameAutosaveName = QStringLiteral("QBTScriptCommandLine");
// Printed in red on the trace when a command is entered and there is no active document, or that
// document has no patch.
const QString QBTScriptCommandLineWindowController::kNoProjectMessage = QStringLiteral(
    "Command was not executed because no project is active. Click on a node in the Project Map and try again.");
// Title of the alert that leaveCurrentObject() raises before unsaved editor text would be
// replaced.
const QString QBTScriptCommandLineWindowController::kUnsavedChangesMessage =
    QStringLiteral("There are unsaved changes in the Script Editor. Would you like to save them now?");
// Printed in red when Save finds no edited object or writeScript() refuses it; the editor text
// then stays marked unsaved.
const QString QBTScriptCommandLineWindowController::kNothingSavedMessage =
    QStringLiteral("Nothing was saved: this object has no script.");

namespace scriptconsole {

// The window's frame is kept in the user defaults under the platform's key for an autosave name.
QString frameDefaultsKey()
{
    return QStringLiteral("NSWindow Frame ") + QBTScriptCommandLineWindowController::kFrameAutosaveName;
}

// Takes the first of the two listed families that is installed, at 10 points; otherwise it takes
// the system fixed-pitch font set to 10 points, so the editor and the trace share one face.
QFont consoleFont()
{
    for (const QString& family : {QStringLiteral("Menlo"), QStringLiteral("Lucida Sans Typewriter")}) {
        if (QFontDatabase::hasFamily(family))
            return QFont(family, 10);
    }
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(10);
    return fixed;
}

// Whether the "sender" of a notification's user info is `object` (panes put it as a QObject or as a
// plain pointer).
bool senderIs(const QVariantMap& userInfo, const void* object)
{
    const QVariant sender = userInfo.value(QStringLiteral("sender"));
    if (!sender.isValid())
        return false;
    // A QObject sender is checked first; a raw pointer matches only when the variant holds exactly
    // void*, so other pointer types give false.
    if (sender.canConvert<QObject*>() && sender.value<QObject*>() == object)
        return true;
    return sender.metaType() == QMetaType::fromType<void*>() && sender.value<void*>() == object;
}

// Horizontal blanks: spaces, tabs and the other horizontal spaces.
bool isHorizontalBlank(QChar c)
{
    // Tab is named on its own. Any other space counts unless it ends a line or page: line feed,
    // carriage return, paragraph and line separators, vertical tab and form feed.
    return c == QLatin1Char('\t') || (c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r')
                                      && c != QChar::ParagraphSeparator && c != QChar::LineSeparator
                                      && c != QLatin1Char('\v') && c != QLatin1Char('\f'));
}

// Script numbers arrive as doubles; whole ones are written as integers, as scripts write them.
QVariant withWholeNumbers(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<double>()) {
        const double number = value.toDouble();
        // Every integer within ±2^53 is exact as a double, so the cast loses nothing. For example,
        // 3.0 becomes 3, while 2.5, NaN, the infinities, -0.0 and values beyond the limit stay
        // doubles; -0.0 would lose its sign as an integer.
        constexpr double kExactLimit = 9007199254740992.0; // 2^53
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) <= kExactLimit
            && !(number == 0 && std::signbit(number)))
            return QVariant::fromValue(static_cast<qlonglong>(number));
        return value;
    }
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        // Lists and maps are rebuilt with each element converted, so numbers nested at any depth
        // are handled too.
        QVariantList list = value.toList();
        for (QVariant& item : list)
            item = withWholeNumbers(item);
        return list;
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = withWholeNumbers(it.value());
        return map;
    }
    return value;
}

} // namespace scriptconsole

QBTScriptCommandLineWindowController::QBTScriptCommandLineWindowController()
{
    // The widgets must exist before inspect() and the observers below, since they touch the
    // editor, the labels and the Save button.
    buildWindow();
    // 5: the current document at this moment (none at launch).
    if (auto* documents = dynamic_cast<QBTDocumentController*>(ZWDocumentController::sharedDocumentController())) {
        // Only a QBTDocument becomes active; any other current document, or none, leaves
        // m_activeDoc empty.
        if (const ZWDocumentPtr current = documents->currentDocument(); std::dynamic_pointer_cast<QBTDocument>(current))
            m_activeDoc = ZWObjectRef(current);
    }
    // 6
    inspect(nullptr);
    // 7
    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    // No object filter is given, so notifications from every document arrive here. The tokens are
    // kept in m_observations, which the destructor clears first.
    m_observations.push_back(center.observe(kQBTDocumentProjectLevelSelectionDidChangeNotification, nullptr,
                                            [this](const ZWNotification& n) { projectLevelSelectionDidChange(n); }));
    m_observations.push_back(center.observe(kQBTDocumentAppPatchWasModifiedNotification, nullptr,
                                            [this](const ZWNotification& n) { appPatchWasModified(n); }));
    m_observations.push_back(center.observe(kZWPatchJSTraceNotification, nullptr,
                                            [this](const ZWNotification& n) { jsTraceNotification(n); }));
    // The active document is not held: a document that closes is no longer active.
    m_observations.push_back(center.observe(kQBTDocumentWillCloseNotification, nullptr, [this](const ZWNotification& n) {
        if (n.object() == m_activeDoc)
            m_activeDoc = ZWObjectRef();
    }));
    // Application state only arrives through a QGuiApplication. Any state other than active goes
    // to appDidDeactivate(), which hides the window only if it is showing.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                appDidActivate();
            else
                appDidDeactivate();
        });
    }
}

QBTScriptCommandLineWindowController::~QBTScriptCommandLineWindowController()
{
    m_observations.clear();
    // The event filters are removed before the members are destroyed; m_window, which owns the
    // editor, goes last with the other members.
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_editor)
        m_editor->removeEventFilter(this);
}

QBTScriptCommandLineWindowController* QBTScriptCommandLineWindowController::sharedController()
{
    // Lives to the end of the process.
    static auto* shared = new QBTScriptCommandLineWindowController();
    return shared;
}

void QBTScriptCommandLineWindowController::buildWindow()
{
    // The window has no parent and is owned by m_window. Every widget below ends up as its child
    // through the layouts and the splitter, so the raw widget pointers live as long as m_window.
    m_window = std::make_unique<QWidget>(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("scriptConsoleWindow"));
    m_window->setWindowTitle(QStringLiteral("Script Console"));
    // 1: a grey background, opaque.
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.77f, 0.77f, 0.77f));
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);

    m_nodeNameField = new QLabel(m_window.get());
    m_nodeNameField->setObjectName(QStringLiteral("nodeNameField"));
    m_editor = new QPlainTextEdit(m_window.get());
    m_editor->setObjectName(QStringLiteral("editor"));
    // 2: nothing replaced or checked behind the user's back (the plain editor has no substitutions).
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab types a tab character in the editor instead of moving the focus.
    m_editor->setTabChangesFocus(false);
    m_editorLineInfoField = new QLabel(m_window.get());
    m_editorLineInfoField->setObjectName(QStringLiteral("editorLineInfoField"));
    m_saveChangesButton = new QPushButton(QStringLiteral("Save"), m_window.get());
    m_saveChangesButton->setObjectName(QStringLiteral("saveChangesButton"));
    m_traceView = new QPlainTextEdit(m_window.get());
    m_traceView->setObjectName(QStringLiteral("traceView"));
    // The trace is output only; turning undo off keeps appended lines out of an undo stack.
    m_traceView->setReadOnly(true);
    m_traceView->setUndoRedoEnabled(false);
    m_clearTraceButton = new QPushButton(QStringLiteral("Clear"), m_window.get());
    m_clearTraceButton->setObjectName(QStringLiteral("clearTraceButton"));
    m_commandLineField = new QLineEdit(m_window.get());
    m_commandLineField->setObjectName(QStringLiteral("commandLineField"));
    m_commandLineField->setPlaceholderText(QStringLiteral("JavaScript command"));

    auto* editorPane = new QWidget;
    auto* editorLayout = new QVBoxLayout(editorPane);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->addWidget(m_nodeNameField);
    editorLayout->addWidget(m_editor, 1);
    auto* editorBar = new QHBoxLayout;
    editorBar->addWidget(m_editorLineInfoField, 1);
    editorBar->addWidget(m_saveChangesButton);
    editorLayout->addLayout(editorBar);

    auto* tracePane = new QWidget;
    auto* traceLayout = new QVBoxLayout(tracePane);
    traceLayout->setContentsMargins(0, 0, 0, 0);
    traceLayout->addWidget(m_traceView, 1);
    auto* commandBar = new QHBoxLayout;
    commandBar->addWidget(m_commandLineField, 1);
    commandBar->addWidget(m_clearTraceButton);
    traceLayout->addLayout(commandBar);

    auto* splitter = new QSplitter(Qt::Vertical, m_window.get());
    splitter->addWidget(editorPane);
    splitter->addWidget(tracePane);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->addWidget(splitter);

    // 3 and 4
    m_editor->clear();
    m_traceView->clear();
    const QFont font = scriptconsole::consoleFont();
    m_editor->setFont(font);
    m_traceView->setFont(font);

    connect(m_saveChangesButton, &QPushButton::clicked, this, [this] { saveScriptAction(); });
    connect(m_clearTraceButton, &QPushButton::clicked, this, [this] { clearTraceViewAction(); });
    connect(m_commandLineField, &QLineEdit::returnPressed, this, [this] { commandLineExecuteAction(); });
    // fillEditorForInspected() sets m_filling around its own setPlainText(), so only other edits,
    // such as typing, mark the text unsaved.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            setHasChanges(true);
    });
    // Keeps the "Line:" label in step with the caret.
    connect(m_editor, &QPlainTextEdit::cursorPositionChanged, this, [this] { _updateEditorInfo(); });
    m_editor->installEventFilter(this);
    m_window->installEventFilter(this);

    // This is the default size; restoreFrame() replaces it only when a valid saved frame exists.
    m_window->resize(520, 640);
    restoreFrame();
    _updateEditorInfo();
}

bool QBTScriptCommandLineWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool lineFeed = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // Only a bare Return or Enter (keypad allowed) in an editable editor with no selection is
        // handled. Returning true swallows the key after _shouldInsertLineBreakAtCharacter() has
        // inserted the indented line feed itself.
        if (lineFeed && modifiers == Qt::NoModifier && !m_editor->isReadOnly() && !m_editor->textCursor().hasSelection())
            return !_shouldInsertLineBreakAtCharacter(m_editor->textCursor().position());
    } else if (watched == m_window.get() && (event->type() == QEvent::Hide || event->type() == QEvent::Move
                                             || event->type() == QEvent::Resize)) {
        // Moves and resizes of a hidden window are not stored, but the hide is, so the key keeps
        // the last frame the window had on screen.
        if (m_window->isVisible() || event->type() == QEvent::Hide)
            saveFrame();
    }
    return QObject::eventFilter(watched, event);
}

void QBTScriptCommandLineWindowController::saveFrame()
{
    const QRect frame = m_window->geometry();
    // Stored as "x y width height", for example "100 80 520 640", which restoreFrame() splits on
    // spaces.
    ZWUserDefaults::standardUserDefaults()->setString(
        QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()),
        scriptconsole::frameDefaultsKey());
}

void QBTScriptCommandLineWindowController::restoreFrame()
{
    const QStringList parts =
        ZWUserDefaults::standardUserDefaults()->stringForKey(scriptconsole::frameDefaultsKey()).split(QLatin1Char(' '));
    // Anything but four integers leaves the default size. An empty or missing value splits into
    // one part and is ignored.
    if (parts.size() != 4)
        return;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return;
    }
    // Widths or heights under 100 are rejected, so a collapsed window is not restored.
    if (values[2] < 100 || values[3] < 100)
        return;
    m_window->setGeometry(values[0], values[1], values[2], values[3]);
}

// --- showing

void QBTScriptCommandLineWindowController::showWindow()
{
    m_window->show();
    m_window->raise();
    // Inspecting again once the window is visible runs the steps that need it. Text kept for
    // another object is offered for saving, and the editor is refilled unless its kept text
    // belongs to this object.
    inspect(m_inspected);
}

void QBTScriptCommandLineWindowController::close()
{
    m_window->close();
}

bool QBTScriptCommandLineWindowController::isVisible() const
{
    return m_window && m_window->isVisible();
}

QBTDocument* QBTScriptCommandLineWindowController::activeDocument() const
{
    return m_activeDoc.as<QBTDocument>();
}

QBTScriptedPluginInstanceContainer* QBTScriptCommandLineWindowController::scriptContainerOf(ZWObject* object)
{
    if (!object)
        return nullptr;
    // Scripted elements are tested first. A graphic element counts only when its painter is a
    // plug-in instance owner; a painter of any other kind gives none.
    if (auto* clip = dynamic_cast<QBTScriptedClip*>(object))
        return clip->scriptedPluginInstanceContainer();
    if (auto* graphic = dynamic_cast<QBTGraphicClip*>(object)) {
        auto* owner = dynamic_cast<QBTScriptedPluginInstanceOwner*>(graphic->scriptedShapePainter().get());
        return owner ? owner->scriptedPluginInstanceContainer() : nullptr;
    }
    return nullptr;
}

void QBTScriptCommandLineWindowController::inspect(const std::shared_ptr<ZWObject>& object)
{
    // This must run before m_inspected changes, because the prompt's save writes the text into
    // m_edited, the object it came from.
    leaveCurrentObject(object);
    m_inspected = object;
    // While hidden, only the inspected object is remembered; showWindow() fills the editor later.
    if (!isVisible())
        return;
    // Text kept for this very object stays in the editor.
    if (m_hasChanges && m_edited && m_edited == m_inspected)
        return;
    fillEditorForInspected();
}

void QBTScriptCommandLineWindowController::leaveCurrentObject(const std::shared_ptr<ZWObject>& next)
{
    // Hidden, the text is kept for the object it belongs to; going back to that object keeps it too.
    if (!m_hasChanges || !isVisible() || (m_edited && m_edited == next))
        return;
    const int answer = ZWPrompter::current()->runAlert(
        ZWAlertStyle::Warning, kUnsavedChangesMessage,
        QStringLiteral("If you don't save these changes, they will be permanently lost."),
        {QStringLiteral("Save Changes"), QStringLiteral("Don't Save")}, m_window.get());
    // Answer 0 is "Save Changes". Whatever the answer, even a save that writes nothing, the
    // changes flag is cleared, so inspect() goes on to refill the editor.
    if (answer == 0)
        saveScriptAction();
    setHasChanges(false);
}

void QBTScriptCommandLineWindowController::fillEditorForInspected()
{
    QBTScriptedPluginInstanceContainer* container = scriptContainerOf(m_inspected.get());
    QString label;
    // While m_filling is set, the textChanged handler does not mark this programmatic replacement
    // as unsaved.
    m_filling = true;
    if (container) {
        m_editor->setPlainText(container->script());
        QString name;
        // A layer's name wins over the naming interface; an object with neither shows an empty
        // name in the label.
        if (const auto* layer = dynamic_cast<const VivuLayer*>(m_inspected.get()))
            name = layer->name();
        else if (const auto* named = dynamic_cast<const QBTScriptedPluginInstanceOwnerNaming*>(m_inspected.get()))
            name = named->name();
        label = ZWFormat(QStringLiteral("Displaying script for '%@'"), name);
        // m_edited follows only objects that have a script; otherwise it is reset, and Save then
        // reports that nothing was saved.
        m_edited = m_inspected;
    } else {
        m_editor->clear();
        label = m_inspected ? QStringLiteral("No script for this object.") : QStringLiteral("No selection.");
        m_edited.reset();
    }
    m_filling = false;
    // This is cleared after m_filling drops, so a fresh fill starts with no unsaved changes and a
    // disabled Save button.
    setHasChanges(false);
    m_nodeNameField->setText(label);
    // Without a script the editor is read-only, which also keeps the Return filter from inserting
    // indentation.
    m_editor->setReadOnly(!container);
    _updateEditorInfo();
}

void QBTScriptCommandLineWindowController::setHasChanges(bool hasChanges)
{
    m_hasChanges = hasChanges;
    // The Save button is enabled exactly while the flag is set.
    m_saveChangesButton->setEnabled(hasChanges);
}

// --- following the projects

void QBTScriptCommandLineWindowController::projectLevelSelectionDidChange(const ZWNotification& notification)
{
    // Selection notifications whose sender is this console are skipped, so they do not make it
    // inspect again.
    if (scriptconsole::senderIs(notification.userInfo(), this))
        return;
    if (notification.object() != m_activeDoc)
        m_activeDoc = notification.object().as<QBTDocument>() ? notification.object() : ZWObjectRef();
    const QVariantList selected = notification.userInfo().value(QStringLiteral("selectedClips")).toList();
    // Exactly one selected clip is inspected; zero or several selected clips inspect nothing, and
    // the label then reads "No selection.".
    inspect(selected.size() == 1 ? ZWObjectFromVariant<ZWObject>(selected.constFirst()) : nullptr);
}

void QBTScriptCommandLineWindowController::appPatchWasModified(const ZWNotification& notification)
{
    // Only a modified QBTAppPatch whose document is a QBTDocument changes the active document; the
    // inspected object is left alone.
    auto* graph = notification.object().as<QBTAppPatch>();
    if (!graph)
        return;
    auto* document = dynamic_cast<QBTDocument*>(graph->document());
    if (document && ZWObjectRef(document) != m_activeDoc)
        m_activeDoc = ZWObjectRef(document);
}

void QBTScriptCommandLineWindowController::jsTraceNotification(const ZWNotification& notification)
{
    const QVariant text = notification.userInfo().value(kZWPatchTraceStringKey);
    // Missing or null text prints nothing. An absent error flag converts to false, so the line
    // prints in black.
    if (!text.isValid() || text.isNull())
        return;
    addTraceString(text.toString(), notification.userInfo().value(kZWPatchTraceIsErrorKey).toBool());
}

void QBTScriptCommandLineWindowController::appDidDeactivate()
{
    if (!isVisible())
        return;
    // The flag is set only when the window was showing, so activation brings back only a window
    // that deactivation hid.
    m_wasVisibleOnDeactivation = true;
    m_window->hide();
}

void QBTScriptCommandLineWindowController::appDidActivate()
{
    if (!m_wasVisibleOnDeactivation)
        return;
    m_wasVisibleOnDeactivation = false;
    m_window->show();
    m_window->raise();
}

// --- editing

bool QBTScriptCommandLineWindowController::_shouldInsertLineBreakAtCharacter(qsizetype index)
{
    const QString text = m_editor->toPlainText();
    // With the caret at 0 or 1, or past the end, the editor's own line feed is used.
    if (index <= 1 || index > text.size())
        return true;
    // The character just before the insertion point is not searched: Return at the start of an empty
    // line repeats the indentation of the line before it. Without a line feed the line starts the text.
    const qsizetype lineFeed = text.lastIndexOf(QLatin1Char('\n'), index - 2);
    // For example, with the text "  a" and the caret at 3, the search from index 1 finds no line
    // feed, so the scan starts at 0. It stops at 'a' with end 2, and "\n  " is inserted at 3.
    qsizetype end = lineFeed + 1;
    while (end < index && scriptconsole::isHorizontalBlank(text.at(end)))
        ++end;
    const QString indentation = text.mid(lineFeed + 1, end - (lineFeed + 1));
    // An unindented line falls back to the editor's plain line feed.
    if (indentation.isEmpty())
        return true;
    // The insert fires textChanged, marking the text unsaved. The cursor is then handed to the
    // editor so the caret sits after the new indentation.
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(int(index));
    cursor.insertText(QStringLiteral("\n") + indentation);
    m_editor->setTextCursor(cursor);
    return false;
}

void QBTScriptCommandLineWindowController::_updateEditorInfo()
{
    const QString text = m_editor->toPlainText();
    // The line is counted at the selection start: one plus the line feeds before it. A start just
    // after the second '\n' shows "Line: 3".
    const qsizetype start = std::min<qsizetype>(m_editor->textCursor().selectionStart(), text.size());
    const qsizetype line = 1 + QStringView(text).left(start).count(QLatin1Char('\n'));
    m_editorLineInfoField->setText(ZWFormat(QStringLiteral("Line: %ld"), line));
}

// --- saving

bool QBTScriptCommandLineWindowController::writeScript(const std::shared_ptr<ZWObject>& target, const QString& text,
                                                       QBTDocument* document,
                                                       QPointer<QBTScriptCommandLineWindowController> console)
{
    QString previous;
    // A scripted element is written through its clip-script setter and still needs a container.
    // Other objects go through scriptContainerOf(), and an object with neither gets nothing
    // written.
    auto* clip = dynamic_cast<QBTScriptedClip*>(target.get());
    QBTScriptedPluginInstanceContainer* container = clip ? nullptr : scriptContainerOf(target.get());
    if (clip) {
        if (!clip->scriptedPluginInstanceContainer())
            return false;
        previous = clip->clipScript();
        // An empty editor stores a null QString rather than an empty one.
        clip->setClipScript(text.isEmpty() ? QString() : text);
    } else if (container) {
        previous = container->script();
        container->setScript(text.isEmpty() ? QString() : text);
    } else {
        return false;
    }

    if (ZWUndoManager* undo = document ? document->undoManager() : nullptr) {
        // The closure holds the target weakly, so undoing after the target is gone does nothing.
        // Undoing calls writeScript() with the previous text, which registers a step of its own in
        // turn.
        std::weak_ptr<ZWObject> weakTarget = target;
        ZWObjectRef docRef(document);
        undo->registerUndo(ZWObjectRef(target), [weakTarget, previous, docRef, console](const QVariant&) {
            const std::shared_ptr<ZWObject> object = weakTarget.lock();
            if (!object)
                return;
            writeScript(object, previous, docRef.as<QBTDocument>(), console);
            // The QPointer is null once the console is destroyed, so the editor refresh is skipped
            // then.
            if (console)
                console->scriptWasWrittenByUndo(object.get());
        });
        undo->setActionName(QStringLiteral("Edit Script"));
    }

    // Only clip elements are laid out again. Inside the fragment being edited this goes through
    // the layout-and-notify call with the console as sender; with no such fragment, the element is
    // only marked as needing layout.
    if (const auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(target)) {
        QBTFragment* screen = document ? document->fragmentInEditing() : nullptr;
        ZWLog(QStringLiteral("%s, clip %@, frag %@, owner %@"), "saveScript", element->name(),
              screen ? screen->name() : QStringLiteral("(none)"), element->owner() ? QStringLiteral("yes") : QStringLiteral("none"));
        if (screen) {
            QBTPerformClipLayoutAndNotify(*screen, console ? QVariant::fromValue<QObject*>(console.data()) : QVariant(),
                                          QVariantList{ZWVariant(element)});
        } else {
            element->setNeedsLayout(true);
        }
    }
    return true;
}

void QBTScriptCommandLineWindowController::scriptWasWrittenByUndo(ZWObject* target)
{
    // The editor shows the script put back unless the user is changing it.
    if (isVisible() && !m_hasChanges && m_edited.get() == target)
        fillEditorForInspected();
}

void QBTScriptCommandLineWindowController::saveScriptAction()
{
    const QString text = m_editor->toPlainText();
    if (!m_edited || !writeScript(m_edited, text, activeDocument(), this)) {
        // Nothing is written: the text stays unsaved, and the user is told.
        addTraceString(kNothingSavedMessage, true);
        setHasChanges(true);
        return;
    }
    setHasChanges(false);
}

// --- commands

QString QBTScriptCommandLineWindowController::printedTextOfResult(const ZWJSValue& result)
{
    QString text;
    // Host objects print their constructor name, and arrays print as JSON after
    // withWholeNumbers(). Anything else, or an array whose JSON comes out empty, falls back to
    // description().
    if (const std::shared_ptr<ZWJSBridgeObject> host = result.bridgeObject()) {
        text = host->constructorName();
    } else if (result.isArray()) {
        ZWError ignored;
        // Values JSON cannot hold are written as null.
        text = ZWJSON().stringWithObject(scriptconsole::withWholeNumbers(result.toPlainValue(&ignored)), &ignored);
    }
    if (text.isEmpty())
        text = result.description();
    // For example, a 5000-character text keeps its first 4000 characters followed by a note of
    // 5000 chars in total.
    if (text.size() > kMaxPrintedResultLength) {
        text = ZWFormat(QStringLiteral("%@ ... (too long to print, %ld chars in total)"),
                        text.left(kMaxPrintedResultLength), text.size());
    }
    return text;
}

void QBTScriptCommandLineWindowController::commandLineExecuteAction()
{
    const QString command = m_commandLineField->text();
    // An empty command does nothing. Any other command needs the active document and its patch,
    // and it runs in that patch.
    if (command.isEmpty())
        return;
    QBTDocument* document = activeDocument();
    QBTAppPatch* graph = document ? document->appPatch() : nullptr;
    if (!graph) {
        ZWLog(QStringLiteral("** can't execute command, no document set"));
        addTraceString(kNoProjectMessage, true);
        return;
    }
    const std::shared_ptr<ZWJSValue> result = graph->executeScript(command);
    // A missing or undefined result prints nothing. Other results are printed through the patch's
    // print call instead of being added to the trace here.
    if (!result || result->isUndefined())
        return;
    graph->jsSystemCallPrintTraceString(nullptr, printedTextOfResult(*result));
}

// --- the trace

void QBTScriptCommandLineWindowController::addTraceString(const QString& text, bool isError)
{
    QTextCursor cursor(m_traceView->document());
    // Text is appended at the end, whatever selection the trace view has.
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFont(m_traceView->font());
    format.setForeground(isError ? QColor(Qt::red) : QColor(Qt::black));
    // Each line after the first is a block of its own.
    if (!m_traceView->document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), format);
    cursor.insertText(text, format);
    QScrollBar* bar = m_traceView->verticalScrollBar();
    // After each append the view scrolls to the newest line.
    bar->setValue(bar->maximum());
}

void QBTScriptCommandLineWindowController::clearTraceViewAction()
{
    // Only the text is cleared; the trace observation stays, so later prints keep arriving.
    m_traceView->clear();
}
