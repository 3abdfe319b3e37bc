#pragma once

#include "ZWError.h"
#include "ZWJSErrors.h"

#include <QHash>
#include <QJSValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

class QJSEngine;
class QObject;
class QThread;
class ZWJSArguments;
class ZWJSBridgeHandle;
class ZWJSBridgeObject;
class ZWJSCallbackQueue;
class ZWJSConstructorDispatcher;
class ZWJSInterpreter;
class ZWJSValue;
struct ZWJSBridgeClass;
using ZWJSValuePtr = std::shared_ptr<ZWJSValue>;

// The script context of one interpreter: the engine itself and the machinery between it and the
// host: turning host values into script values and back, showing host objects to scripts, running
// script code under the interpreter's time limit, and the errors host operations throw back.
//
// Host objects are made "in a context" and their operations receive it. It belongs to the thread
// that created its interpreter; every member but callbackQueue() must be used on that thread.
class ZWJSContext : public std::enable_shared_from_this<ZWJSContext> {
public:
    ~ZWJSContext();
    ZWJSContext(const ZWJSContext&) = delete;
    ZWJSContext& operator=(const ZWJSContext&) = delete;

    // The interpreter this context belongs to; null once the interpreter is gone.
    ZWJSInterpreter* interpreter() const { return m_interpreter; }
    // The engine; null once the state was cleared.
    QJSEngine* engine() const { return m_engine; }
    bool isValid() const { return m_engine != nullptr && !m_cleared; }
    bool isOnScriptThread() const;

    // --- values between the host and scripts -----------------------------------------------------

    // A host value as a script value: texts, numbers, booleans, dates, lists and maps (recursively),
    // bytes (as a ByteBuffer object), colours (as a Color object), host objects (their script
    // object), script values; the null marker is null and an invalid value undefined. Anything else
    // is undefined and logged: no other host object reaches scripts.
    QJSValue toScript(const QVariant& value);
    // A script value as a host value, one level deep: undefined → invalid, null → the null marker,
    // booleans, numbers (double), texts, dates, host objects (as ZWObjectPtr) and lists (element by
    // element); functions and other objects stay script values (a ZWJSValue, "keyed items").
    // A conversion cut short by the time limit (a getter or an array that ran out of time) answers
    // nothing: an invalid value, `error` filled (ZWJSErrorInterrupted) and the failure in the script
    // log, never part of the value.
    QVariant fromScript(const QJSValue& value, ZWError* error = nullptr);
    // A script value as plain host values, all the way down: keyed items become maps, arrays lists;
    // functions and undefined are left out of maps and become the null marker in lists, as JSON
    // does; host objects stay objects. A cycle becomes the null marker.
    // Cut short by the time limit: as fromScript.
    QVariant plainValueOf(const QJSValue& value, ZWError* error = nullptr);
    // The value wrapped for the host.
    ZWJSValuePtr wrap(const QJSValue& value);
    // The text of a value as String() gives it; never throws.
    QString textOf(const QJSValue& value);

    // Host objects. The script object of a host object is made on first use and kept while scripts
    // can reach it. A host object belongs to the context it was made in (or first shown in).
    QJSValue scriptObjectFor(const std::shared_ptr<ZWJSBridgeObject>& object);
    std::shared_ptr<ZWJSBridgeObject> bridgeObjectOf(const QJSValue& value);

    // --- host operations --------------------------------------------------------------------------

    // Makes the running host operation throw an error of `kind` into the calling script when it
    // returns (the operation's own result is then ignored).
    void throwError(ZWJSErrorKind kind, const QString& message);
    void throwValue(const QJSValue& value);
    bool hasPendingError() const { return !m_pendingError.isUndefined(); }

    // Pixel memory of the context's surfaces and accumulators, bounded for all of them together by
    // the platform's image limit (KMPlatformSettings::maxImageBytes). Answers false, reserving
    // nothing, when `bytes` more would go beyond it. A host object gives its bytes back when it goes.
    bool reservePixelMemory(quint64 bytes);
    void releasePixelMemory(quint64 bytes);
    quint64 reservedPixelMemory() const { return m_pixelMemory.load(); }

    // The engine's own JSON object (scripts may replace the global one).
    QJSValue builtinJSON() const { return m_builtinJSON; }

    // --- script thread ---------------------------------------------------------------------------
    std::shared_ptr<ZWJSCallbackQueue> callbackQueue() const { return m_queue; }
    // Runs queued callbacks until `done` answers true; the time spent waiting does not count against
    // the time limit of the script that waits (each callback gets a full time limit of its own).
    bool runQueuedCallbacksUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // --- running script code (for the interpreter, values and host objects) -----------------------

    // Brackets every run of script code: checks the thread and the state, arms the time limit at the
    // outermost level and clears an interrupt when that level is left.
    class Scope {
    public:
        explicit Scope(ZWJSContext& context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        // False (with the error filled) when no script may run here: wrong thread or cleared state.
        bool isUsable(ZWError* error) const;
        // Takes an exception left pending on the engine; answers true and fills `error` when there
        // was one.
        bool takeException(ZWError* error);

    private:
        ZWJSContext& m_context;
        // The context outlives the run even when the run's host code lets go of its interpreter.
        std::shared_ptr<ZWJSContext> m_keepAlive;
        bool m_entered = false;
    };

    // Builds the runtime error for a thrown value.
    ZWError errorForThrownValue(const QJSValue& thrown);
    // Checks that `program` is valid script without running any of it. Answers the compile error.
    bool checkSyntax(const QString& program, ZWError* error, int lineOffset = 0);

    void setExecutionTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    std::chrono::milliseconds executionTimeLimit() const { return m_timeLimit; }

    // Script helpers installed at creation (property access, globals, evaluation).
    struct Helpers {
        QJSValue makeObject, objectOfHandle, handleOf, makePrototype, makeConstructor, linkConstructor;
        QJSValue keys, get, set, remove, defineGlobal, construct, text, typeOf;
        QJSValue globalEval, evalWithThis, functionConstructor;
    };
    const Helpers& helpers() const { return m_helpers; }
    QJSValue globalObject() const;

    // Calls a script function with the engine's exception left pending (for Scope::takeException).
    QJSValue call(const QJSValue& function, const QJSValueList& arguments = {},
                  const QJSValue& thisValue = QJSValue());

    // Loaded host classes: their global constructors call back here.
    void loadBridgeClass(const ZWJSBridgeClass& bridgeClass);
    QJSValue constructBridgeObject(int classIndex, const QJSValue& arguments);

    // Called by the host object glue.
    QJSValue finishHostCall(const QVariant& result, const QJSValue& savedPendingError);
    QJSValue takePendingError();
    void registerHandle(ZWJSBridgeHandle* handle) { m_handles.insert(handle); }
    void unregisterHandle(ZWJSBridgeHandle* handle) { m_handles.remove(handle); }

    // Protected values (bookkeeping; every host-held value is kept alive in any case).
    void noteProtected(int delta) { m_protectedCount += delta; }
    int protectedCount() const { return m_protectedCount; }

    // Ends the context's life: host objects are cut loose from their script objects, queued
    // callbacks are dropped, and the engine is destroyed (after the running script returns when
    // called from inside one).
    void clear();
    bool isCleared() const { return m_cleared; }

private:
    friend class ZWJSInterpreter;
    explicit ZWJSContext(ZWJSInterpreter* interpreter);
    static std::shared_ptr<ZWJSContext> create(ZWJSInterpreter* interpreter);
    void installHelpers();
    void enter();
    void leave();
    void armWatchdog(std::chrono::steady_clock::time_point deadline);
    void disarmWatchdog();
    void destroyEngine();
    QJSValue prototypeFor(const ZWJSBridgeObject& object);
    // `cut` is set when the time limit stopped the conversion before it was complete.
    QVariant fromScript(const QJSValue& value, std::vector<QJSValue>& path, bool& cut);
    QVariant plainValueOf(const QJSValue& value, std::vector<QJSValue>& path, bool& cut);
    // The failure of a conversion cut short: logged to the script log, `error` filled, nothing answered.
    QVariant conversionCutShort(ZWError* error);
    bool isOnPath(const QJSValue& value, const std::vector<QJSValue>& path) const;

    ZWJSInterpreter* m_interpreter;
    QJSEngine* m_engine = nullptr;
    QJSEngine* m_syntaxEngine = nullptr;
    QObject* m_receiver = nullptr;
    QThread* m_thread = nullptr;
    ZWJSConstructorDispatcher* m_dispatcher = nullptr;
    std::shared_ptr<ZWJSCallbackQueue> m_queue;
    Helpers m_helpers;
    QJSValue m_builtinJSON;
    QJSValue m_dispatcherObject;
    QJSValue m_pendingError;
    QHash<std::type_index, QJSValue> m_prototypes;
    std::vector<ZWJSBridgeClass> m_classes;
    std::vector<QJSValue> m_constructors;
    QSet<ZWJSBridgeHandle*> m_handles;
    std::atomic<int> m_protectedCount{0};
    std::atomic<quint64> m_pixelMemory{0};
    bool m_cleared = false;

    // Time limit.
    std::chrono::milliseconds m_timeLimit;
    int m_depth = 0;
    struct Pause {
        int baseDepth;
        std::chrono::steady_clock::duration remaining;
    };
    std::vector<Pause> m_pauses;
    std::uint64_t m_watchToken = 0;
    std::chrono::steady_clock::time_point m_deadline;
    std::atomic<bool> m_interruptFired{false};
};
