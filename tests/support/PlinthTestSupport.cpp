#include "PlinthTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef PLINTH_TEST_SOURCE_DIR
#define PLINTH_TEST_SOURCE_DIR ""
#endif

namespace {

QString folder(const char* env, const char* fallback, const QString& relative)
{
    QString base = qEnvironmentVariable(env);
    if (base.isEmpty())
        base = QStringLiteral(PLINTH_TEST_SOURCE_DIR) + QLatin1Char('/') + QLatin1String(fallback);
    return relative.isEmpty() ? base : base + QLatin1Char('/') + relative;
}

} // namespace

QString PlinthFixturePath(const QString& relative)
{
    return folder("PLINTH_TEST_FIXTURES", "fixtures", relative);
}

QString PlinthGoldenPath(const QString& relative)
{
    return folder("PLINTH_TEST_GOLDEN", "golden", relative);
}

QString PlinthStubPath(const QString& relative)
{
    return folder("PLINTH_TEST_STUBS", "stubs", relative);
}

QString PlinthCompareGolden(const QString& relative, const QByteArray& actual)
{
    const QString path = PlinthGoldenPath(relative);
    if (qEnvironmentVariable("PLINTH_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write golden file %1").arg(path);
        f.write(actual);
        return {};
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("golden file %1 is missing (run with PLINTH_UPDATE_GOLDEN=1)").arg(path);
    const QByteArray expected = f.readAll();
    if (expected == actual)
        return {};
    int line = 1;
    const qsizetype n = qMin(expected.size(), actual.size());
    qsizetype i = 0;
    for (; i < n && expected[i] == actual[i]; ++i)
        if (expected[i] == '\n')
            ++line;
    return QStringLiteral("%1 differs from the output at line %2").arg(path).arg(line);
}

void PlinthTestUseProjectFonts()
{
    const QString conf = QStringLiteral(PLINTH_RESOURCE_DIR) + QStringLiteral("/fonts/fonts.conf");
    if (QFileInfo::exists(conf) && qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE", conf.toLocal8Bit());
}
