#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <set>

class QBTAppExporter;
class QBTFragment;
class ZWOrderedMap;

// The Android fragment writer (QBTFragmentWriter_Android) builds a screen's class from the pieces below and
// asks a behaviour writer, at fixed points of its run, for the code that makes the screen live at run time:
// the reaction to data slots and to the localization sheet, the binding to a data-sheet row and the action
// bar of multi-page screens. The writer owns the class parts; a behaviour writer reads them and adds to them.

// The names of the fragment methods that take code from elements, services and behaviour, in the order the
// class writes them (and a stencil's wrapper fragment forwards them).
const QStringList& QBTAndroidFragmentLifecycleMethodNames();

// The parts of one generated screen class while the writer builds it. Code buffers hold Java text without
// the indent of their place unless noted.
struct QBTAndroidFragmentClassParts {
    // The screen written; not owned.
    QBTFragment* screen = nullptr;
    // The generated class ("ShopCartFragment", or "ShopCartView" for a stencil) and its base ("ShopCart").
    QString className;
    QString baseName;
    bool isStencil = false;
    bool isHorizontal = false;
    bool hasDataSheet = false;
    bool hasActionBar = false;
    // The screen's elements by variable name, as the writer entered them into the export context.
    std::shared_ptr<ZWOrderedMap> clipsByVarName;
    // One view description per written element, in the order of the screen's elements.
    QList<QVariantMap> viewDescs;
    // How many descriptions sit in the layout flow.
    qint64 flowCount = 0;
    // Variables of the elements that show localized text, in element order.
    QStringList localizedElementVarNames;

    // Field declarations of the class ("private …;\n" lines).
    QString privateIvars;
    // The body of the view-creation method after its head, lines indented by 8.
    QString createViewBody;
    // Statements of repositionElements(), indented by 8.
    QString repositionCode;
    // Branches of dataSlotUpdated(String name, boolean isInitialSetup), indented by 8.
    QString dataSlotUpdatedBody;
    // Statements run once the first layout pass is done.
    QString animInitCode;
    // The data slots whose initial values the class pushes at creation (ascending).
    std::set<QString> usedDataSlotNames;
    // Method name (one of QBTAndroidFragmentLifecycleMethodNames) → statements of its body.
    QMap<QString, QString> lifecycleCode;
};

// The behaviour pieces, each called once per screen class at the point named.
class QBTAndroidFragmentBehaviourWriting {
public:
    virtual ~QBTAndroidFragmentBehaviourWriting() = default;

    // In the view-creation method, right after the screen's onStart code was taken: the localization
    // sheet's listener for the localized elements (fields, body, onResume and onDestroy lines, the branch
    // of the runtime-language slot).
    virtual void writeLocalizationListener(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) = 0;
    // After the flow-scroll listener: the data-slot change listener when dataSlotUpdatedBody is not empty.
    virtual void writeDataSlotListener(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) = 0;
    // Then the start-up of a screen that generates data-sheet methods.
    virtual void writeDataSheetStartUp(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) = 0;
    // Then the initial values of the used data slots (the descriptions' "dataSlotNames" join them).
    virtual void writeDataSlotInitialValues(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) = 0;
    // With an action bar, after the view-creation method was closed: adds its fields to privateIvars and
    // answers the menu methods (class members without indent; the writer indents them by 4).
    virtual QString writeActionBarMethods(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) = 0;
    // With an action bar, right after the menu methods: the colour branches of dataSlotUpdated.
    virtual void writeActionBarColorUpdates(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) = 0;
    // After the view-creation method (and the action-bar methods): the method dataSlotUpdated, then the
    // method updateLocalizedValues, each as class members indented by 4; empty for none.
    virtual QString writeDataSlotUpdatedMethod(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) = 0;
    virtual QString writeUpdateLocalizedValuesMethod(QBTAndroidFragmentClassParts& parts,
                                                     QBTAppExporter& exporter) = 0;
    // After sizeToFitContentHeight, with hasDataSheet: the row-binding fields (into privateIvars) and the
    // takeValuesFromDataSheet methods, indented by 4.
    virtual QString writeDataSheetBindingMethods(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) = 0;
};

// The behaviour writer every fragment writer starts with.
std::unique_ptr<QBTAndroidFragmentBehaviourWriting> QBTMakeAndroidFragmentBehaviourWriter();

// Java that reads the data-sheet column named by the first component of `path` from the local `row` into
// `val` (the lower-case column as a fallback when it differs), then opens "if (val != null) {" declaring
// `value` and `type`; a longer path walks the further components through a "json" value. The block is left
// open for the caller's lines and closing braces.
QString QBTAndroidDataLinkageBoilerplate(const QString& path);
