#pragma once

#include "QBTIOSViewControllerContent.h"

#include <QMap>
#include <QStringList>
#include <functional>

// A content writer for the view controller writer's tests: it describes each element from a table keyed
// by variable name (an element without an entry gets no description), hands back fixed data sections and
// records every call ("willCollectLayoutFrames", "makeIOSViewDescForClip <var>", …) with what it was given.
class ScriptedViewControllerContent : public QBTIOSViewControllerContentWriting {
public:
    // Variable name → description; "varName" is filled in when the entry lacks it.
    QMap<QString, QVariantMap> descriptions;
    // Called for every element before its table entry is looked up; may change the description.
    std::function<void(const QBTIOSViewControllerRun&, const QString& varName, QVariantMap& description)> describe;
    QBTIOSViewControllerDataSections sections;
    bool failSections = false;
    QStringList calls;
    // The frames each element was described with, by variable name.
    QMap<QString, QBTLayoutFramesByScreenFormat> framesByVarName;
    QMap<QString, QBTAssociatedDataByScreenFormat> associatedDataByVarName;
    // The run as writeDataSections saw it.
    QBTIOSViewControllerRun lastRun;

    void willCollectLayoutFrames(const QBTIOSViewControllerRun& run,
                                 const QList<std::shared_ptr<QBTClipBaseElement>>& clips) override;
    void didCollectLayoutFrames(const QBTIOSViewControllerRun& run,
                                const QList<std::shared_ptr<QBTClipBaseElement>>& clips) override;
    std::optional<QVariantMap> makeIOSViewDescForClip(const QBTIOSViewControllerRun& run,
                                                      const std::shared_ptr<QBTClipBaseElement>& clip,
                                                      const QString& varName, const QString& classNameBase,
                                                      const QBTLayoutFramesByScreenFormat& frames,
                                                      const QBTLayoutFlowOffsetsByScreenFormat& flowOffsets,
                                                      const QBTAssociatedDataByScreenFormat& associatedDatas,
                                                      std::set<QString>* imports) override;
    void didDescribeClip(const QBTIOSViewControllerRun& run, const std::shared_ptr<QBTClipBaseElement>& clip,
                         const QString& varName, const QVariantMap& description) override;
    bool writeDataSections(const QBTIOSViewControllerRun& run, const QList<QVariantMap>& descriptions,
                           QBTIOSViewControllerDataSections* sections, ZWError* error) override;
};

// Hands out ScriptedViewControllerContent objects that share one script (the factory keeps the last made).
class ScriptedViewControllerContentFactory : public QBTIOSViewControllerContentFactory {
public:
    std::function<void(ScriptedViewControllerContent&)> setUp;
    ScriptedViewControllerContent* last = nullptr;
    std::unique_ptr<QBTIOSViewControllerContentWriting> makeViewControllerContentWriter() override;
};
