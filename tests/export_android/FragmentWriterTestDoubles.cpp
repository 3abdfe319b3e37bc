/*
 * Provides test doubles for the fragment-writer tests: a screen and stencil class with its writer,
 * and a nested-block writer that exports as a FrameLayout. It also provides a clip whose writer
 * throws from its frame hook and a fixed-text clip that answers as a standard TextView. `place`
 * wraps an element in its own container owned by the screen, optionally puts it in a named group,
 * notifies the screen and adds the element as a layer.
 */
#include "FragmentWriterTestDoubles.h"

#include "QBTAppExporter.h"
#include "VivuTiledPatch.h"

#include <stdexcept>

ZW_DEFINE_CLASS(WriterTestScreen, QBTFragment)
ZW_DEFINE_CLASS(WriterTestStencil, WriterTestScreen)

void RegisterFragmentWriterTestWriters()
{
    PlinthRegisterRecordingWriters();
    QBTExportWriterRegistry::shared().registerWriter<WriterTestScreenExport>();
    QBTExportWriterRegistry::shared().registerWriter<NestedBlockTestWriter>();
}

namespace {

class ThrowingWriter : public PlinthRecordingElementWriter {
public:
    using PlinthRecordingElementWriter::PlinthRecordingElementWriter;
    QRectF layoutFrameForExporter(QBTAppExporter*, QVariant*) const override
    {
        // Throws on every call, letting a test see how the exporter handles an exception from the
        // layout-frame hook.
        throw std::runtime_error("frame hook failed");
    }
};

} // namespace

std::shared_ptr<QBTExportWriter> ThrowingTestClip::makeRecordingWriter()
{
    return std::make_shared<ThrowingWriter>(*this);
}

// The writer knows fixed texts by their class name.
const ZWClassInfo& FixedTextTestClip::staticClassInfo()
{
    // The class info carries the name QBTFixedTextClip, so the writer treats this clip as a fixed
    // text. The function-local static is built once.
    static const ZWClassInfo info(QStringLiteral("QBTFixedTextClip"), &PlinthRecordingElementBase::staticClassInfo(),
                                  ZWObject::factoryFor<FixedTextTestClip>());
    return info;
}

std::optional<QVariantMap> NestedBlockTestWriter::exportAsStandardAndroidWidgetWithExporter(QBTAppExporter*, const QString&,
                                                                                         ZWError*)
{
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("FrameLayout")}};
}

FixedTextTestClip::FixedTextTestClip()
{
    // The recorded answers are set per instance, so every fixed-text clip reports a TextView with
    // its text attribute.
    setAnswer(QStringLiteral("isExportableAsStandardAndroidWidget"), true);
    setAnswer(QStringLiteral("exportAsStandardAndroidWidgetWithExporter"),
              QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("TextView")},
                          {kQBTAppExportKey_ViewLayoutXMLAttrs, QStringLiteral("android:text=\"Terms\"\n")}});
}

QBTSingleClipContainerPtr WriterTestScreen::place(const QBTClipBaseElementPtr& element, const QString& group)
{
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(element->name());
    container->setClip(element);
    container->setOwner(shared_from_this());
    containers.append(container);
    // An empty or unknown group name leaves the container in `containers` only, outside every
    // group.
    if (const QBTClipContainerGroupPtr target = clipContainerGroupNamed(group))
        target->insertClipContainer(container, target->contents().size());
    clipContainersDidChange();
    // The element becomes a layer only when the screen has a tiled patch, and it goes on top of
    // the existing layers.
    if (const std::shared_ptr<VivuTiledPatch> patch = tiledPatch())
        patch->insertLayer(element, patch->layerCount());
    return container;
}
