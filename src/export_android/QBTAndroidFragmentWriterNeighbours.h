#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

class QBTAppExporter;

// What the Android fragment writer asks of the writers of web-service nodes, found with QBTExportWriterFor;
// a node whose writer does not answer it is treated as the comment says. What it asks of stencils and
// nested blocks is in QBTNestedLayoutHooks.h, of fixed texts in QBTTextFadingOut.h. Nested blocks are known
// by the class name "QBTNestingContainerClip" (lists and grids are its subclasses) and fixed texts by
// "QBTFixedTextClip"; nested blocks answer QBTNestedFragmentHolding and QBTDataSheetSourcing
// (QBTFragmentNeighbours.h).

// A web-service node whose service starts and stops with every screen: {"vars": fields, "onResume": code,
// "onPause": code}, each optional, or none.
class QBTAndroidResumePauseCodeWriting {
public:
    virtual ~QBTAndroidResumePauseCodeWriting() = default;
    virtual std::optional<QVariantMap> writeAndroidCodeForResumeAndPauseWithExporter(QBTAppExporter& exporter,
                                                                                    const QString& serviceMethodsPrefix) = 0;
};
