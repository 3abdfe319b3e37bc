/*
 * Tests that a host class built on ZWJSBridgeObject can be used from scripts. Script calls reach
 * the matching entry in its operation table with converted arguments, and its property table
 * drives reads, writes and enumeration. Failures inside operations surface as catchable script
 * errors, script-built instances are released by garbage collection, and clearing the interpreter
 * detaches host objects. TestLoader records what its load operation received and counts live
 * instances, so each test can check both conversion and lifetime.
 */
#include "ZWCoder.h"
#include "ZWJSBridgeObject.h"
#include "ZWJSContainer.h"
#include "ZWJSContext.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A host class in the shape the application's host objects take: a script-visible constructor
// name, properties backed by key-value getters and setters, and functions answered by operations.
class TestLoader : public ZWJSBridgeObject {
    ZW_OBJECT(TestLoader, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(TestLoader)
public:
    // Raised in every constructor and lowered in the destructor, so it is the number of TestLoader
    // instances alive; the construction test compares it against a baseline to see garbage
    // collection release host objects.
    static int liveCount;

    explicit TestLoader(ZWJSContext* context = nullptr, ZWObject* owner = nullptr) : ZWJSBridgeObject(context, owner)
    {
        ++liveCount;
    }
    ~TestLoader() override { --liveCount; }

    static QString staticConstructorName() { return QStringLiteral("Loader"); }
    QString constructorName() const override { return staticConstructorName(); }
    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override
    {
        // A missing first argument is accepted; only a present non-string argument fails, with a
        // TypeError whose text the construction test matches by prefix.
        if (arguments.count() > 0 && !arguments.isStringAt(0)) {
            context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("new Loader() takes a title"));
            // Returning false after throwError marks construction as failed, and the thrown error
            // is what the script sees.
            return false;
        }
        m_title = arguments.textAt(0);
        return true;
    }

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    bool loaded() const { return m_loaded; }

    // Keeps each argument in three forms (converted list, text, and the third as a live script
    // value) so the first test can inspect conversion; the returned map reaches the script as an
    // object with status and body.
    QVariant zwjsCallLoad(const ZWJSArguments& arguments, ZWJSContext& context)
    {
        lastArguments = arguments.toList();
        lastTexts.clear();
        for (int i = 0; i < arguments.count(); ++i)
            lastTexts << arguments.textAt(i);
        lastContext = &context;
        // Keeping the script value rather than a converted copy lets the test call the function
        // after the script has finished.
        lastCallback = arguments.valueAt(2);
        m_loaded = true;
        return QVariantMap{{QStringLiteral("status"), 200}, {QStringLiteral("body"), QStringLiteral("ok")}};
    }
    QVariant zwjsCallReject(const ZWJSArguments&, ZWJSContext& context)
    {
        // The hook runs before the throw so a test can clear the interpreter while this host call
        // is still on the stack.
        if (onReject)
            onReject();
        context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("rejected on purpose"));
        // Because an error was thrown, the script sees the RangeError and this return value is
        // discarded.
        return QStringLiteral("ignored");
    }
    // A C++ exception rather than a script error; the failures test expects it to reach the script
    // as "Error: host error in explode: kaboom".
    QVariant zwjsCallExplode(const ZWJSArguments&, ZWJSContext&) { throw std::runtime_error("kaboom"); }

    QVariantList lastArguments;
    QStringList lastTexts;
    ZWJSContext* lastContext = nullptr;
    ZWJSValuePtr lastCallback;
    std::function<void()> onReject;

protected:
    // title gets a getter and a setter, so it is writable; loaded gets only a getter, so script
    // assignment has no effect and canWriteProperty reports false. This order is the key order
    // "title,loaded" seen on the prototype.
    static void defineProperties(ZWClassInfo& info)
    {
        info.addProperty(QStringLiteral("title"), &TestLoader::title, &TestLoader::setTitle);
        info.addProperty(QStringLiteral("loaded"), &TestLoader::loaded);
    }

private:
    QString m_title;
    bool m_loaded = false;
};
int TestLoader::liveCount = 0;
// The operation list after this line gives the names load, reject and explode in that order, which
// is the order objectFunctionNames reports.
ZW_DEFINE_CLASS_WITH_PROPERTIES(TestLoader, ZWJSBridgeObject)
ZWJS_DEFINE_HOST_OPERATIONS(TestLoader,
    {"load", &TestLoader::zwjsCallLoad},
    {"reject", &TestLoader::zwjsCallReject},
    {"explode", &TestLoader::zwjsCallExplode},
)

class Owner : public ZWObject {
    // A bare ZWObject used only as an owner, so the loader can be seen to drop it when it is
    // destroyed.
    ZW_OBJECT(Owner, ZWObject)
};
ZW_DEFINE_CLASS(Owner, ZWObject)

void collect(ZWJSInterpreter& interpreter)
{
    interpreter.collectGarbage();
    // Flushing posted DeferredDelete events lets any deletion scheduled during the collection
    // happen before the caller counts live objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(ZWJSBridgeObject, ScriptCallReachesItsOperationWithConvertedArguments)
{
    auto interpreter = ZWJSInterpreter::create();
    auto loader = std::make_shared<TestLoader>(interpreter->context());
    // Publishes the host object as the global "client" so scripts can call its operations.
    interpreter->setGlobalVariable(ZWVariant(loader), QStringLiteral("client"));

    ZWError error;
    // Six arguments of different kinds (text, nested object, function, array, number, null)
    // exercise each conversion path at once.
    ZWJSValuePtr result = interpreter->evaluateScript(QStringLiteral(
        "var r = client.load('http://example.invalid/x', { method: 'POST', headers: { a: 'b' } },"
        "                    function (err, status) { return status; }, [1, 'two'], 3.5, null);"
        "r.status + ' ' + r.body"), &error);
    ASSERT_TRUE(result) << error.description.toStdString();
    EXPECT_EQ(result->stringValue(), QStringLiteral("200 ok"));

    // The trailing null still counts, so six arguments arrive, not five.
    ASSERT_EQ(loader->lastArguments.size(), 6);
    EXPECT_EQ(loader->lastArguments[0], QVariant(QStringLiteral("http://example.invalid/x")));
    // A script object arrives as a keyed item; converting it gives the map.
    auto options = ZWObjectFromVariant<ZWJSValue>(loader->lastArguments[1]);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->toPlainValue(),
              QVariant(QVariantMap{{QStringLiteral("method"), QStringLiteral("POST")},
                                   {QStringLiteral("headers"), QVariantMap{{QStringLiteral("a"), QStringLiteral("b")}}}}));
    ASSERT_TRUE(loader->lastCallback);
    EXPECT_TRUE(loader->lastCallback->isFunction());
    // Script numbers arrive as doubles, so the array element 1 compares as 1.0.
    EXPECT_EQ(loader->lastArguments[3], QVariant(QVariantList{1.0, QStringLiteral("two")}));
    EXPECT_EQ(loader->lastArguments[4].toDouble(), 3.5);
    EXPECT_TRUE(ZWIsNullValue(loader->lastArguments[5]));
    EXPECT_EQ(loader->lastTexts.value(4), QStringLiteral("3.5"));
    EXPECT_EQ(loader->lastContext, interpreter->context());
    EXPECT_EQ(loader->lastContext->interpreter(), interpreter.get());

    // The callback the host kept can be called later.
    ZWJSValuePtr status = loader->lastCallback->callWithThis(QVariant(), QVariantList{ZWNullValue(), 404});
    ASSERT_TRUE(status);
    EXPECT_EQ(*status->doubleValue(), 404);
}

TEST(ZWJSBridgeObject, PropertiesFollowTheClassAnswers)
{
    auto interpreter = ZWJSInterpreter::create();
    auto loader = std::make_shared<TestLoader>(interpreter->context());
    loader->setTitle(QStringLiteral("first"));
    interpreter->setGlobalVariable(ZWVariant(loader), QStringLiteral("client"));

    EXPECT_EQ(interpreter->evaluateScript(QStringLiteral("client.title"))->stringValue(), QStringLiteral("first"));
    interpreter->evaluateScript(QStringLiteral("client.title = 'second'; client.loaded = true;"));
    EXPECT_EQ(loader->title(), QStringLiteral("second"));
    EXPECT_FALSE(loader->loaded()); // not writable: the assignment has no effect
    EXPECT_EQ(interpreter->evaluateScript(QStringLiteral("String(client)"))->stringValue(), QStringLiteral("[object Loader]"));
    // The properties live on the prototype, not the instance, and are listed in property-table
    // order.
    EXPECT_EQ(interpreter->evaluateScript(QStringLiteral("Object.keys(Object.getPrototypeOf(client)).join()"))->stringValue(),
              QStringLiteral("title,loaded"));
    // the names come from the property table and the operation list, each written once
    EXPECT_EQ(loader->objectFunctionNames(),
              (QStringList{QStringLiteral("load"), QStringLiteral("reject"), QStringLiteral("explode")}));
    EXPECT_TRUE(loader->canWriteProperty(QStringLiteral("title")));
    EXPECT_FALSE(loader->canWriteProperty(QStringLiteral("loaded")));

    // A value that the setter cannot take fails in the script, not in the host.
    ZWError error;
    // The setter takes text, so assigning an object fails the script and leaves the title at
    // "second".
    EXPECT_FALSE(interpreter->evaluateScript(QStringLiteral("client.title = { not: 'a text' }"), &error));
    EXPECT_EQ(loader->title(), QStringLiteral("second"));

    // Script values know host objects from plain data.
    ZWJSValuePtr value = interpreter->globalValue(QStringLiteral("client"));
    EXPECT_TRUE(value->isBridgeObject());
    EXPECT_FALSE(value->isPlain());
    // The script value hands back the same shared pointer the test created, not a copy.
    EXPECT_EQ(value->bridgeObject(), loader);
    EXPECT_EQ(ZWObjectFromVariant<TestLoader>(value->toVariant()), loader);
}

TEST(ZWJSBridgeObject, FailuresInsideOperationsBecomeScriptErrors)
{
    auto interpreter = ZWJSInterpreter::create();
    auto loader = std::make_shared<TestLoader>(interpreter->context());
    interpreter->setGlobalVariable(ZWVariant(loader), QStringLiteral("client"));

    // Descriptions are checked by prefix, so the unknown-method row accepts any TypeError message.
    const struct {
        const char* script;
        const char* description;
    } rows[] = {
        {"client.reject()", "RangeError: rejected on purpose"},
        {"client.explode()", "Error: host error in explode: kaboom"},
        {"client.unknown()", "TypeError"},
        {"client.load.call({})", "TypeError: load() called on an object that is not a Loader"},
    };
    for (const auto& row : rows) {
        ZWError error;
        EXPECT_FALSE(interpreter->evaluateScript(QString::fromUtf8(row.script), &error)) << row.script;
        EXPECT_EQ(error.domain, kZWJSRuntimeErrorDomain) << row.script;
        EXPECT_TRUE(error.description.startsWith(QString::fromUtf8(row.description))) << error.description.toStdString();
    }
    // Scripts can catch them like their own.
    EXPECT_EQ(interpreter->evaluateScript(QStringLiteral("try { client.reject(); 'no' } catch (e) { e.name }"))->stringValue(),
              QStringLiteral("RangeError"));
}

TEST(ZWJSBridgeObject, ScriptsConstructLoadedClassesAndReleaseThem)
{
    ZWJSContainer container(QStringLiteral("project"));
    // Exposes the Loader constructor to scripts run in this container.
    container.loadBridgeClass<TestLoader>();
    ZWJSInterpreter& interpreter = *container.interpreter();
    // Taken as a baseline because instances from earlier tests may still be alive.
    const int before = TestLoader::liveCount;

    ZWError error;
    ZWJSValuePtr made = interpreter.evaluateScript(QStringLiteral(
        "var kept = new Loader('mine');"
        "for (let i = 0; i < 50; ++i) new Loader('dropped ' + i);"
        "[kept instanceof Loader, kept.title, typeof Loader, Loader.name].join()"), &error);
    ASSERT_TRUE(made) << error.description.toStdString();
    EXPECT_EQ(made->stringValue(), QStringLiteral("true,mine,function,Loader"));
    // One kept plus fifty dropped gives 51 new instances before any collection.
    EXPECT_EQ(TestLoader::liveCount, before + 51);

    // Objects no script can reach are released with their script objects; the kept one works on.
    collect(interpreter);
    // After collection only "kept" is reachable, so fifty instances have gone.
    EXPECT_EQ(TestLoader::liveCount, before + 1);
    EXPECT_EQ(interpreter.evaluateScript(QStringLiteral("kept.load(); kept.loaded"))->boolValue(), true);

    // Bad constructor arguments fail in the script.
    EXPECT_FALSE(interpreter.evaluateScript(QStringLiteral("new Loader(5)"), &error));
    EXPECT_TRUE(error.description.startsWith(QStringLiteral("TypeError: new Loader() takes a title")));

    // A host object keeps one script object while scripts hold it: "sys" and "console" alike.
    auto shared = std::make_shared<TestLoader>(interpreter.context());
    interpreter.setGlobalVariable(ZWVariant(shared), QStringLiteral("sys"), 2);
    interpreter.setGlobalVariable(ZWVariant(shared), QStringLiteral("console"), 2);
    // Both globals give the same script object, because a host object keeps one script object
    // while scripts hold it.
    EXPECT_TRUE(interpreter.evaluateScript(QStringLiteral("sys === console"))->boolValue());
    EXPECT_TRUE(interpreter.evaluateScript(QStringLiteral("sys instanceof Loader"))->boolValue());

    container.clearAllState();
    // Clearing releases "kept"; the one left is "shared", which the test still holds.
    EXPECT_EQ(TestLoader::liveCount, before + 1); // only the one the test holds
}

TEST(ZWJSBridgeObject, OwnerIsNotKeptAlive)
{
    auto interpreter = ZWJSInterpreter::create();
    auto owner = std::make_shared<Owner>();
    auto loader = std::make_shared<TestLoader>(interpreter->context(), owner.get());
    EXPECT_EQ(loader->owner(), owner.get());
    EXPECT_EQ(loader->interpreter(), interpreter.get());
    // Destroying the owner leaves the loader alive and its owner() null, so the loader does not
    // keep its owner alive.
    owner.reset();
    EXPECT_EQ(loader->owner(), nullptr);

    // After the interpreter is cleared, host objects no longer answer scripts that kept them.
    interpreter->setGlobalVariable(ZWVariant(loader), QStringLiteral("client"));
    ZWJSValuePtr kept = interpreter->globalValue(QStringLiteral("client"));
    // Clearing empties both the script value the test kept and the loader's own script object.
    interpreter->clearAllState();
    EXPECT_TRUE(kept->jsValue().isUndefined());
    EXPECT_TRUE(loader->scriptObject().isUndefined());
}

TEST(ZWJSBridgeObject, ClearingTheInterpreterFromInsideAHostCall)
{
    // A host operation may discard the sandbox that runs it: the running script stops, and the
    // engine goes once the outermost run has returned.
    auto interpreter = ZWJSInterpreter::create();
    auto loader = std::make_shared<TestLoader>(interpreter->context());
    // Captured by reference, so the hook clears the same interpreter that is running the script.
    loader->onReject = [&] { interpreter->clearAllState(); };
    interpreter->setGlobalVariable(ZWVariant(loader), QStringLiteral("client"));
    ZWError error;
    // The catch swallows the RangeError and the endless loop would never finish, so a failed
    // result shows that clearing stopped the run.
    EXPECT_FALSE(interpreter->evaluateScript(QStringLiteral("try { client.reject() } catch (e) {} while (true) {}"), &error));
    EXPECT_TRUE(interpreter->isCleared());
    EXPECT_FALSE(interpreter->evaluateScript(QStringLiteral("1"), &error));
    // Once cleared, the interpreter refuses new scripts with ZWJSErrorUnavailable, and the context
    // no longer has an engine.
    EXPECT_EQ(error.code, ZWJSErrorUnavailable);
    EXPECT_EQ(interpreter->context()->engine(), nullptr);
}
