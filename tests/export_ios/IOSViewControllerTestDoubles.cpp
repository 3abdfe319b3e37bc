/*
 * Records every hook call in order, and describes elements from the descriptions table after the
 * optional describe callback has had a chance to edit each entry. It answers writeDataSections
 * with the canned sections, or with a template error when failSections is set. The factory applies
 * its shared setUp script to each writer it makes and keeps a raw pointer to the newest one.
 */
#include "IOSViewControllerTestDoubles.h"

#include "QBTAppExporter.h"
#include "ZWError.h"

void ScriptedViewControllerContent::willCollectLayoutFrames(const QBTIOSViewControllerRun&,
                                                            const QList<std::shared_ptr<QBTClipBaseElement>>&)
{
    calls.append(QStringLiteral("willCollectLayoutFrames"));
}

void ScriptedViewControllerContent::didCollectLayoutFrames(const QBTIOSViewControllerRun&,
                                                           const QList<std::shared_ptr<QBTClipBaseElement>>&)
{
    calls.append(QStringLiteral("didCollectLayoutFrames"));
}

std::optional<QVariantMap> ScriptedViewControllerContent::makeIOSViewDescForClip(
    const QBTIOSViewControllerRun& run, const std::shared_ptr<QBTClipBaseElement>&, const QString& varName,
    const QString&, const QBTLayoutFramesByScreenFormat& frames, const QBTLayoutFlowOffsetsByScreenFormat&,
    const QBTAssociatedDataByScreenFormat& associatedDatas, std::set<QString>* imports)
{
    // Recorded before any early return, so elements that end up without a description still appear
    // in calls.
    calls.append(QStringLiteral("makeIOSViewDescForClip ") + varName);
    // insert replaces, so a variable name described twice keeps only the frames and associated
    // data of its latest call.
    framesByVarName.insert(varName, frames);
    associatedDataByVarName.insert(varName, associatedDatas);
    // A missing entry yields an empty map, and describe still runs on it, so the callback can
    // create a description the table lacks or empty one to drop it.
    QVariantMap description = descriptions.value(varName);
    if (describe)
        describe(run, varName, description);
    // An empty description, whether from the table or after describe, means the element gets none.
    if (description.isEmpty())
        return std::nullopt;
    // The writer's variable name is the default; an entry that sets its own "varName" keeps that
    // value.
    if (!description.contains(QStringLiteral("varName")))
        description.insert(QStringLiteral("varName"), varName);
    // Each string under "implImports" goes into the caller's import set, so imports must point to
    // a set.
    for (const QString& import : description.value(QStringLiteral("implImports")).toStringList())
        imports->insert(import);
    return description;
}

void ScriptedViewControllerContent::didDescribeClip(const QBTIOSViewControllerRun&,
                                                    const std::shared_ptr<QBTClipBaseElement>&, const QString& varName,
                                                    const QVariantMap&)
{
    calls.append(QStringLiteral("didDescribeClip ") + varName);
}

bool ScriptedViewControllerContent::writeDataSections(const QBTIOSViewControllerRun& run, const QList<QVariantMap>&,
                                                      QBTIOSViewControllerDataSections* out, ZWError* error)
{
    calls.append(QStringLiteral("writeDataSections"));
    // Stored before the failure check, so lastRun holds the run even when the sections fail.
    lastRun = run;
    // On failure the error is filled and ZWError::set's result is returned, leaving out untouched.
    if (failSections)
        return ZWError::set(error, ZWError(kQBTAppExportErrorDomain, kQBTAppExportTemplateError,
                                           QStringLiteral("a section template is missing")));
    *out = sections;
    return true;
}

std::unique_ptr<QBTIOSViewControllerContentWriting> ScriptedViewControllerContentFactory::makeViewControllerContentWriter()
{
    auto content = std::make_unique<ScriptedViewControllerContent>();
    // setUp runs on the new writer before it is handed out, so every writer of one factory follows
    // the same script.
    if (setUp)
        setUp(*content);
    // last points into the returned object and stays valid only while whoever receives it keeps it
    // alive.
    last = content.get();
    return content;
}
