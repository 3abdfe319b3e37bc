#pragma once

class QBTAppPatch;
class QBTScriptedAnimation;

#include "QBTAndroidElementExportHooks.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTElementExportHooks.h"
#include "QBTFragment.h"
#include "QBTFragmentExport.h"
#include "QBTFragmentNeighbours.h"
#include "QBTGridContainerClip.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTInteractionNeighbours.h"
#include "QBTMenuFragment.h"
#include "QBTPlatformExporterNames.h"
#include "QBTPluginRegistry.h"
#include "QBTProgressIndicatorClip.h"
#include "QBTProjectMapWebDataSender.h"
#include "QBTSingleClipContainer.h"

#include <QHash>
#include <QMap>

// Stand-ins for what interaction code reads of the iOS export run and of classes built elsewhere.

// Registers the writers of the doubles below, after every writer of the model.
void RegisterInteractionTestWriters();

// A step of the kind, with its target when given.
QBTInteractEventDescriptorPtr InteractionTestStep(quint64 kind, const ZWObjectPtr& target = nullptr);
QBTInteractEventSequencePtr InteractionTestSequence(const QList<QBTInteractEventDescriptorPtr>& steps);
// A step opening the web address.
QBTInteractEventDescriptorPtr InteractionTestOpenURL(const QString& url);
// An animation step triggered on entering the screen, or, with a guide tag, by that scroll-trigger guide.
QBTInteractEventDescriptorPtr InteractionTestAnimation(const QString& id, const QVariantMap& properties = {},
                                                       qint64 guideTag = -1);

// The iOS exporter as interaction code sees it: class prefix "ZEB", the two utility classes, screens'
// classes from a table, go-to transitions into "viewCtrl", and data slots read through the app delegate.
// Making one registers the writers of the doubles below (RegisterInteractionTestWriters).
class InteractionTestExporter : public QBTAppExporter, public QBTIOSExporterNames, public QBTIOSInteractionExporterServices {
public:
    InteractionTestExporter() { RegisterInteractionTestWriters(); }
    QHash<const TBNNode*, QString> screenClasses;

    QString classPrefix() const override { return QStringLiteral("ZEB"); }
    QString writeTappableViewUtilityClass() override { return QStringLiteral("ZEBTappableView"); }
    QString writeActionSequencerUtilityClass() override { return QStringLiteral("ZEBActionSequencer"); }
    QString writeIOSTransitionCodeForFragment(const ZWObjectPtr& target, const QString& varName,
                                              const QBTInteractEventDescriptor& event) override;
    QString classNameForFragment(const TBNNode* fragment) override { return screenClasses.value(fragment); }
    QString _writeDataAccessForDataSlotNamed(const QString& slotName) override;
    QString varNameForDataSheet(const TBNNode* dataSheet) override
    {
        return dataSheetAppDataKeysMap().value(dataSheet, dataSheet ? dataSheet->name() : QString());
    }
};

// The Android exporter as interaction code sees it: activities from a table, the utility classes asked
// for, whether the screen is written into a view class, data slots as static fields of AppData (set as
// the Android exporter sets them). Making one registers the writers of the doubles below.
class AndroidInteractionTestExporter : public QBTAppExporter, public QBTAndroidInteractionExporterServices {
public:
    AndroidInteractionTestExporter() { RegisterInteractionTestWriters(); }
    QHash<const ZWObject*, QString> activities;
    QStringList utilClasses;
    bool writesIntoView = false;

    void addAndroidUtilClassDependency(const QString& className) override
    {
        if (!className.isEmpty() && !utilClasses.contains(className))
            utilClasses.append(className);
    }
    QString activityClassNameForFragment(const ZWObject* projectObject) override { return activities.value(projectObject); }
    bool topmostExportingProjectObjectIsAndroidView() const override { return writesIntoView; }
    QString prefixForClipVarName() override { return QStringLiteral("m"); }
    QString _writeSetValueCodeForDataSlotNamed(const QString& slotName, const QString& expression) override;
    QString varNameForDataSheet(const TBNNode* dataSheet) override
    {
        return dataSheetAppDataKeysMap().value(dataSheet, dataSheet ? dataSheet->name() : QString());
    }
};

// An element with the answers interaction code asks for: default touch handling, a value expression
// ("%1" is the property expression), a content slot, published actions and their code (the last three
// answered by its writer, ActionTestClipExport).
class ActionTestClip : public QBTClipBaseElement {
    ZW_OBJECT(ActionTestClip, QBTClipBaseElement)
public:
    bool defaultTouch = true;
    bool dataSource = false;
    QString collectExpression; // null: the element has no value
    QString contentSlot;       // empty: the element shows no slot
    QList<QBTCustomInteractEventActionPtr> published;
    QString publishedCode; // null: no code

    bool hasDefaultTouchInteractions() const override { return defaultTouch; }
    bool isDataCollectionSource() const override { return dataSource; }
    QList<QBTCustomInteractEventActionPtr> publishedCustomInteractEventActions() const override { return published; }

    const QBTClipBaseElement* lastCaller = nullptr;
    QString lastCallerVarName;
};

class ActionTestClipExport : public QBTClipBaseElementExport,
                             public QBTIOSDataCollectionHook,
                             public QBTAndroidDataCollectionHook,
                             public QBTContentUpdateSourceHook {
public:
    using Model = ActionTestClip;
    explicit ActionTestClipExport(ActionTestClip& clip) : QBTClipBaseElementExport(clip), m_clip(clip) {}

    std::optional<QString> dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter*, const QString& varName) override
    {
        return collected(varName);
    }
    std::optional<QString> dataCollectionExpressionForAndroidWidgetWithExporter(QBTAppExporter*, const QString& varName) override
    {
        return collected(varName);
    }
    bool updatesContentFromDataSlot() const override { return !m_clip.contentSlot.isEmpty(); }
    QString contentUpdateSourceDataSlotName() const override { return m_clip.contentSlot; }
    QString writeAndroidActionMethodForPublishedCustomInteractEventAction(const QBTCustomInteractEventActionPtr&,
                                                                          const QVariant& argument, QBTAppExporter*,
                                                                          const QString& varName) override
    {
        return m_clip.publishedCode.isNull() ? QString() : m_clip.publishedCode.arg(varName, argument.toString());
    }
    QString writeIOSActionMethodForPublishedCustomInteractEventAction(const QBTCustomInteractEventActionPtr& action,
                                                                      const QVariant& argument,
                                                                      const QBTClipBaseElementPtr& caller, QBTAppExporter*,
                                                                      const QString& varName,
                                                                      const QString& callerVarName) override
    {
        m_clip.lastCaller = caller.get();
        m_clip.lastCallerVarName = callerVarName;
        return m_clip.publishedCode.isNull() ? QString() : m_clip.publishedCode.arg(varName, argument.toString());
    }

private:
    std::optional<QString> collected(const QString& varName) const
    {
        return m_clip.collectExpression.isNull() ? std::nullopt
                                                 : std::optional<QString>(m_clip.collectExpression.arg(varName));
    }

    ActionTestClip& m_clip;
};

// The list element's answers in these tests (its own export code is written elsewhere): its rows are
// collected by the expressions below and its Android adapter class is "HomeListAdapter".
class ListTestWriter : public QBTClipBaseElementExport,
                       public QBTIOSDataCollectionHook,
                       public QBTAndroidDataCollectionHook,
                       public QBTAndroidAdapterClassNameHook {
public:
    using Model = QBTGridContainerClip;
    using QBTClipBaseElementExport::QBTClipBaseElementExport;
    static inline const QString kIOSCollection = QStringLiteral("%1.text");
    static inline const QString kAndroidCollection = QStringLiteral("String.valueOf(%1.getVisibility())");
    std::optional<QString> dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter*, const QString& varName) override
    {
        return kIOSCollection.arg(varName);
    }
    std::optional<QString> dataCollectionExpressionForAndroidWidgetWithExporter(QBTAppExporter*, const QString& varName) override
    {
        return kAndroidCollection.arg(varName);
    }
    std::optional<QString> androidAdapterClassNameWithExporter(QBTAppExporter*) override
    {
        return QStringLiteral("HomeListAdapter");
    }
};

// A screen of single containers, each holding the element it was given; its writer writes its own actions
// from a table (identifier → code).
class ActionTestScreen : public QBTFragment {
    ZW_OBJECT(ActionTestScreen, QBTFragment)
public:
    explicit ActionTestScreen(const QString& name = QString()) : QBTFragment(name) {}

    QList<QBTClipContainerPtr> containers;
    bool sheetMethods = false;
    QMap<QString, QString> actionCode;

    QList<QBTClipContainerPtr> clipContainers() const override { return containers; }
    bool generatesDataSheetMethods() const override { return sheetMethods; }

    // Puts the element into a new container of this screen.
    QBTSingleClipContainerPtr place(const QBTClipBaseElementPtr& element);
};

class ActionTestScreenExport : public QBTFragmentExport {
public:
    using Model = ActionTestScreen;
    explicit ActionTestScreenExport(ActionTestScreen& screen) : QBTFragmentExport(screen), m_screen(screen) {}
    QString writeIOSActionMethodForFragmentSpecificInteractEvent(const QBTInteractEventDescriptor& event, QBTAppExporter*,
                                                                 QBTClipBaseElement*, QString* imports) override;
    QString writeAndroidActionMethodForFragmentSpecificInteractEvent(const QBTInteractEventDescriptor& event,
                                                                     QBTAppExporter*, QBTClipBaseElement*) override;

private:
    ActionTestScreen& m_screen;
};

class StencilTestScreen : public ActionTestScreen, public QBTNestableFragmentTraits {
    ZW_OBJECT(StencilTestScreen, ActionTestScreen)
public:
    using ActionTestScreen::ActionTestScreen;
    bool canBeNestedInsideFragment(const QBTFragment*) const override { return true; }
};

// A web-service node, its own writer: it writes a send method that declares the values and shows what it
// was given.
class WebServiceTestNode : public QBTProjectNode,
                           public QBTExportWriter,
                           public QBTIOSDataActionWriting,
                           public QBTAndroidDataActionWriting,
                           public QBTProjectMapWebDataSender {
    ZW_OBJECT(WebServiceTestNode, QBTProjectNode)
public:
    explicit WebServiceTestNode(const QString& name = QString()) : QBTProjectNode(name) {}
    QBTIOSDataActionRequest lastRequest;
    bool writesAndroidCode = true;

    // A Java method of the given name that shows what it was given; it takes the values map when it
    // sends for a data sheet (no collection text), else the clicked view.
    QString writeAndroidCodeForDataAction(const QBTDataActionRequest& request, QBTAppExporter*, QString* imports) override;

    QString writeIOSCodeForDataAction(const QBTIOSDataActionRequest& request, QBTAppExporter*, QString* imports,
                                      QString* privateProperties) override;
    bool canSendDataInActionFrom(const ZWObject*) const override { return true; }
    QString reasonForInabilityToSendDataInActionFrom(const ZWObject*) const override { return {}; }
    QString writeIOSCodeForDataAction(const QString&, QBTAppExporter*) override { return {}; }
    QString writeAndroidCodeForDataAction(const QString&, QBTAppExporter*) override { return {}; }
};

// An animation plug-in's instance, its own writer: keyframes when it has a description, else code of its
// own.
class ScriptedAnimationTestDouble : public ZWObject, public QBTExportWriter, public QBTScriptedAnimationCode {
    ZW_OBJECT(ScriptedAnimationTestDouble, ZWObject)
public:
    ZWObject* graph = nullptr;
    std::optional<QVariantMap> description;
    std::optional<QString> initCode, animationCode, completionCode, preparationCode;
    QList<bool> reverses;

    ZWObject* appPatch() const override { return graph; }
    void setAppPatch(ZWObject* patch) override { graph = patch; }
    std::optional<QVariantMap> keyframeAnimationDescriptionWithReverse(bool reverse) override
    {
        reverses.append(reverse);
        return description;
    }
    std::optional<QString> initCodeForClip(QBTClipBaseElement&, const QString&, bool) override { return initCode; }
    std::optional<QString> animationCodeForClip(QBTClipBaseElement&, const QString&, bool) override { return animationCode; }
    std::optional<QString> completionCodeForClip(QBTClipBaseElement&, const QString&, bool) override { return completionCode; }
    std::optional<QString> preparationCodeForClip(QBTClipBaseElement&, const QString&, bool) override
    {
        return preparationCode;
    }
};

// The installed animation plug-ins by name.
class AnimationRegistryTestDouble : public QBTPluginRegistry {
public:
    QMap<QString, ZWObjectPtr> animations;
    ZWObjectPtr pluginWithPackageIdentifier(const QString&) const override { return nullptr; }
    ZWObjectPtr animationPluginNamed(const QString& name) const override { return animations.value(name); }
};

// An animation plug-in's instance running `script` in `graph` (made from a default plug-in's bundle, whose
// script it replaces).
std::shared_ptr<QBTScriptedAnimation> ScriptedAnimationRunning(QBTAppPatch* graph, const QString& script);
