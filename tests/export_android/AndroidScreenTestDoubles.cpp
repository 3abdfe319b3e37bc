/*
 * Implements the element doubles and helpers for the activity, paging and behaviour tests. It
 * registers the test clip classes and the text clip's writer, and adds elements to screens, each
 * in its own single-clip container. It also builds touch-event sequences and hooks a test screen
 * so it writes a real activity during export. Finally, it checks that an exported project packages
 * with aapt and compiles with javac. `AndroidTestAddElement` registers the types itself, so tests
 * can call it without a separate setup step.
 */
#include "AndroidScreenTestDoubles.h"

#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTExportRegistration.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTScreenExportSupport.h"
#include "QBTSingleClipContainer.h"
#include "VivuTextNode.h"
#include "ZWClassRegistry.h"

#include <QDir>
#include <QDirIterator>

ZW_DEFINE_CLASS(AndroidTestClip, QBTClipBaseElement)
ZW_DEFINE_CLASS(AndroidTestTabButton, AndroidTestClip)
ZW_DEFINE_CLASS(AndroidTestTextClip, AndroidTestClip)

std::optional<QString> AndroidTestTextClipExport::writeAndroidDataSlotUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                                             const QString& clipVarName,
                                                                                             QStringList* usedDataSlotNames)
{
    const QString& slotName = m_clip.slotName;
    // A clip without a slot name yields no update code and adds nothing to the used names.
    if (slotName.isEmpty())
        return std::nullopt;
    // The list is appended to without a check, so callers must pass one.
    usedDataSlotNames->append(slotName);
    // For slot "score" and variable "title", this gives a Java `if` that compares `name` with
    // "score" and sets title's text from String.valueOf of the exporter's data access for that
    // slot.
    return QStringLiteral("if (name.equals(\"%1\")) {\n    %2.setText(String.valueOf(%3));\n}\n")
        .arg(QBTAppExporter::escapeStringForSourceCode(slotName), clipVarName,
             exporter->_writeDataAccessForDataSlotNamed(slotName));
}

void AndroidScreenTestRegisterTypes()
{
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<AndroidTestClip>();
    registry.registerClass<AndroidTestTabButton>();
    registry.registerClass<AndroidTestTextClip>();
    QBTExportRegisterWriters();
    QBTExportWriterRegistry::shared().registerWriter<AndroidTestTextClipExport>();
}

template <class T>
std::shared_ptr<T> AndroidTestAddElement(QBTFragment& screen, const QString& name)
{
    AndroidScreenTestRegisterTypes();
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &T::staticClassInfo());
    screen.addClipContainer(container);
    // The cast gives null if the container's clip is not a T.
    return std::dynamic_pointer_cast<T>(container->clip());
}
// The template is defined in this file, so only these three element types can be used from other
// files.
template std::shared_ptr<AndroidTestClip> AndroidTestAddElement<AndroidTestClip>(QBTFragment&, const QString&);
template std::shared_ptr<AndroidTestTextClip> AndroidTestAddElement<AndroidTestTextClip>(QBTFragment&, const QString&);
template std::shared_ptr<AndroidTestTabButton> AndroidTestAddElement<AndroidTestTabButton>(QBTFragment&, const QString&);

void AndroidTestAddStep(QBTClipBaseElement& element, quint64 touch, quint64 action, const ZWObjectPtr& target)
{
    auto step = std::make_shared<QBTInteractEventDescriptor>();
    step->setEventAction(action);
    step->setTargetInProject(target);
    // The first step for a touch kind creates its sequence. Later steps go to the end, so steps
    // run in the order they were added.
    QBTInteractEventSequencePtr sequence = element.interactEventsForTouchInteraction(qint64(touch));
    if (!sequence) {
        sequence = std::make_shared<QBTInteractEventSequence>();
        element.setInteractEvents(sequence, qint64(touch));
    }
    sequence->insertInteractEvent(step, sequence->interactEvents().size());
    // The touch kind is ORed into the enabled mask, so kinds enabled earlier stay on.
    element.setEnabledInteractions(element.enabledInteractions() | touch);
}

void AndroidTestWriteActivityOnExport(const std::shared_ptr<AndroidTestScreen>& screen)
{
    // A weak pointer keeps the screen from owning a closure that owns the screen.
    std::weak_ptr<AndroidTestScreen> weak = screen;
    screen->onExport = [weak](QBTAppExporter_AndroidZavira& exporter) {
        const auto self = weak.lock();
        // Drawers are collected when the export runs, not when the hook is set.
        const QList<TBNNodePtr> drawers = exporter.collectDrawerMenusTargetedInFragment(self.get());
        ZWError error;
        // A failure is reported through EXPECT with the exporter's error description, because the
        // hook itself cannot return a result.
        EXPECT_TRUE(QBTWriteAndroidActivity(*self, exporter, exporter.classNameForFragment(self.get()), drawers,
                                            &exporter, &error))
            << error.description.toStdString();
    };
}

::testing::AssertionResult AndroidTestProjectBuilds(const AndroidExportFixture& fixture, const QString& folder)
{
    const QString generated = QDir(folder).filePath(QStringLiteral("gen"));
    QDir().mkpath(generated);
    const ::testing::AssertionResult packaged =
        PlinthAaptPackages(fixture.manifestForAapt(folder),
                           {fixture.projectPath + QStringLiteral("/app/src/main/res"), PlinthStubPath(QStringLiteral("android-res"))},
                           {QStringLiteral("-J"), generated});
    // When aapt fails, its result is returned as is and javac is not run.
    if (!packaged)
        return packaged;
    QMap<QString, QString> sources;
    // Exported sources and the generated R.java are merged into one map keyed by relative path. A
    // generated file with the same relative path replaces the exported one.
    for (const QString& root : {fixture.projectPath + QStringLiteral("/app/src/main/java"), generated}) {
        QDirIterator it(root, {QStringLiteral("*.java")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            sources.insert(QDir(root).relativeFilePath(path), QString::fromUtf8(PlinthAndroidTestReadFile(path)));
        }
    }
    return PlinthJavaCompiles(QDir(folder).filePath(QStringLiteral("javac")), sources);
}
