// Output of xcodebuild ("-showsdks" and builds), as the simulator and IDE commands read it. The input is
// the output, or "#repeat <size>\n<unit>": the unit repeated up to that many bytes. The SDK scan
// answers an "iphonesimulator" token of the output without white space, or nothing; the
// classification answers a report or a message, never both; the report's text is cut to its end.

#include "PlinthFuzz.h"
#include "QBTIDECommands.h"

namespace {

QByteArray xcodeOutputFromInput(const QByteArray& input)
{
    if (!input.startsWith("#repeat "))
        return input;
    const qsizetype end = input.indexOf('\n');
    const QByteArray unit = end < 0 ? QByteArray() : input.mid(end + 1);
    const qsizetype size = std::min<qsizetype>(input.mid(8, end - 8).trimmed().toLongLong(), qsizetype(64) << 20);
    if (unit.isEmpty() || size <= 0)
        return input;
    QByteArray output;
    output.reserve(size);
    while (output.size() < size)
        output.append(unit.left(size - output.size()));
    return output;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString output = QString::fromUtf8(xcodeOutputFromInput(PlinthFuzzBytes(data, size)));
    const QString sdk = QBTIDECommands::simulatorSDKNameInOutput(output);
    if (!sdk.isEmpty()) {
        if (!sdk.startsWith(QStringLiteral("iphonesimulator")) || !output.contains(sdk))
            PlinthFuzzFinding("the SDK name is not a token of the output:", sdk.left(200));
        for (const QChar c : sdk)
            if (c.isSpace())
                PlinthFuzzFinding("the SDK name holds white space:", sdk.left(200));
        const QString device = QBTIDECommands::deviceTypeForSimulator(sdk, 20);
        if (!device.startsWith(QStringLiteral("iPhone-6")))
            PlinthFuzzFinding("an iPhone 6 format gave another device:", device.left(200));
    }
    bool offersReport = false;
    QString message;
    QBTIDECommands::_checkXcodeOutputForIgnorableError(output, &offersReport, &message);
    if (offersReport == !message.isEmpty())
        PlinthFuzzFinding("the classification gave a report and a message, or neither:", message);
    const QString report = QBTIDECommands::outputForErrorReport(output);
    if (output.size() > 32500 ? !report.endsWith(output.right(32000)) || report.size() > 32200 : report != output)
        PlinthFuzzFinding("the report's text is not the output's end");
    return 0;
}
