#pragma once

#include "QBTInteractionNeighbours.h"
#include "TBNNode.h"
#include "ZWError.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class QBTAppExporter;
class QBTClipBaseElement;
class QBTInteractEventDescriptor;
using QBTClipBaseElementPtr = std::shared_ptr<QBTClipBaseElement>;

// How screens write themselves in an export, and what they ask of the platform exporters and screen
// writers that come with the export runs. Screens find every service with dynamic_cast on the exporter
// they are handed; a screen whose exporter lacks a service it needs answers NO with an error of
// kQBTAppExportErrorDomain (kQBTAppExportScreenServiceError). Screens reach the writers only through the
// factories here, so the export runs decide which writer classes write them.

enum : int {
    // The exporter offers no service the screen needs to write itself for the target.
    kQBTAppExportScreenServiceError = 4620,
    // A screen writer, an activity writer or a paging writer failed without saying why.
    kQBTAppExportScreenWriterError = 4621,
};

// --- what the screen writers ask of the screen they write (the writers of screens answer: QBTFragmentExport
// and the kinds' writers)

class QBTFragmentWriterHooks {
public:
    virtual ~QBTFragmentWriterHooks() = default;
    // Statements that the iOS view controller runs in loadView right after it made the root view held in
    // `varName`; a null text for none. The writer inserts a non-empty text indented by four spaces.
    virtual QString customInitForIOSViewWithVarName(const QString& varName, QBTAppExporter* exporter) = 0;
    // Statements for the end of viewDidAppear:; a null text for none (indented by four spaces).
    virtual QString writeIOSViewDidAppearCodeWithExporter(QBTAppExporter* exporter) = 0;
    // Statements appended to the Android fragment's onStart body after a line break; null for none.
    virtual QString writeAndroidOnStartCodeWithExporter(QBTAppExporter* exporter) = 0;
    // Methods added to the Android fragment class, indented by four spaces; null for none.
    virtual QString writeAndroidAdditionalMethodsCodeWithExporter(QBTAppExporter* exporter) = 0;
};

// A screen that publishes actions of its own answers QBTAndroidFragmentActionWriting and
// QBTIOSFragmentActionWriting (QBTInteractionNeighbours.h).

// --- iOS (the iOS tab bar asks its buttons for their icons through QBTTabIconRendering)

// Writes one view controller class (header and implementation) for elements of its screen.
class QBTIOSViewControllerWriting {
public:
    virtual ~QBTIOSViewControllerWriting() = default;
    // The screen whose elements are written; not owned.
    virtual void setFragment(TBNNode* fragment) = 0;
    // `associatedData`: {"sequenceIndex": page index, "sourceDataSheet": the sheet node (ZWObjectPtr), only
    // when the screen has one} for the pages of a multi-page screen, none otherwise. In loadView the writer
    // asks the screen customInitForIOSViewWithVarName with "rootView", in viewDidAppear:
    // writeIOSViewDidAppearCodeWithExporter (QBTFragmentWriterHooks). False with `error` (when given)
    // filled on failure.
    virtual bool exportClips(const QList<QBTClipBaseElementPtr>& clips, const QString& className,
                             const std::optional<QVariantMap>& associatedData, bool isMultipage,
                             QBTAppExporter* exporter, ZWError* error) = 0;
};

// The iOS exporter hands out its screen writers.
class QBTIOSScreenWriterFactory {
public:
    virtual ~QBTIOSScreenWriterFactory() = default;
    virtual std::unique_ptr<QBTIOSViewControllerWriting> makeIOSViewControllerWriter() = 0;
};

// --- Android

// A record of one page or tab of a paging fragment: "className" (the page's fragment class) and, for
// tab bars, "targetInProject" (the target screen, ZWObjectPtr), "tabButton" (the button, ZWObjectPtr)
// and "title" (the target screen's name escaped for a Java literal).
using QBTAndroidFragmentDesc = QVariantMap;

// Writes fragment classes and their layouts for elements of its screen.
class QBTAndroidFragmentWriting {
public:
    virtual ~QBTAndroidFragmentWriting() = default;
    virtual void setFragment(TBNNode* fragment) = 0;
    // One fragment class with its layout. The writer appends the screen's non-empty onStart code and
    // additional methods (QBTFragmentWriterHooks). False with `error` (when given) filled on failure.
    virtual bool exportClipsAsAndroidFragment(const QList<QBTClipBaseElementPtr>& clips, const QString& className,
                                              QBTAppExporter* exporter, ZWError* error) = 0;
    // A paging fragment with a page indicator. With a data sheet: one page of the first record's class per
    // row of the sheet; without: the described pages in order. Tab bars colour the action bar from the
    // screen's tab-bar colour settings.
    virtual bool exportFragmentDescsAsTabbedAndroidFragment(const QList<QBTAndroidFragmentDesc>& descs,
                                                            const QString& className, const TBNNodePtr& dataSheet,
                                                            QBTAppExporter* exporter, ZWError* error) = 0;
};

// Writes the activity that hosts a screen's fragment.
class QBTAndroidActivityWriting {
public:
    virtual ~QBTAndroidActivityWriting() = default;
    // Code for the activity's onStart (a null text: none).
    virtual void setMethodCode_onStart(const QString& code) = 0;
    virtual bool exportAndroidActivityNamed(const QString& activityName, const QString& baseFragmentName,
                                            QBTAppExporter* exporter, ZWError* error) = 0;
    // An activity with navigation drawers holding the drawer screens.
    virtual bool exportDrawerActivityNamed(const QString& activityName, const QString& baseFragmentName,
                                           const QList<TBNNodePtr>& drawerFragments, QBTAppExporter* exporter,
                                           ZWError* error) = 0;
};

// What screens ask of the Android exporter.
class QBTAndroidScreenExportServices {
public:
    virtual ~QBTAndroidScreenExportServices() = default;
    // The screen's fragment class name with its last "Fragment" and what follows replaced by "Activity"; a
    // name without "Fragment" unchanged; null for no screen.
    virtual QString activityClassNameForFragment(const TBNNode* fragment) = 0;
    // The activity recorded for the screen so far in this run, or null.
    virtual QString activityClassNameForWrittenFragment(const TBNNode* fragment) const = 0;
    // Records that the screen is shown by the activity.
    virtual void fragmentUsesAndroidActivity(const TBNNode* fragment, const QString& activityName) = 0;
    // The drawer menu screens the screen's elements open on tap and long press, each once, in a stable order.
    virtual QList<TBNNodePtr> collectDrawerMenusTargetedInFragment(const TBNNode* fragment) = 0;
    // Extra code for that method of the screen's activity (the first-launch screen's), or null.
    virtual QString codeForActivityMethodNamed(const QString& methodName, const TBNNode* fragment) = 0;
    // Asks for a utility class ("PageIndicatorView") in the generated project.
    virtual void addAndroidUtilClassDependency(const QString& className) = 0;
    virtual std::unique_ptr<QBTAndroidFragmentWriting> makeAndroidFragmentWriter() = 0;
    virtual std::unique_ptr<QBTAndroidActivityWriting> makeAndroidActivityWriter() = 0;
};
