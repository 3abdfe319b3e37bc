// Server answers a web-service plug-in passes on to a design-time sheet load. The input is the
// answer's body; the reader parses it as JSON and calls back with (answer.err, answer.rows), then calls
// back a second time. The load ends exactly once: the delegate gets an error exactly when "err" is
// present and neither null nor false, and one row per object of a "rows" array (none for anything else;
// rows too deep or with names that cannot be written back as JSON may be left out, never miscounted).

#include "PlinthFuzz.h"
#include "QBTDataSheetWebService.h"
#include "ZWJSBridge_ScriptedWebService.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"

#include <QCoreApplication>
#include <nlohmann/json.hpp>

namespace {

class Service : public ZWObject, public QBTDataSheetWebService {
public:
    bool hasReadDataSheetCapability() const override { return true; }
    void readDataSheetAsync(QBTDataSheetNode&, std::shared_ptr<QBTDataSheetLoadDelegate>) override {}
};

struct Delegate : QBTDataSheetLoadDelegate {
    void scriptedWebServiceDidReadDataSheet(QBTDataSheetWebService&, const std::optional<ZWError>& error,
                                            const std::optional<QBTSheetRows>& rowData) override
    {
        ++calls;
        this->error = error;
        rows = rowData;
    }
    int calls = 0;
    std::optional<ZWError> error;
    std::optional<QBTSheetRows> rows;
};

const char* const kReader = R"(
var answer, parsed = false;
try { answer = JSON.parse(body); parsed = true; } catch (e) { answer = null; }
if (answer === null || typeof answer !== 'object' || Array.isArray(answer)) answer = {};
proxy.readDataCallback(answer.err, answer.rows);
proxy.readDataCallback(null, [{late: 1}]);
)";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = PlinthFuzzBytes(data, size);
    auto interpreter = ZWJSInterpreter::create();
    auto service = std::make_shared<Service>();
    auto delegate = std::make_shared<Delegate>();
    auto proxy = std::make_shared<ZWJSBridge_ScriptedWebService>(interpreter->context(), service.get());
    proxy->setDelegate(delegate);
    interpreter->setGlobalVariable(ZWVariant(proxy), QStringLiteral("proxy"));
    interpreter->setGlobalVariable(QString::fromUtf8(body), QStringLiteral("body"));
    ZWError error;
    if (!interpreter->evaluateScript(QString::fromUtf8(kReader), &error))
        PlinthFuzzFinding("the reader failed", error.description);
    QCoreApplication::sendPostedEvents();
    if (delegate->calls != 1)
        PlinthFuzzFinding("the load did not end exactly once", QString::number(delegate->calls));

    // What the answer should have given, read independently of the script.
    bool expectError = false;
    int expectRows = -1;
    const nlohmann::json answer = nlohmann::json::parse(QString::fromUtf8(body).toStdString(), nullptr, false);
    if (answer.is_object()) {
        const auto err = answer.find("err");
        expectError = err != answer.end() && !err->is_null() && !(err->is_boolean() && !err->get<bool>());
        const auto rows = answer.find("rows");
        if (rows != answer.end() && rows->is_array()) {
            expectRows = 0;
            for (const auto& row : *rows)
                expectRows += row.is_object() ? 1 : 0;
        }
    }
    const ZWJSValuePtr parsed = interpreter->globalValue(QStringLiteral("parsed"));
    const bool comparable = !answer.is_discarded() && parsed && parsed->boolValue();
    if (comparable && delegate->error.has_value() != expectError)
        PlinthFuzzFinding("an error was decided wrongly");
    if (comparable && delegate->rows && int(delegate->rows->size()) != expectRows)
        PlinthFuzzFinding("rows were counted wrongly", QString::number(expectRows));
    interpreter->clearAllState();
    return 0;
}
