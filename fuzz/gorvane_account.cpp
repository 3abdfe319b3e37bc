// The backend account file. The input is the file, or "#repeat <size>\n<unit>": the unit repeated up to
// that many bytes (large files described in a few bytes). The store must load any file as a
// configuration (empty when the file is not a JSON object), and its next save must keep what it read:
// the keys it loaded, or the unreadable file itself, set aside.

#include "PlinthFuzz.h"
#include "QBTGorvaneLocalData.h"
#include "ZWJSON.h"

#include <QFile>

namespace {

QByteArray fileFromInput(const QByteArray& input)
{
    if (!input.startsWith("#repeat "))
        return input;
    const qsizetype end = input.indexOf('\n');
    const QByteArray unit = end < 0 ? QByteArray() : input.mid(end + 1);
    const qsizetype size = std::min<qsizetype>(input.mid(8, end - 8).trimmed().toLongLong(), qsizetype(64) << 20);
    if (unit.isEmpty() || size <= 0)
        return input;
    QByteArray file;
    file.reserve(size);
    while (file.size() < size)
        file.append(unit.left(size - file.size()));
    return file;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fileFromInput(PlinthFuzzBytes(data, size));
    const QString folder = PlinthFuzzMakeFolder();
    const QString path = folder + QStringLiteral("/gorvane-account.conf");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            PlinthFuzzFinding("could not write the input");
    }
    {
        QBTGorvaneLocalData store(path, folder + QStringLiteral("/cache"));
        const QStringList keys = store.allKeys();
        const bool isObject = input.size() <= QBTGorvaneLocalData::kMaxAccountFileSize &&
                              ZWOrderedJSONFromText(input).value_or(nlohmann::ordered_json()).is_object();
        if (!isObject && !keys.isEmpty())
            PlinthFuzzFinding("keys were loaded from a file that is not an object");

        store.setProperty(QStringLiteral("pw"), QStringLiteral("accountPassword"));
        QBTGorvaneLocalData reread(path, folder + QStringLiteral("/cache"));
        if (reread.propertyForKey(QStringLiteral("accountPassword")) != QStringLiteral("pw"))
            PlinthFuzzFinding("the saved password did not read back");
        for (const QString& key : keys) {
            if (!reread.allKeys().contains(key))
                PlinthFuzzFinding("a key of the file was lost by the save:", key);
        }
        if (!isObject && readAll(path + QStringLiteral(".unreadable")) != input)
            PlinthFuzzFinding("an unreadable file was not kept aside");
    }
    PlinthFuzzRemoveTree(folder);
    return 0;
}
