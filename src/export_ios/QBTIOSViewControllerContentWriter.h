#pragma once

#include "QBTIOSViewControllerContent.h"

#include <memory>

class QBTIOSDataBindingWriter;

// The content of every generated view controller: element view descriptions (QBTIOSViewDescriptionWriter)
// and the data-bound sections (QBTIOSDataBindingWriter), laid out with the view controller writer's own
// descriptors and nested overrides. The iOS exporter makes one per controller through its factory.
class QBTIOSViewControllerContentWriter : public QBTIOSViewControllerContentWriting {
public:
    QBTIOSViewControllerContentWriter();
    ~QBTIOSViewControllerContentWriter() override;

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
    // False with the run's template error when a stencil's cell template cannot be read.
    bool writeDataSections(const QBTIOSViewControllerRun& run, const QList<QVariantMap>& descriptions,
                           QBTIOSViewControllerDataSections* sections, ZWError* error) override;

private:
    QBTIOSDataBindingWriter& binding(const QBTIOSViewControllerRun& run);

    std::unique_ptr<QBTIOSDataBindingWriter> m_binding;
};

class QBTIOSViewControllerContentWriterFactory : public QBTIOSViewControllerContentFactory {
public:
    std::unique_ptr<QBTIOSViewControllerContentWriting> makeViewControllerContentWriter() override;
};
