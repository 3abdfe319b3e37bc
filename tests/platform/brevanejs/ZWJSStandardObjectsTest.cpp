/*
 * Tests the standard objects a script sandbox offers: the system object behind "sys" and
 * "console", JSON, Color and byte buffers. Sandbox loads the Color and MutableByteBuffer bridge
 * classes, constructs the container, and only then installs JSON and one system object as globals.
 * RecordingOwner answers that system object: it records print, error and alert lines, and it
 * records every file path asked for while serving only allowedPath. Each test builds its own
 * Sandbox, and text() turns either the result or the error into a string for comparison.
 */
#include "ZWCoder.h"
#include "ZWJSBridge_ByteBuffer.h"
#include "ZWJSBridge_Color.h"
#include "ZWJSBridge_JSON.h"
#include "ZWJSBridge_MutableByteBuffer.h"
#include "ZWJSBridge_System.h"
#include "ZWJSContainer.h"
#include "ZWJSInterpreter.h"
#include "ZWJSSystemBridgeOwner.h"
#include "ZWJSTrace.h"
#include "ZWJSValue.h"
#include "ZWLog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An owner in the way the project graph answers its system object: it records print and alert
// calls and lets scripts read only the files it allows.
class RecordingOwner : public ZWObject, public ZWJSSystemBridgeOwner {
    ZW_OBJECT(RecordingOwner, ZWObject)
public:
    void jsSystemCallPrintTraceString(ZWJSBridge_System*, const QString& text) override { traces << text; }
    void jsSystemCallPrintErrorString(ZWJSBridge_System*, const QString& text) override { errors << text; }
    void jsSystemCallShowAlertWithString(ZWJSBridge_System*, const QString& text) override { alerts << text; }
    std::optional<QByteArray> jsSystemCallShouldLoadDataFromPath(ZWJSBridge_System*, const QString& path, ZWError* error) override
    {
        // The path is recorded before it is checked, so requested lists every call that got past
        // the system object's own argument checks.
        requested << path;
        if (path != allowedPath) {
            // The description set here is what the script later sees as the thrown exception's
            // message.
            ZWError::set(error, kZWPatchErrorDomain, 132000, QStringLiteral("File is too large to be loaded into memory"));
            return std::nullopt;
        }
        // Seven bytes with an explicit length, the last being 0xff, so a script reading byteAt(6)
        // gets 255.
        return QByteArray("bytes\x01\xff", 7);
    }

    QStringList traces, errors, alerts, requested;
    QString allowedPath;
};
ZW_DEFINE_CLASS(RecordingOwner, ZWObject)

// A sandbox set up the way the project graph sets up its own.
struct Sandbox {
    ZWJSContainer container{QStringLiteral("test")};
    std::shared_ptr<ZWJSBridge_System> system;

    // The owner may be null; the system object then sends its lines to the trace sink and refuses
    // every file read.
    explicit Sandbox(ZWObject* owner = nullptr)
    {
        container.loadBridgeClass<ZWJSBridge_Color>();
        container.loadBridgeClass<ZWJSBridge_MutableByteBuffer>();
        // Bridge classes are loaded before construct(), and the globals are set after it on the
        // constructed interpreter.
        container.construct();
        ZWJSInterpreter& interpreter = *container.interpreter();
        interpreter.setGlobalVariable(ZWVariant(std::make_shared<ZWJSBridge_JSON>(interpreter.context())), QStringLiteral("JSON"), 2);
        system = std::make_shared<ZWJSBridge_System>(interpreter.context(), owner);
        // One system object is installed under two names, so sys.print and console.log reach the
        // same owner.
        interpreter.setGlobalVariable(ZWVariant(system), QStringLiteral("sys"), 2);
        interpreter.setGlobalVariable(ZWVariant(system), QStringLiteral("console"), 2);
    }

    ZWJSValuePtr run(const QString& script, ZWError* error = nullptr)
    {
        // A failed evaluation returns a null pointer and fills error when one is given.
        return container.interpreter()->evaluateScript(script, error);
    }
    QString text(const QString& script)
    {
        ZWError error;
        ZWJSValuePtr value = run(script, &error);
        return value ? value->stringValue() : QStringLiteral("error: ") + error.description;
    }
};

} // namespace

TEST(ZWJSBridge_System, ConsoleOutputReachesTheOwnerOrTheTraceNotification)
{
    auto owner = std::make_shared<RecordingOwner>();
    Sandbox sandbox(owner.get());
    sandbox.run(QStringLiteral("console.log('a', 1, { k: [true, null] }, [2]); sys.print(); console.error(new TypeError('bad'));"
                               "sys.alert('hello'); sys.alert();"));
    // The arguments are joined by spaces, with objects and arrays written as JSON; sys.print()
    // with no arguments yields an empty line.
    EXPECT_EQ(owner->traces, (QStringList{QStringLiteral("a 1 {\"k\":[true,null]} [2]"), QString()}));
    EXPECT_EQ(owner->errors, QStringList{QStringLiteral("TypeError: bad")});
    // An alert with no argument arrives as "(Null)".
    EXPECT_EQ(owner->alerts, (QStringList{QStringLiteral("hello"), QStringLiteral("(Null)")}));

    // Without an owner the lines go to the trace sink as the trace notification's contents.
    Sandbox alone;
    QList<QVariantMap> posted;
    QStringList names;
    // The sink is swapped for a collector, and the previous one returned here is restored right
    // after the script so that later tests are unaffected.
    const ZWJSTraceSink previous = ZWJSSetTraceSink([&](const QString& name, ZWObject*, const QVariantMap& userInfo) {
        names << name;
        posted << userInfo;
    });
    // A cyclic object can't be written as JSON and falls back to "[object Object]"; only the error
    // line carries the is-error key.
    alone.run(QStringLiteral("var cyclic = {}; cyclic.self = cyclic; console.info('x', cyclic); console.error('y')"));
    ZWJSSetTraceSink(previous);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(names, (QStringList{kZWPatchJSTraceNotification, kZWPatchJSTraceNotification}));
    EXPECT_EQ(posted[0], (QVariantMap{{kZWPatchTraceStringKey, QStringLiteral("x [object Object]")}}));
    EXPECT_EQ(posted[1], (QVariantMap{{kZWPatchTraceStringKey, QStringLiteral("y")}, {kZWPatchTraceIsErrorKey, true}}));

    // The host ID is set statically after "alone" was made, yet that object still reports it.
    ZWJSBridge_System::setHostID(QStringLiteral("com.example.host"));
    EXPECT_EQ(alone.text(QStringLiteral("sys.hostID")), QStringLiteral("com.example.host"));
}

TEST(ZWJSBridge_System, FilesAreReadOnlyThroughTheOwner)
{
    auto owner = std::make_shared<RecordingOwner>();
    owner->allowedPath = QStringLiteral("/allowed/file.bin");
    Sandbox sandbox(owner.get());
    // Seven bytes are read, and byte 6 is 0xff, giving "7:255".
    EXPECT_EQ(sandbox.text(QStringLiteral("var b = sys.loadData('/allowed/file.bin'); b.length + ':' + b.byteAt(6)")),
              QStringLiteral("7:255"));
    // The owner's error description becomes the message of the exception the script catches.
    EXPECT_EQ(sandbox.text(QStringLiteral("try { sys.loadData('/etc/passwd') } catch (e) { e.message }")),
              QStringLiteral("File is too large to be loaded into memory"));
    // Arguments that are not a path never reach the owner.
    for (const char* call : {"sys.loadData()", "sys.loadData(42)", "sys.loadData('')", "sys.loadData('a\\0b')"}) {
        ZWError error;
        // A missing, numeric or empty argument, or one containing a NUL, fails with a TypeError
        // before the owner is asked, so requested ends with only the two real paths.
        EXPECT_FALSE(sandbox.run(QString::fromUtf8(call), &error)) << call;
        EXPECT_TRUE(error.description.startsWith(QStringLiteral("TypeError: loadData() takes the path"))) << call;
    }
    EXPECT_EQ(owner->requested, (QStringList{QStringLiteral("/allowed/file.bin"), QStringLiteral("/etc/passwd")}));

    // No owner, no files.
    QTemporaryDir dir;
    Sandbox alone;
    ZWError error;
    // Even an existing directory is refused when there is no owner.
    EXPECT_FALSE(alone.run(QStringLiteral("sys.loadData('%1')").arg(dir.path()), &error));
    EXPECT_TRUE(error.description.contains(QStringLiteral("files cannot be read here")));
    // And the engine itself offers no way to files or the network.
    EXPECT_EQ(alone.text(QStringLiteral("[typeof XMLHttpRequest, typeof require, typeof Qt, typeof fetch].join()")),
              QStringLiteral("undefined,undefined,undefined,undefined"));
    // A dynamic import is rejected at compile time, not when it runs.
    EXPECT_FALSE(alone.run(QStringLiteral("import('/etc/hostname')"), &error));
    EXPECT_TRUE(ZWJSInterpreter::isCompileError(error));
}

TEST(ZWJSBridge_JSON, AnswersLikeTheStandardJSON)
{
    Sandbox sandbox;
    EXPECT_EQ(sandbox.text(QStringLiteral("String(JSON)")), QStringLiteral("[object JSON]"));
    // Functions are dropped from the output, as the standard JSON does.
    EXPECT_EQ(sandbox.text(QStringLiteral("JSON.stringify({ a: [1, 'x'], f: function () {} })")), QStringLiteral("{\"a\":[1,\"x\"]}"));
    EXPECT_EQ(sandbox.text(QStringLiteral("JSON.stringify({ a: 1 }, null, 2)")), QStringLiteral("{\n  \"a\": 1\n}"));
    EXPECT_EQ(sandbox.text(QStringLiteral("JSON.parse('{\"b\": [true]}').b[0]")), QStringLiteral("true"));
    EXPECT_EQ(sandbox.text(QStringLiteral("try { JSON.parse('{') } catch (e) { e.name }")), QStringLiteral("SyntaxError"));
    EXPECT_EQ(sandbox.text(QStringLiteral("var c = {}; c.c = c; try { JSON.stringify(c) } catch (e) { e.name }")),
              QStringLiteral("TypeError"));
    // The plug-in host's conversion of a value through JSON, with the value as this.
    ZWJSValuePtr value = sandbox.run(QStringLiteral("({ list: [1, 2] })"));
    ZWError error;
    // This overload runs the script with the given value as `this`.
    ZWJSValuePtr json = sandbox.container.interpreter()->evaluateScript(QStringLiteral("JSON.stringify(this)"), ZWVariant(value), &error);
    ASSERT_TRUE(json) << error.description.toStdString();
    EXPECT_EQ(json->stringValue(), QStringLiteral("{\"list\":[1,2]}"));
}

TEST(ZWJSBridge_Color, MadeByScriptsAndHandedToTheHost)
{
    Sandbox sandbox;
    // The alpha defaults to 1, and a fully opaque colour writes itself as hex.
    EXPECT_EQ(sandbox.text(QStringLiteral("var c = new Color(1, 0, 0); [c.red, c.green, c.alpha, c.htmlString].join()")),
              QStringLiteral("1,0,1,#ff0000"));
    // withAlpha returns a new colour and leaves h as it was; a translucent colour writes itself in
    // rgba form.
    EXPECT_EQ(sandbox.text(QStringLiteral("var h = new Color('rgba(0, 0, 255, 0.5)'); h.withAlpha(1).htmlString + ' ' + h.htmlString")),
              QStringLiteral("#0000ff rgba(0, 0, 255, 0.5)"));
    // Components are clamped and scaled: 2 gives ff, -1 gives 00, and 0.5 gives 127.5, which
    // rounds to 128, or 80.
    EXPECT_EQ(sandbox.text(QStringLiteral("new Color(2, -1, 0.5).htmlString")), QStringLiteral("#ff0080"));
    // A colour name, too few components and a non-numeric component are each rejected with a
    // TypeError.
    for (const char* bad : {"new Color('blue')", "new Color(1, 0)", "new Color(1, 'x', 0)"}) {
        ZWError error;
        EXPECT_FALSE(sandbox.run(QString::fromUtf8(bad), &error)) << bad;
        EXPECT_TRUE(error.description.startsWith(QStringLiteral("TypeError"))) << bad;
    }
    // Colours cross between host and scripts as colours.
    ZWJSInterpreter& interpreter = *sandbox.container.interpreter();
    // A host ZWColor reaches scripts as an instance of the Color class.
    interpreter.setGlobalVariable(QVariant::fromValue(ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1)), QStringLiteral("green"));
    EXPECT_EQ(sandbox.text(QStringLiteral("green instanceof Color && green.htmlString")), QStringLiteral("#00ff00"));
    // `c` survives from the earlier evaluation because every script shares the interpreter's
    // global scope.
    auto color = ZWObjectFromVariant<ZWJSBridge_Color>(sandbox.run(QStringLiteral("c"))->toVariant());
    ASSERT_TRUE(color);
    EXPECT_EQ(color->color(), ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
}

TEST(ZWJSBridge_ByteBuffer, ReadAndWrittenByScripts)
{
    Sandbox sandbox;
    ZWJSInterpreter& interpreter = *sandbox.container.interpreter();
    // A host byte array arrives as a plain ByteBuffer: six bytes, with é taking two of them in
    // UTF-8.
    interpreter.setGlobalVariable(QByteArray("h\xc3\xa9llo", 6), QStringLiteral("bytes"));
    EXPECT_EQ(sandbox.text(QStringLiteral("bytes instanceof MutableByteBuffer")), QStringLiteral("false"));
    // The default toString decodes UTF-8 (five characters), while 'latin1' gives one character per
    // byte (six); slice counts negative indices from the end.
    const struct {
        const char* script;
        const char* result;
    } rows[] = {
        {"bytes.length", "6"},
        {"bytes.toString()", "h\xc3\xa9llo"},
        {"bytes.toString('latin1').length", "6"},
        {"bytes.toBase64()", "aMOpbGxv"},
        {"bytes.slice(-3).toString()", "llo"},
        {"bytes.slice(1, 3).length", "2"},
        {"String(bytes.byteAt(6))", "undefined"},
        {"var m = new MutableByteBuffer('ab'); m.append(99); m.append('d'); m.append(bytes.slice(0, 1)); m.toString()", "abcdh"},
        {"m.setByteAt(0, 65); m.setLength(2); m.toString() + m.length", "Ab2"},
        {"new MutableByteBuffer(3).toBase64()", "AAAA"},
        {"new MutableByteBuffer(bytes).length", "6"},
        {"try { m.setByteAt(5, 1) } catch (e) { e.name }", "RangeError"},
        {"try { m.append(256) } catch (e) { e.name }", "RangeError"},
        {"try { new MutableByteBuffer(1e12) } catch (e) { e.name }", "RangeError"},
        {"try { m.setLength(-1) } catch (e) { e.name }", "RangeError"},
        {"try { bytes.toString('ebcdic') } catch (e) { e.name }", "RangeError"},
    };
    // The rows run in order against one global scope, so later rows depend on `m` as the earlier
    // ones left it.
    for (const auto& row : rows)
        EXPECT_EQ(sandbox.text(QString::fromUtf8(row.script)), QString::fromUtf8(row.result)) << row.script;

    // The host reads a script's buffer as bytes.
    auto buffer = ZWObjectFromVariant<ZWJSBridge_ByteBuffer>(sandbox.run(QStringLiteral("m"))->toVariant());
    ASSERT_TRUE(buffer);
    // After setByteAt(0, 65) and setLength(2), `m` holds exactly "Ab".
    EXPECT_EQ(buffer->bytes(), QByteArray("Ab"));
}
