/*
 * Tests ZWJSInterpreter as the host uses it: setting and removing globals, evaluating with and
 * without a this, compiling named functions, constructing objects by name, keeping protected
 * values through garbage collection and converting script values to plain Qt values and back.
 * Errors come back through ZWError, whose domain tells compile failures from runtime ones and
 * whose user info carries the line and the thrown object. Later tests cover the execution time
 * limit, including getters cut short during conversion, refusal of calls from other threads, the
 * callback queue that brings work back to the script thread, and an interpreter whose state has
 * been cleared.
 */
#include "ZWCoder.h"
#include "ZWJSCallbackQueue.h"
#include "ZWJSContext.h"
#include "ZWJSConversion.h"
#include "ZWJSInterpreter.h"
#include "ZWJSTrace.h"
#include "ZWJSValue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Answers the numeric result, or −999 when there is no value or the value is not a number, so a
// failed evaluation cannot match an expected number.
double number(const ZWJSValuePtr& value)
{
    return value && value->doubleValue() ? *value->doubleValue() : -999;
}

} // namespace

TEST(ZWJSInterpreter, GlobalsSetReadAndRemove)
{
    auto interpreter = ZWJSInterpreter::create();
    EXPECT_TRUE(interpreter->setGlobalVariable(5, QStringLiteral("five")));
    EXPECT_EQ(interpreter->globalVariable(QStringLiteral("five")).toDouble(), 5);
    EXPECT_EQ(number(interpreter->evaluateScript(QStringLiteral("five * 2"))), 10);

    // Scripts may change an ordinary global, not one set with option 2; the host still may.
    interpreter->evaluateScript(QStringLiteral("five = 6"));
    EXPECT_EQ(interpreter->globalVariable(QStringLiteral("five")).toDouble(), 6);
    EXPECT_TRUE(interpreter->setGlobalVariable(QStringLiteral("fixed"), QStringLiteral("env"), 2));
    // Outside strict mode, assigning to a global set with option 2 is silently dropped, so env
    // still reads "fixed". In strict mode the same assignment throws a runtime error.
    EXPECT_EQ(interpreter->evaluateScript(QStringLiteral("env = 'changed'; env"))->stringValue(), QStringLiteral("fixed"));
    ZWError error;
    EXPECT_FALSE(interpreter->evaluateScript(QStringLiteral("'use strict'; env = 'changed'"), &error));
    EXPECT_EQ(error.domain, kZWJSRuntimeErrorDomain);
    // The host may replace such a global whenever it likes.
    EXPECT_TRUE(interpreter->setGlobalVariable(QStringLiteral("replaced"), QStringLiteral("env"), 2));
    EXPECT_EQ(interpreter->globalVariable(QStringLiteral("env")).toString(), QStringLiteral("replaced"));

    // A removed global reads back as an invalid QVariant, and typeof sees undefined.
    EXPECT_TRUE(interpreter->removeGlobalVariable(QStringLiteral("five")));
    EXPECT_FALSE(interpreter->globalVariable(QStringLiteral("five")).isValid());
    EXPECT_EQ(interpreter->evaluateScript(QStringLiteral("typeof five"))->stringValue(), QStringLiteral("undefined"));

    // Setting "none" leaves the global undefined (how per-call globals are cleared).
    interpreter->setGlobalVariable(QStringLiteral("x"), QStringLiteral("Plugin"));
    interpreter->setGlobalVariable(QVariant(), QStringLiteral("Plugin"));
    EXPECT_EQ(interpreter->evaluateScript(QStringLiteral("typeof Plugin"))->stringValue(), QStringLiteral("undefined"));
}

TEST(ZWJSInterpreter, EvaluatesWithAndWithoutThis)
{
    auto interpreter = ZWJSInterpreter::create();
    // Global code: declarations persist between evaluations.
    interpreter->evaluateScript(QStringLiteral("var counter = 1; function bump() { return ++counter; }"));
    // counter starts at 1, so the first bump() gives 2.
    EXPECT_EQ(number(interpreter->evaluateScript(QStringLiteral("bump()"))), 2);

    ZWJSValuePtr root = interpreter->emptyProtectedJSObject();
    root->setValueForKey(21, QStringLiteral("a"));
    ZWError error;
    // The object is passed as this, wrapped in a ZWVariant. The script doubles a = 21 and stores
    // 42 on the root, where the host can read it afterwards.
    ZWJSValuePtr result = interpreter->evaluateScript(QStringLiteral("this.b = this.a * 2; this.b"), ZWVariant(root), &error);
    ASSERT_TRUE(result) << error.description.toStdString();
    EXPECT_EQ(number(result), 42);
    EXPECT_EQ(root->valueForKey(QStringLiteral("b")).toDouble(), 42);

    // Plain data as this, and the conversion round trip the plug-in host uses.
    const QVariantMap data{{QStringLiteral("name"), QStringLiteral("x")}, {QStringLiteral("list"), QVariantList{1, 2}}};
    result = interpreter->evaluateScript(QStringLiteral("JSON.stringify(this)"), data, &error);
    ASSERT_TRUE(result);
    // QVariantMap keeps its keys sorted, so list comes before name in the JSON text.
    EXPECT_EQ(result->stringValue(), QStringLiteral("{\"list\":[1,2],\"name\":\"x\"}"));
}

TEST(ZWJSInterpreter, CompileAndRuntimeErrorsAreToldApart)
{
    auto interpreter = ZWJSInterpreter::create();
    // Each row gives the script, the expected domain, code and line, and the start of the
    // description. Runtime descriptions end with "(on line N)"; a thrown string has no line, so
    // its line is not checked.
    const struct {
        const char* script;
        QString domain;
        int code;
        int line; // 0: no line
        const char* description;
    } rows[] = {
        {"var a = ;", kZWJSCompileErrorDomain, ZWJSErrorSyntax, 1, "SyntaxError"},
        {"var ok = 1;\nfunction (", kZWJSCompileErrorDomain, ZWJSErrorSyntax, 2, "SyntaxError"},
        {"'use strict';\nwith (Math) { }", kZWJSCompileErrorDomain, ZWJSErrorSyntax, 2, "SyntaxError"},
        {"1;\n\nnull.x", kZWJSRuntimeErrorDomain, ZWJSErrorException, 3, "TypeError: Cannot read property 'x' of null (on line 3)"},
        {"throw new RangeError('too far')", kZWJSRuntimeErrorDomain, ZWJSErrorException, 1, "RangeError: too far (on line 1)"},
        {"throw 'boom'", kZWJSRuntimeErrorDomain, ZWJSErrorException, 0, "boom"},
        // A syntax error met while running (eval) is a runtime error of the evaluation.
        {"\neval('1 +')", kZWJSRuntimeErrorDomain, ZWJSErrorException, 0, "SyntaxError"},
    };
    for (const auto& row : rows) {
        ZWError error;
        EXPECT_FALSE(interpreter->evaluateScript(QString::fromUtf8(row.script), &error)) << row.script;
        EXPECT_EQ(error.domain, row.domain) << row.script;
        EXPECT_EQ(error.code, row.code) << row.script;
        EXPECT_TRUE(error.description.startsWith(QString::fromUtf8(row.description))) << error.description.toStdString();
        if (row.line > 0) {
            EXPECT_EQ(error.userInfo.value(kZWJSErrorLineKey).toInt(), row.line) << row.script;
        }
        // isCompileError must agree with the domain for every row.
        EXPECT_EQ(ZWJSInterpreter::isCompileError(error), row.domain == kZWJSCompileErrorDomain);
        if (row.domain == kZWJSRuntimeErrorDomain) {
            // Runtime errors carry the thrown value under kZWJSErrorObjectKey as a wrapped
            // ZWJSValue.
            EXPECT_TRUE(ZWObjectFromVariant<ZWJSValue>(error.userInfo.value(kZWJSErrorObjectKey))) << row.script;
        }
    }
    // Nothing of a text that does not compile runs.
    ZWError error;
    EXPECT_FALSE(interpreter->evaluateScript(QStringLiteral("var ran = true;\n)"), &error));
    EXPECT_EQ(interpreter->evaluateScript(QStringLiteral("typeof ran"))->stringValue(), QStringLiteral("undefined"));
}

TEST(ZWJSInterpreter, CompilesNamedFunctionsWithParameters)
{
    auto interpreter = ZWJSInterpreter::create();
    ZWError error;
    // The body becomes a function named _applyKeyframeExpressionFunc with parameters key, frame
    // and fps, giving 10 × 2 + 3 = 23; fps goes unused.
    ZWJSValuePtr f = interpreter->compileScript(QStringLiteral("return key * 2 + frame;"), QStringLiteral("_applyKeyframeExpressionFunc"),
                                                {QStringLiteral("key"), QStringLiteral("frame"), QStringLiteral("fps")}, &error);
    ASSERT_TRUE(f) << error.description.toStdString();
    EXPECT_TRUE(f->isFunction());
    EXPECT_EQ(f->propertyForKey(QStringLiteral("name"))->stringValue(), QStringLiteral("_applyKeyframeExpressionFunc"));
    EXPECT_EQ(number(f->callWithThis(QVariant(), QVariantList{10, 3, 24}, &error)), 23);

    // A body with no statements, called with a this.
    ZWJSValuePtr exec = interpreter->compileScript(QStringLiteral("this.ran = true"), QStringLiteral("_execFunc"), {}, &error);
    ASSERT_TRUE(exec);
    ZWJSValuePtr self = interpreter->emptyProtectedJSObject();
    ASSERT_TRUE(exec->callWithThis(ZWVariant(self), QVariantList(), &error));
    EXPECT_TRUE(self->valueForKey(QStringLiteral("ran")).toBool());

    // Compile errors: bad syntax (with its line), names that are not identifiers, and a body that
    // tries to close the function early to run code at compile time.
    const struct {
        const char* body;
        const char* name;
        int code;
        int line;
    } bad[] = {
        {"var x = 1;\nreturn a +;", "f", ZWJSErrorSyntax, 2},
        {"return 1", "not a name", ZWJSErrorInvalidName, 0},
        {"}); this.injected = 1; (function () {", "f", ZWJSErrorSyntax, 0},
    };
    // Each body is compiled with one parameter, a. A name with spaces gives ZWJSErrorInvalidName.
    // The third body tries to close the wrapper function early; it gives a syntax error, and
    // injected stays undefined afterwards.
    for (const auto& row : bad) {
        // The error is reset for each row, so a code left by the previous row cannot make a check
        // pass.
        error = ZWError();
        EXPECT_FALSE(interpreter->compileScript(QString::fromUtf8(row.body), QString::fromUtf8(row.name), {QStringLiteral("a")}, &error));
        EXPECT_EQ(error.domain, kZWJSCompileErrorDomain) << row.body;
        EXPECT_EQ(error.code, row.code) << row.body;
        if (row.line) {
            EXPECT_EQ(error.userInfo.value(kZWJSErrorLineKey).toInt(), row.line) << error.description.toStdString();
        }
    }
    EXPECT_EQ(interpreter->evaluateScript(QStringLiteral("typeof injected"))->stringValue(), QStringLiteral("undefined"));

    // A runtime error inside a compiled function counts lines from the body's first.
    ZWJSValuePtr failing = interpreter->compileScript(QStringLiteral("var x = 1;\nreturn a.b.c;"), QStringLiteral("f"), {QStringLiteral("a")}, &error);
    ASSERT_TRUE(failing);
    error = ZWError();
    // a is an empty map, so a.b is undefined and reading c throws on the body's second line.
    EXPECT_FALSE(failing->callWithThis(QVariant(), QVariantList{QVariantMap()}, &error));
    EXPECT_EQ(error.domain, kZWJSRuntimeErrorDomain);
    EXPECT_EQ(error.userInfo.value(kZWJSErrorLineKey).toInt(), 2) << error.description.toStdString();
}

TEST(ZWJSInterpreter, ConstructsByGlobalConstructorName)
{
    auto interpreter = ZWJSInterpreter::create();
    ZWError error;
    // Uses the global Error constructor; stringValue gives the usual "Error: message" form.
    ZWJSValuePtr e = interpreter->constructObject(QStringLiteral("Error"), {QStringLiteral("connection refused")}, &error);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->valueForKey(QStringLiteral("message")).toString(), QStringLiteral("connection refused"));
    EXPECT_EQ(e->stringValue(), QStringLiteral("Error: connection refused"));

    // A missing global gives ZWJSErrorNotConstructor, while a constructor that throws gives
    // ZWJSErrorException.
    EXPECT_FALSE(interpreter->constructObject(QStringLiteral("NoSuchThing"), {}, &error));
    EXPECT_EQ(error.code, ZWJSErrorNotConstructor);
    interpreter->evaluateScript(QStringLiteral("function Thrower() { throw new Error('no'); }"));
    EXPECT_FALSE(interpreter->constructObject(QStringLiteral("Thrower"), {}, &error));
    EXPECT_EQ(error.code, ZWJSErrorException);
}

TEST(ZWJSInterpreter, ProtectedValuesSurviveACollection)
{
    auto interpreter = ZWJSInterpreter::create();
    ZWJSValuePtr kept = interpreter->emptyProtectedJSObject();
    kept->setValueForKey(42, QStringLiteral("answer"));
    ZWJSValuePtr array = interpreter->emptyProtectedJSArray();
    EXPECT_TRUE(array->appendElement(QStringLiteral("first")));
    EXPECT_TRUE(array->appendElement(QVariantMap{{QStringLiteral("k"), 1}}));
    ZWJSValuePtr function = interpreter->compileScript(QStringLiteral("return 7"), QStringLiteral("seven"), {});
    function->setProtected(true);
    // Three protected values: the object, the array, and the compiled function once it is marked
    // protected.
    EXPECT_EQ(interpreter->protectedValueCount(), 3);

    // Nothing in the engine refers to these; make garbage and collect it.
    interpreter->evaluateScript(QStringLiteral("for (let i = 0; i < 200000; ++i) ({ i: i, s: 'x' + i });"));
    interpreter->collectGarbage();

    EXPECT_EQ(kept->valueForKey(QStringLiteral("answer")).toDouble(), 42);
    EXPECT_EQ(array->count(), 2);
    // ZWJSConvertKeyedItemsRecursively turns the nested keyed item into a map, and the number
    // comes back as the double 1.0.
    EXPECT_EQ(ZWJSConvertKeyedItemsRecursively(array->toVariant()),
              QVariant(QVariantList{QStringLiteral("first"), QVariantMap{{QStringLiteral("k"), 1.0}}}));
    EXPECT_EQ(number(function->callWithThis(QVariant(), QVariantList())), 7);

    // Unprotecting the function drops the count to 2. Releasing the last pointer to kept drops it
    // to 1, which leaves only the array.
    function->setProtected(false);
    EXPECT_EQ(interpreter->protectedValueCount(), 2);
    kept.reset();
    EXPECT_EQ(interpreter->protectedValueCount(), 1);
}

TEST(ZWJSInterpreter, ConvertsScriptValuesToPlainValuesAndBack)
{
    auto interpreter = ZWJSInterpreter::create();
    ZWJSValuePtr value = interpreter->evaluateScript(QStringLiteral(
        "({ n: 1.5, t: 'x', b: true, nothing: null, gone: undefined, f: function () {},"
        "   list: [1, { deep: ['a', undefined, function () {}] }], when: new Date(0) })"));
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->isKeyedObject());
    EXPECT_TRUE(value->isPlain());

    // toPlainValue converts the whole tree. Members that are undefined or functions are left out
    // of objects, but inside arrays they become null, so later elements keep their positions. The
    // Date becomes a QDateTime.
    const QVariantMap plain = value->toPlainValue().toMap();
    EXPECT_EQ(plain.value(QStringLiteral("n")).toDouble(), 1.5);
    EXPECT_EQ(plain.value(QStringLiteral("t")).toString(), QStringLiteral("x"));
    EXPECT_EQ(plain.value(QStringLiteral("b")).toBool(), true);
    EXPECT_TRUE(ZWIsNullValue(plain.value(QStringLiteral("nothing"))));
    EXPECT_FALSE(plain.contains(QStringLiteral("gone")));
    EXPECT_FALSE(plain.contains(QStringLiteral("f")));
    EXPECT_EQ(plain.value(QStringLiteral("when")).toDateTime(), QDateTime::fromMSecsSinceEpoch(0));
    const QVariantList deep = plain.value(QStringLiteral("list")).toList().at(1).toMap().value(QStringLiteral("deep")).toList();
    ASSERT_EQ(deep.size(), 3);
    EXPECT_EQ(deep[0].toString(), QStringLiteral("a"));
    EXPECT_TRUE(ZWIsNullValue(deep[1]));
    EXPECT_TRUE(ZWIsNullValue(deep[2]));

    // One level deep: lists are lists, their objects stay keyed items until converted.
    const QVariantList shallow = value->propertyForKey(QStringLiteral("list"))->toVariant().toList();
    ASSERT_EQ(shallow.size(), 2);
    EXPECT_TRUE(ZWObjectFromVariant<ZWJSValue>(shallow[1]));
    const QVariantList converted = ZWArrayByConvertingKeyedItemsToDictionariesInArray(shallow);
    EXPECT_TRUE(converted[1].toMap().contains(QStringLiteral("deep")));
    // valueForKey still gives the function as a wrapped ZWJSValue, though toPlainValue dropped it.
    EXPECT_TRUE(ZWObjectFromVariant<ZWJSValue>(value->valueForKey(QStringLiteral("f")))->isFunction());

    // Host data into the engine and back comes out equal.
    const QVariantMap data{{QStringLiteral("a"), QVariantList{1.0, QStringLiteral("two"), QVariantMap{{QStringLiteral("c"), false}}}},
                           {QStringLiteral("z"), ZWNullValue()}};
    // The numbers in data are already doubles, as they come back from the engine, so the round
    // trip compares equal.
    EXPECT_EQ(interpreter->valueWithObject(data)->toPlainValue(), QVariant(data));

    // Values that cannot be plain data do not bring the host down.
    ZWJSValuePtr cycle = interpreter->evaluateScript(QStringLiteral("var o = { k: 1 }; o.self = o; o.list = [o]; o"));
    const QVariantMap cut = cycle->toPlainValue().toMap();
    EXPECT_TRUE(ZWIsNullValue(cut.value(QStringLiteral("self"))));
    EXPECT_TRUE(ZWIsNullValue(cut.value(QStringLiteral("list")).toList().value(0)));
    // A Symbol comes out as its string form.
    EXPECT_EQ(interpreter->evaluateScript(QStringLiteral("Symbol('s')"))->toVariant().toString(), QStringLiteral("Symbol(s)"));
    // An array whose length is 4000000000 converts to null rather than to a list.
    ZWJSValuePtr huge = interpreter->evaluateScript(QStringLiteral("var h = []; h.length = 4000000000; h"));
    EXPECT_TRUE(ZWIsNullValue(huge->toVariant()));
    // A getter that throws is skipped while the other members convert; reading that member alone
    // gives an invalid QVariant.
    ZWJSValuePtr throwing = interpreter->evaluateScript(QStringLiteral("({ get bad() { throw new Error('no'); }, good: 1 })"));
    EXPECT_EQ(throwing->toPlainValue().toMap(), (QVariantMap{{QStringLiteral("good"), 1.0}}));
    EXPECT_FALSE(throwing->valueForKey(QStringLiteral("bad")).isValid());
}

TEST(ZWJSInterpreter, InterruptsARunawayScript)
{
    auto interpreter = ZWJSInterpreter::create();
    // Each runaway script must end in the runtime domain with ZWJSErrorInterrupted once 200 ms
    // pass. The second one catches around its first loop and then loops again; the third loops
    // inside a callback of map.
    interpreter->setExecutionTimeLimit(200ms);
    const char* runaways[] = {
        "while (true) {}",
        "try { while (true) {} } catch (e) {} while (true) {}",
        "function f() { for (;;) {} } [1, 2].map(f)",
    };
    for (const char* script : runaways) {
        ZWError error;
        EXPECT_FALSE(interpreter->evaluateScript(QString::fromUtf8(script), &error)) << script;
        EXPECT_EQ(error.domain, kZWJSRuntimeErrorDomain) << script;
        EXPECT_EQ(error.code, ZWJSErrorInterrupted) << script;
    }
    // A runaway function called by the host is interrupted too, and the interpreter goes on.
    ZWJSValuePtr loop = interpreter->compileScript(QStringLiteral("while (true) {}"), QStringLiteral("loop"), {});
    ZWError error;
    EXPECT_FALSE(loop->callWithThis(QVariant(), QVariantList(), &error));
    EXPECT_EQ(error.code, ZWJSErrorInterrupted);
    EXPECT_EQ(number(interpreter->evaluateScript(QStringLiteral("1 + 1"))), 2);
    // Deep recursion fails as a script error (without a time limit, which a loaded machine could
    // reach first).
    interpreter->setExecutionTimeLimit(0ms);
    EXPECT_FALSE(interpreter->evaluateScript(QStringLiteral("function r() { return r(); } r()"), &error));
    EXPECT_TRUE(error.description.contains(QStringLiteral("RangeError")));
}

// A getter that runs out of time stops the conversion of the value it is in: the host gets no value and
// an error, and the script log hears of it, rather than a value that silently lacks parts.
TEST(ZWJSInterpreter, AConversionCutShortByTheTimeLimitFails)
{
    auto interpreter = ZWJSInterpreter::create();
    // Getters run only when something reads them, so these evaluations finish before the 100 ms
    // limit is set.
    ZWJSValuePtr object = interpreter->evaluateScript(QStringLiteral("({ first: 1, get slow() { for (;;) {} }, last: 2 })"));
    ZWJSValuePtr array = interpreter->evaluateScript(
        QStringLiteral("var a = [1, 2, 3]; Object.defineProperty(a, 1, { get() { for (;;) {} } }); a"));
    ZWJSValuePtr nested = interpreter->evaluateScript(QStringLiteral("[{ inner: a }, 'after']"));
    ASSERT_TRUE(object && array && nested);
    interpreter->setExecutionTimeLimit(100ms);
    QStringList errors;
    // Collects trace messages flagged as errors; the previous sink is kept so it can be put back
    // after the checks.
    const ZWJSTraceSink previous = ZWJSSetTraceSink([&](const QString&, ZWObject*, const QVariantMap& info) {
        if (info.value(kZWPatchTraceIsErrorKey).toBool())
            errors.append(info.value(kZWPatchTraceStringKey).toString());
    });
    // The array's index 1 has the looping getter, and nested reaches it through a. The last
    // conversion reaches object through a host list.
    const std::function<QVariant(ZWError*)> conversions[] = {
        [&](ZWError* error) { return object->toPlainValue(error); },
        [&](ZWError* error) { return array->toVariant(error); },
        [&](ZWError* error) { return nested->toPlainValue(error); },
        [&](ZWError* error) { return ZWJSConvertKeyedItemsRecursively(QVariantList{1, ZWVariant(object)}, error); },
    };
    for (const auto& convert : conversions) {
        ZWError error;
        // Each conversion gives an invalid QVariant and ZWJSErrorInterrupted, never a partial
        // value.
        EXPECT_FALSE(convert(&error).isValid());
        EXPECT_EQ(error.code, ZWJSErrorInterrupted);
    }
    // One error trace for each conversion.
    EXPECT_EQ(errors.size(), 4);
    ZWJSSetTraceSink(previous);
    // The interpreter goes on, and values without a slow part still convert.
    EXPECT_EQ(number(interpreter->evaluateScript(QStringLiteral("1 + 1"))), 2);
    EXPECT_EQ(interpreter->evaluateScript(QStringLiteral("[1, { b: 2 }]"))->toPlainValue(),
              QVariant(QVariantList{1.0, QVariantMap{{QStringLiteral("b"), 2.0}}}));
}

TEST(ZWJSInterpreter, RefusesOtherThreads)
{
    auto interpreter = ZWJSInterpreter::create();
    ZWJSValuePtr object = interpreter->emptyProtectedJSObject();
    ZWError error;
    // Starts true, so the check below fails unless the call from the other thread is refused.
    bool evaluated = true;
    std::thread other([&] {
        evaluated = interpreter->evaluateScript(QStringLiteral("1"), &error) != nullptr;
        // The refusal covers value access too: the key is not set.
        object->setValueForKey(1, QStringLiteral("x"));
    });
    other.join();
    EXPECT_FALSE(evaluated);
    EXPECT_EQ(error.code, ZWJSErrorWrongThread);
    EXPECT_FALSE(object->valueForKey(QStringLiteral("x")).isValid());
}

TEST(ZWJSInterpreter, QueuedCallbacksRunOnTheScriptThread)
{
    auto interpreter = ZWJSInterpreter::create();
    // The 300 ms limit is shorter than the worker's 500 ms sleep.
    interpreter->setExecutionTimeLimit(300ms);
    ZWJSValuePtr callback = interpreter->evaluateScript(QStringLiteral("var got = []; (function (v) { got.push(v); })"));
    // Protected so the function stays alive while its callbacks wait to run.
    callback->setProtected(true);
    auto queue = interpreter->callbackQueue();

    // A host call that waits for background work: the callback runs on this thread while it
    // waits, and the wait (longer than the time limit) does not count against the script.
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        std::this_thread::sleep_for(500ms);
        queue->post([&] {
            ranOn = std::this_thread::get_id();
            callback->callWithThis(QVariant(), QVariantList{QStringLiteral("late")});
            done = true;
        });
    });
    // Runs posted callbacks on this thread until the worker's callback sets done; the call answers
    // true once that condition holds.
    EXPECT_TRUE(interpreter->runQueuedCallbacksUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // With nobody waiting, posted callbacks run from the event loop.
    std::thread([&] { queue->post([&] { callback->callWithThis(QVariant(), QVariantList{QStringLiteral("idle")}); }); }).join();
    // Posting alone does not run the callback, so got holds only "late" until the event loop gets
    // a turn.
    EXPECT_EQ(interpreter->evaluateScript(QStringLiteral("got.join()"))->stringValue(), QStringLiteral("late"));
    QCoreApplication::processEvents();
    EXPECT_EQ(interpreter->evaluateScript(QStringLiteral("got.join()"))->stringValue(), QStringLiteral("late,idle"));

    // A value released on another thread is handed back for its release.
    ZWJSValuePtr stray = interpreter->evaluateScript(QStringLiteral("({})"));
    // The last pointer to the value is dropped on another thread. Its release is posted to the
    // queue instead, leaving one pending entry until drain() runs it.
    std::thread([value = std::move(stray)]() mutable { value.reset(); }).join();
    EXPECT_EQ(queue->pendingCount(), 1);
    queue->drain();
}

TEST(ZWJSInterpreter, ClearedStateRefusesWork)
{
    auto interpreter = ZWJSInterpreter::create();
    ZWJSValuePtr object = interpreter->emptyProtectedJSObject();
    object->setValueForKey(1, QStringLiteral("k"));
    // After clearAllState, evaluation answers ZWJSErrorUnavailable, existing values read nothing,
    // and neither globals nor callbacks are accepted.
    interpreter->clearAllState();
    ZWError error;
    EXPECT_FALSE(interpreter->evaluateScript(QStringLiteral("1"), &error));
    EXPECT_EQ(error.code, ZWJSErrorUnavailable);
    EXPECT_FALSE(object->valueForKey(QStringLiteral("k")).isValid());
    EXPECT_FALSE(interpreter->setGlobalVariable(1, QStringLiteral("x")));
    EXPECT_FALSE(interpreter->callbackQueue()->post([] {}));
}
