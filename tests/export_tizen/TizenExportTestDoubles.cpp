/*
 * Implements the double's Tizen EFL hook and registers every type and writer the Tizen tests use.
 */
#include "TizenExportTestDoubles.h"

#include "QBTAppExporter.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTElementTypes.h"
#include "QBTScreenTypes.h"
#include "ZWClassRegistry.h"

ZW_DEFINE_CLASS(TizenTestClip, ScreenTestClip)

std::optional<QVariantMap> TizenTestClipExport::exportForTizenEFLWithExporter(QBTAppExporter*, const QString& varName,
                                                                              const QString& containerVarName, ZWError*)
{
    // The call is recorded before describes is checked, so a declined description still shows up
    // in calls.
    m_clip.calls.append(QStringLiteral("describe %1 in %2").arg(varName, containerVarName));
    if (!m_clip.describes)
        return std::nullopt;
    QVariantMap description{{kQBTAppExportKey_ViewCVarDecls, m_clip.declarations}};
    // Setup code is added only when set, while the declarations key is in every description
    // returned.
    if (m_clip.setupCode)
        description.insert(kQBTAppExportKey_ViewInitString, *m_clip.setupCode);
    return description;
}

void RegisterTizenExportTestTypes()
{
    QBTElementsRegisterTypes();
    QBTScreensRegisterTypes();
    RegisterScreenTestTypes();
    // The model's element and screen types come first, then the double's class; the writers follow
    // in the same order.
    ZWClassRegistry::shared().registerClass<TizenTestClip>();
    QBTExportRegisterWriters();
    QBTExportWriterRegistry::shared().registerWriter<TizenTestClipExport>();
}
