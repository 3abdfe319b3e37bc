#pragma once

#include "QBTInspectorSections.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class ZWObject;

// What the inspector host needs to know of a project-level selection: the kind of the selected node,
// the kind of the selected sub-objects and what the last sub-object, an element, answers. Made from the
// model by describe(); the classification below reads nothing else.
struct QBTInspectorSelectionSubject {
    enum class NodeKind {
        None,
        Root,            // the app's root node
        Stencil,         // a stencil screen
        MultiPageScreen, // a multi-page screen
        Screen,          // any other screen
        PluginBlock,     // a service or web-service plug-in block
        Switch,          // a switch block
        MapSection,      // a section of the project map
        Several,         // two or more project nodes
        Other,           // any other project node
    };
    enum class SubKind { None, Element, Guide, Container };

    NodeKind nodeKind = NodeKind::None;
    // The node (none for None and Several), and for Several the nodes in selection order.
    ZWObject* node = nullptr;
    QList<ZWObject*> nodes;
    // The tab title of a single node other than the root.
    QString nodeTitle;
    // The node takes its contents from a data sheet (it answers `sourceDataSheet`).
    bool nodeHasDataSource = false;

    SubKind subKind = SubKind::None;
    QList<ZWObject*> subObjects;
    // What the last sub-object answers when it is an element.
    QString elementName;
    bool elementHasStyle = false;        // a shadow filter, a blur filter or a background shape
    bool elementHasImageEffect = false;  // a scripted image effect
    bool elementHasShapePainter = false; // a scripted shape painter
    bool elementIsPicker = false;        // answers `pickerType`
    bool elementIsBox = false;           // answers `subclips`
    bool elementHasDataSource = false;   // answers `sourceDataSheet`

    // One node (or none) and the sub-objects selected inside it.
    static QBTInspectorSelectionSubject describe(ZWObject* node, const QList<ZWObject*>& subObjects);
    // Several project nodes (two or more; fewer describe as one node or none).
    static QBTInspectorSelectionSubject describeNodes(const QList<ZWObject*>& nodes);
};

// A classified selection: the tabs with their objects, the objects handed to each section's inspector
// and which sections each tab shows. Pure: the host's widgets only apply it.
struct QBTInspectorSelection {
    static QBTInspectorSelection classify(const QBTInspectorSelectionSubject& subject);

    // Empty for no selection (the host then shows "No selection").
    QStringList tabTitles;
    QList<ZWObject*> associatedObjects;

    // Per section, what its inspector is given (empty: nothing). The inspector's object is the last one.
    std::array<QList<ZWObject*>, kQBTInspectorSectionCount> objects;
    // Sections whose inspector takes the whole list (inspectObjects) rather than one object.
    static bool takesObjectList(QBTInspectorSection section);
    ZWObject* objectFor(QBTInspectorSection section) const;

    // The last selected element, or none.
    ZWObject* element = nullptr;
    // The caption of the element's section and sub-header; empty without an element.
    QString elementCaption;

    // Sections wrapped again at this selection's height: plain and moved to the top of the list, plain
    // in their place, and boxed in their place.
    QList<QBTInspectorSection> rewrapPlainAtTop;
    QList<QBTInspectorSection> rewrapPlainInPlace;
    QList<QBTInspectorSection> rewrapBoxedInPlace;

    // The sections shown on tab `index` (from 0; an index outside the tabs shows only the fixed ones),
    // with or without an element in focus: the keyline, track and map-section sections as the selection
    // set them, plus those of the tab.
    QList<QBTInspectorSection> visibleSections(qsizetype index, bool elementInFocus) const;
    QList<QBTInspectorSection> fixedSections;

    // The tab a previous choice `previous` becomes: lowered to the last tab; 0 with no tabs.
    qsizetype tabIndexKeeping(qsizetype previous) const;
};
