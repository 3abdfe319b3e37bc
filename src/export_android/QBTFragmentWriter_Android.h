#pragma once

#include "QBTAndroidFragmentBehaviourWriting.h"
#include "QBTElementExportHooks.h"
#include "QBTFragmentWriter.h"
#include "QBTMobileScreenFormat.h"
#include "QBTScreenExportServices.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class QBTClipBaseElement;
class QBTFragment;
class ZWOrderedMap;

// The frames of a screen's elements in a list of Android screen formats, as one collection pass measured
// them (elements are compared by identity).
struct QBTAndroidLayoutFrames {
    QMap<QBTMobileScreenFormat, QHash<const QBTClipBaseElement*, QRectF>> frames;
    QMap<QBTMobileScreenFormat, QHash<const QBTClipBaseElement*, QPointF>> flowOffsets;
    QMap<QBTMobileScreenFormat, QHash<const QBTClipBaseElement*, QVariant>> associatedDatas;
    QMap<QBTMobileScreenFormat, double> extents;
};

// What the descriptor lines of one element need besides its frames.
struct QBTAndroidLayoutDescProperties {
    bool attachedToTop = false;
    bool attachedToBottom = false;
    // Format → size of the screen's render canvas in that format.
    QMap<QBTMobileScreenFormat, QSizeF> fragmentRenderSizesByScreenFormat;
};

// Writes one screen of the app as Android source: a layout resource "res/layout/fragment_<name>.xml" and a
// Fragment class, or for a stencil "view_<name>.xml", a FrameLayout view class and a wrapper fragment. The
// elements' frames are measured in every Android format the project supports and written as LayoutDesc
// lines that the class's layout utilities scale to the device at run time. Behaviour beyond layout (data
// slots, localization, data-sheet rows, the action bar) comes from a QBTAndroidFragmentBehaviourWriting.
//
// The screen is given with setFragment and must be a QBTFragment. Main thread only; one writer per screen.
class QBTFragmentWriter_Android : public QBTFragmentWriter, public QBTAndroidFragmentWriting {
    ZW_OBJECT(QBTFragmentWriter_Android, QBTFragmentWriter)
public:
    QBTFragmentWriter_Android();
    ~QBTFragmentWriter_Android() override;

    void setFragment(TBNNode* fragment) override { QBTFragmentWriter::setFragment(fragment); }

    // Replaces the behaviour writer (tests hand in doubles).
    void setBehaviourWriter(std::unique_ptr<QBTAndroidFragmentBehaviourWriting> writer);
    QBTAndroidFragmentBehaviourWriting& behaviourWriter() const { return *m_behaviour; }

    // --- QBTAndroidFragmentWriting
    // Writes the layout and the class(es) of `clips` (other objects are skipped; elements the writer cannot
    // describe are left out). False with `error` filled when a template cannot be read or a file cannot be
    // written, or when the writer has no screen.
    bool exportClipsAsAndroidFragment(const QList<QBTClipBaseElementPtr>& clips, const QString& fragmentName,
                                      QBTAppExporter* exporter, ZWError* error) override;
    // Paging fragments (QBTFragmentWriter_AndroidPager.cpp).
    bool exportFragmentDescsAsTabbedAndroidFragment(const QList<QBTAndroidFragmentDesc>& descs,
                                                    const QString& className, const TBNNodePtr& dataSheet,
                                                    QBTAppExporter* exporter, ZWError* error) override;

    // --- names
    // The base of a fragment name: the text before its last "Fragment", or all of it.
    static QString baseNameForFragmentName(const QString& fragmentName);
    // The underscored form of a class name's base: ShopCartFragment → shop_cart.
    static QString _classNameUnderscored(const QString& className);
    // "java/" and the exporter's package identifier with "." replaced by "/".
    static QString _javaSourcePath(const QBTAppExporter& exporter);

    // --- layout frames and descriptors
    // The Android formats a project exports: portrait 10, 12, 8, 2 and landscape 9, 11, 7, 1 as supported.
    static QList<QBTMobileScreenFormat> androidScreenFormats(bool portrait, bool landscape);
    // Lays `fragment` out in each format (a container first gives the screen the size it has in that
    // format) and collects the frames of the elements named in `clipsByVarName`. Every element is told
    // enterLayoutFramePassForExporter before and exitLayoutFramePassForExporter after the passes. The screen
    // ends in its default format with no override size, also when an element throws.
    static QBTAndroidLayoutFrames collectLayoutFramesForClips(const QList<QBTClipBaseElementPtr>& clips,
                                                             const ZWOrderedMap& clipsByVarName,
                                                             const QList<QBTMobileScreenFormat>& formats,
                                                             QBTFragment& fragment,
                                                             QBTClipBaseElement* fragmentContainer,
                                                             const QBTLayoutFramesByScreenFormat& containerLayoutFrames,
                                                             QBTAppExporter& exporter);
    // One "<list>.add(new LayoutDesc(…));  // W*H px" line per format, in the order given.
    static QString writeClipLayoutDescsCode(const QBTLayoutFramesByScreenFormat& frames,
                                            const QBTAndroidLayoutDescProperties& properties,
                                            const QList<QBTMobileScreenFormat>& formats, const QString& arrayVarName);
    // Statements that fill `overrides` (declared by the caller with `elementDesc` and `layoutDescs`) with the
    // descriptors of the stencil's elements as the container shows them, nested blocks recursively.
    static QString writeClipLayoutDescsCodeForNestedFragment(QBTFragment& stencil,
                                                             const QList<QBTMobileScreenFormat>& formats,
                                                             QBTClipBaseElement& fragmentContainer,
                                                             const QBTLayoutFramesByScreenFormat& containerLayoutFrames,
                                                             QBTAppExporter& exporter);

    // Applies the format to the screen and lays it out, also when the screen already has the format's size.
    static void layOutScreenForFormat(QBTFragment& fragment, QBTMobileScreenFormat format);
    // Nested blocks are known by class name ("QBTNestingContainerClip"; lists and grids are subclasses).
    static bool isNestedBlock(const QBTClipBaseElement& clip);

    // --- element view descriptions
    // The view description of one element (see the writer's documentation of keys), or none when the element
    // cannot be written (its own class could not be written).
    std::optional<QVariantMap> _makeAndroidViewDescForClip(QBTClipBaseElement& clip, const QString& varName,
                                                           const QString& classNameBase,
                                                           const QBTLayoutFramesByScreenFormat& layoutFrames,
                                                           const QMap<QBTMobileScreenFormat, QPointF>& flowOffsets,
                                                           const QMap<QBTMobileScreenFormat, QVariant>& associatedDatas,
                                                           QBTAppExporter& exporter);
    // See QBTAndroidDataLinkageBoilerplate.
    static QString _writeDataLinkageBoilerplateWithPath(const QString& path);

private:
    struct Run;
    bool failWith(ZWError* error, const ZWError& cause);
    bool writeFile(QBTAppExporter& exporter, const QString& text, const QString& fileName, ZWError* error);
    QString writeLayoutResource(const Run& run) const;
    bool writeClass(Run& run, QString* text, ZWError* error);
    bool writeWrapperFragment(const Run& run, QString* text, ZWError* error);
    QString writeLayoutUtilities(Run& run, const QString& templateText) const;

    std::unique_ptr<QBTAndroidFragmentBehaviourWriting> m_behaviour;
};
