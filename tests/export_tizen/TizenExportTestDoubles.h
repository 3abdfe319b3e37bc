#pragma once

#include "FragmentTestDoubles.h"
#include "QBTClipBaseElementExport.h"
#include "QBTTizenElementExportHooks.h"

#include <QStringList>
#include <QVariantMap>
#include <optional>

// An element whose writer answers the Tizen hooks with the element's script: declarations and setup code
// (none: the description has no setup code), or no description at all. It records what it was asked.
class TizenTestClip : public ScreenTestClip {
    ZW_OBJECT(TizenTestClip, ScreenTestClip)
public:
    QVariantMap declarations;
    std::optional<QString> setupCode = QStringLiteral("/* element */\n");
    bool describes = true;
    // "preflight <varName>", "describe <reference> in <container>".
    QStringList calls;
};

class TizenTestClipExport : public QBTClipBaseElementExport, public QBTTizenEFLElementHook, public QBTTizenPreflightHook {
public:
    using Model = TizenTestClip;
    explicit TizenTestClipExport(TizenTestClip& clip) : QBTClipBaseElementExport(clip), m_clip(clip) {}

    void preflightTizenExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat&, const QString& varName,
                                              QBTAppExporter*) override
    {
        m_clip.calls.append(QStringLiteral("preflight ") + varName);
    }
    std::optional<QVariantMap> exportForTizenEFLWithExporter(QBTAppExporter*, const QString& varName,
                                                             const QString& containerVarName, ZWError*) override;

private:
    TizenTestClip& m_clip;
};

// Registers the double's class and writer (after every writer of the model).
void RegisterTizenExportTestTypes();
