#pragma once

#include "QBTMobileScreenFormat.h"

#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <optional>

class QBTAppExporter;
class QBTFragment;

// What the Android fragment writer asks of objects whose classes come later (stencils, the nested-block
// element, the fixed text, web-service nodes). Each is found with dynamic_cast; an object without it is
// treated as the comment says. Nested blocks are known by the class name "QBTNestingContainerClip" (lists
// and grids are its subclasses) and fixed texts by "QBTFixedTextClip"; nested blocks answer
// QBTNestedFragmentHolding and QBTDataSheetSourcing (QBTFragmentNeighbours.h).

// A stencil: a screen shown inside nested-block and list elements.
class QBTStencilContentSizing {
public:
    virtual ~QBTStencilContentSizing() = default;
    // The stencil's size in points (its layout size as designed).
    virtual QSizeF contentSizeInPoints() const = 0;
    // A size in points the stencil takes for its next layout passes instead; an empty size ends it.
    virtual void setOverrideContentSizeInPoints(const QSizeF& size) = 0;
};

// A nested block that gives its stencil the size the block has in a format before a layout pass.
class QBTNestedFragmentContentSizing {
public:
    virtual ~QBTNestedFragmentContentSizing() = default;
    virtual void applyOverrideContentSizeToFragment(QBTFragment& fragment, const QSizeF& layoutSize,
                                                    QBTMobileScreenFormat format) = 0;
};

// A fixed text whose text fades out at the bottom of its frame.
class QBTTextFadingOut {
public:
    virtual ~QBTTextFadingOut() = default;
    virtual bool fadeOutBottom() const = 0;
};

// A web-service node whose service starts and stops with every screen: {"vars": fields, "onResume": code,
// "onPause": code}, each optional, or none.
class QBTAndroidResumePauseCodeWriting {
public:
    virtual ~QBTAndroidResumePauseCodeWriting() = default;
    virtual std::optional<QVariantMap> writeAndroidCodeForResumeAndPauseWithExporter(QBTAppExporter& exporter,
                                                                                    const QString& serviceMethodsPrefix) = 0;
};
