/*
 * Loads a scripted plug-in bundle. After the base bundle load and an optional type-id check, it
 * reads the main script, requires it to parse into top-level definitions, and then reads the
 * dependency scripts that the information list names. Every file goes through loadFile, which
 * accepts only paths below the bundle folder, reads through the bundle with the size limit and
 * requires strict UTF-8; getFullPath turns bundle-relative names into full paths first.
 * parseMainScriptForPluginAtURL checks a folder on its own without making a plug-in. One
 * process-wide atomic counter records every parse.
 */
#include "QBTScriptedPlugin.h"

#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <QStringDecoder>
#include <atomic>

ZW_DEFINE_CLASS(QBTScriptedPlugin, QBTPlugin)

namespace {

const QString kMainScriptPath = QStringLiteral("Contents/Executables/Main.js");
// Counts parse attempts from both initWithURL and parseMainScriptForPluginAtURL, failed ones
// included; being atomic, a read from any thread sees a whole value.
std::atomic<quint64> g_parseCount{0};

std::optional<QList<ZWJSTopLevelObject>> parseScript(const QString& text, ZWError* error)
{
    ++g_parseCount;
    return ZWJSTopLevelObjectParser::parseObjectBodiesFromString(text, error);
}

// Strict UTF-8: a script that is not text is not read.
std::optional<QString> decodeUTF8(const QByteArray& bytes)
{
    // Stateless: each call decodes the whole buffer alone, so a sequence cut off at the end counts
    // as an error instead of being held for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The path below `folder` that `path` names, or empty when it lies elsewhere.
QString relativeInside(const QString& folder, const QString& path)
{
    // The trailing slash keeps a sibling folder from matching: for folder "/a/B",
    // "/a/B/Contents/x.js" gives "Contents/x.js", while "/a/Bx/y.js" and "/a/B" itself give empty.
    const QString prefix = folder + QLatin1Char('/');
    return path.startsWith(prefix) ? path.mid(prefix.size()) : QString();
}

} // namespace

std::shared_ptr<QBTScriptedPlugin> QBTScriptedPlugin::pluginWithURL(const QUrl& url, const QString& requiredHostClassId)
{
    auto plugin = std::make_shared<QBTScriptedPlugin>();
    // A failed init drops the half-built object, so callers get either a fully loaded plug-in or
    // null.
    return plugin->initWithURL(url, requiredHostClassId) ? plugin : nullptr;
}

quint64 QBTScriptedPlugin::mainScriptParseCount()
{
    return g_parseCount.load();
}

bool QBTScriptedPlugin::initWithURL(const QUrl& url, const QString& requiredHostClassId)
{
    if (!QBTPlugin::initWithURL(url))
        return false;
    // Registries read each folder once per host class id: most bundles are refused here, before their
    // scripts are read or parsed.
    if (!requiredHostClassId.isEmpty() && requiredHostClassId != pluginTypeId())
        return false;

    const QString mainPath = getFullPath(kMainScriptPath);
    if (mainPath.isEmpty()) {
        ZWLog(QStringLiteral("** %s: no path"), ZW_METHOD_NAME);
        return false;
    }
    const std::optional<QString> text = loadFile(mainPath);
    if (!text) {
        ZWLog(QStringLiteral("** %s: no script loaded"), ZW_METHOD_NAME);
        return false;
    }
    if (!parseScript(*text, nullptr)) {
        ZWLog(QStringLiteral("** error loading plugin: could not parse JS top-level objects (path: %@)"), mainPath);
        return false;
    }
    // Stored only after the parse succeeded, so a plug-in that fails to load keeps no script.
    m_hostClassId = pluginTypeId();
    m_script = *text;

    const QVariantMap& info = bundle()->infoDictionary();
    // The first key wins whenever it is present, even when its value is not a list; the second key
    // is read only when the first is absent.
    const QVariant dependencies = info.contains(QStringLiteral("TavrinPluginDependencies"))
                                      ? info.value(QStringLiteral("TavrinPluginDependencies"))
                                      : info.value(QStringLiteral("SPXPluginDependencies"));
    // An empty or non-list value leaves the dependencies unset, which scriptDependencies reports
    // as none. Non-text entries are skipped, but a single unreadable file refuses the whole
    // plug-in.
    if (ZWVariantKind(dependencies) == ZWValueKind::List && !dependencies.toList().isEmpty()) {
        QStringList texts;
        for (const QVariant& entry : dependencies.toList()) {
            if (ZWVariantKind(entry) != ZWValueKind::Text)
                continue;
            const QString path = getFullPath(QStringLiteral("Contents/Resources/") + entry.toString());
            const std::optional<QString> dependency = path.isEmpty() ? std::nullopt : loadFile(path);
            if (!dependency)
                return false;
            texts << *dependency;
        }
        m_scriptDependencies = texts;
    }
    ZWLog(QStringLiteral("Plugin '%@' (%@): loading from %@"), displayName(), packageIdentifier(), bundle()->bundlePath());
    return true;
}

std::optional<QList<ZWJSTopLevelObject>> QBTScriptedPlugin::parseMainScriptForPluginAtURL(const QUrl& url, ZWError* error)
{
    ZWError readError;
    // Only a local file URL names a folder; any other URL reaches the not-a-plug-in error below.
    const QString folder = url.isLocalFile() ? url.toLocalFile() : QString();
    std::optional<QByteArray> bytes = folder.isEmpty() ? std::nullopt
                                                       : ZWReadConfinedFile(folder, kMainScriptPath, kMaximumScriptSize, &readError);
    if (!bytes) {
        // The read's own error is kept when it set one; the generic message covers non-local URLs
        // and reads that failed without an error.
        if (readError.isNull())
            readError = ZWError(kZWFoundationErrorDomain, kZWConfinedFileUnreadableError,
                                ZWFormat(QStringLiteral("%@ is not a plug-in folder."), url.toString()));
        ZWError::set(error, readError);
        return std::nullopt;
    }
    const std::optional<QString> text = decodeUTF8(*bytes);
    if (!text) {
        ZWError::set(error, kZWFoundationErrorDomain, kZWConfinedFileUnreadableError,
                     QStringLiteral("The main script is not UTF-8 text."), {{QStringLiteral("path"), kMainScriptPath}});
        return std::nullopt;
    }
    return parseScript(*text, error);
}

QString QBTScriptedPlugin::getFullPath(const QString& relative) const
{
    const QString path = bundle() ? bundle()->pathForExistingItem(relative) : QString();
    if (path.isEmpty())
        ZWLog(QStringLiteral("** %s: bundle is missing file (%@)"), ZW_METHOD_NAME, relative);
    return path;
}

std::optional<QString> QBTScriptedPlugin::loadFile(const QString& path) const
{
    ZWError error;
    // A null bundle or a path outside it leaves relative empty, which is refused without touching
    // the file.
    const QString relative = bundle() ? relativeInside(bundle()->bundlePath(), path) : QString();
    std::optional<QByteArray> bytes;
    if (relative.isEmpty())
        error = ZWError(kZWFoundationErrorDomain, kZWPathNotConfinedError, QStringLiteral("the file is not in the plug-in's bundle"));
    else
        bytes = bundle()->readFile(relative, kMaximumScriptSize, &error);
    std::optional<QString> text = bytes ? decodeUTF8(*bytes) : std::nullopt;
    if (bytes && !text)
        error = ZWError(kZWFoundationErrorDomain, kZWConfinedFileUnreadableError, QStringLiteral("the file is not UTF-8 text"));
    if (!text)
        ZWLog(QStringLiteral("** %s: could not load %@: error %@"), ZW_METHOD_NAME, path, error.description);
    return text;
}

QString QBTScriptedPlugin::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p, %@>"), className(), static_cast<const void*>(this), packageIdentifier());
}
