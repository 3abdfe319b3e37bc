#pragma once

#include "QBTMobileScreenFormat.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

class QBTDataSheetNode;
class QBTSheetRow;
class QBTFragment;
class TBNNode;
class VivuLayer;

// What screens ask of objects whose classes come later (element kinds, project-graph queries, web-service
// nodes). Each is found with dynamic_cast; an object without it is passed over as the walks pass over an
// object that does not answer a question.

// The project graph's screens in link-depth order, drawer screens first. A graph without it gives its
// screens in node order.
class QBTFragmentLinkDepthOrdering {
public:
    virtual ~QBTFragmentLinkDepthOrdering() = default;
    virtual QList<std::shared_ptr<TBNNode>> fragmentsSortedByLinkDepth() const = 0;
};

// An element that renders another screen inside itself (the nested block).
class QBTNestedFragmentHolding {
public:
    virtual ~QBTNestedFragmentHolding() = default;
    virtual std::shared_ptr<QBTFragment> nestedFragment() const = 0;
    virtual void setNestedFragment(const std::shared_ptr<QBTFragment>& fragment) = 0;
};

// An element that may change its nested screen while the app runs.
class QBTNestedFragmentSwitching {
public:
    virtual ~QBTNestedFragmentSwitching() = default;
    virtual bool canChangeNestedFragmentAtRuntime() const = 0;
};

// A list or grid element that shows screens before and after its rows.
class QBTListFragmentHolding {
public:
    virtual ~QBTListFragmentHolding() = default;
    virtual std::shared_ptr<QBTFragment> headFragment() const = 0;
    virtual std::shared_ptr<QBTFragment> tailFragment() const = 0;
};

// An element that takes its contents from a data sheet.
class QBTDataSheetSourcing {
public:
    virtual ~QBTDataSheetSourcing() = default;
    virtual std::shared_ptr<QBTDataSheetNode> sourceDataSheet() const = 0;
    virtual bool takeContentsFromDataSheet() const = 0;
};

// A web-service node whose plug-in names the screens that a send-data step may lead to; none when its
// script gives no answer.
class QBTLinkedScreenNaming {
public:
    virtual ~QBTLinkedScreenNaming() = default;
    virtual std::optional<QStringList> linkedScreenNamesForInstanceId(const QString& instanceId) const = 0;
};

// The video element: the layer that plays its movie (its source node holds the path).
class QBTClipMovieLayerAccess {
public:
    virtual ~QBTClipMovieLayerAccess() = default;
    virtual std::shared_ptr<VivuLayer> baseMovieLayer() const = 0;
};

// Device chrome elements (status bar, navigation bar, tab bar): sized by the screen format they show.
class QBTDeviceChromeFormatting {
public:
    virtual ~QBTDeviceChromeFormatting() = default;
    virtual QBTMobileScreenFormat currentScreenFormat() const = 0;
    virtual void setCurrentScreenFormat(QBTMobileScreenFormat format) = 0;
};

// The document a screen's project graph belongs to, as far as screens ask of it: the screen shown in the
// editor (none when no screen is being edited).
class QBTFragmentEditingDocument {
public:
    virtual ~QBTFragmentEditingDocument() = default;
    virtual QBTFragment* fragmentInEditing() const = 0;
};

// A screen kind that other screens may embed (the stencil).
class QBTNestableFragmentTraits {
public:
    virtual ~QBTNestableFragmentTraits() = default;
    virtual bool canBeNestedInsideFragment(const QBTFragment* fragment) const = 0;
};

// A screen of several pages (the multi-page screen), as navigation code asks of it.
class QBTMultiPageScreenExporting {
public:
    virtual ~QBTMultiPageScreenExporting() = default;
    // Whether the screen exports as pages (otherwise as one long screen).
    virtual bool exportsAsMultiPageScreen() const = 0;
    // Whether its navigation bar lets the user go back.
    virtual bool allowsBackNavigationInNavBar() const = 0;
};

// A drawer or tab-bar screen: its menu format (2: tab bar).
class QBTMenuFormatting {
public:
    virtual ~QBTMenuFormatting() = default;
    virtual quint64 menuFormat() const = 0;
};

// An element that takes further values from the row its screen is filled from, after its contents.
class QBTSheetRowPropertyTaking {
public:
    virtual ~QBTSheetRowPropertyTaking() = default;
    virtual void takePropertyValuesFromParentFragmentWithSheetRow(const std::shared_ptr<QBTSheetRow>& row,
                                                                  const std::optional<QVariantMap>& columnTypes) = 0;
};
