#pragma once

#include "ZWObject.h"

#include <QList>
#include <memory>

class QBTAppExporter;
class QBTClipBaseElement;
class TBNNode;
class ZWOrderedMap;

// The base of the writers that turn one screen into platform code. It holds the screen being written
// and names the screen's elements for the generated code: a writer names them first, then enters the
// screen's export context with the names (QBTAppExporter::enterContentsExportForProjectObject), and every
// later varNameForWrittenClip answers from them.
class QBTFragmentWriter : public ZWObject {
    ZW_OBJECT(QBTFragmentWriter, ZWObject)
public:
    QBTFragmentWriter();
    ~QBTFragmentWriter() override;

    // The screen this writer writes; not owned: the caller keeps it alive while the writer exists.
    TBNNode* fragment() const { return m_fragment; }
    void setFragment(TBNNode* fragment) { m_fragment = fragment; }

    // Variable name → element (ZWVariant) for the elements of `clips`, in their order. Entries that are not
    // elements (gaps of tracks, none) are passed over silently, and an element listed twice is named once.
    // The name is the exporter's prefixForClipVarName, the element's name made an identifier by
    // sanitizeNameForSourceCode with its first letter upper-cased, and suffixForClipVarName; a name already
    // taken gets the first free number from 2 on ("elemButton2"). An element whose name becomes no
    // identifier (a blank name) is named as a name of symbols only is: "elemN", "elemN2" ….
    // The variable name an element gets before a number tells it apart: the exporter's prefix, the
    // identifier made of its name with its first letter upper-cased, and the exporter's suffix.
    static QString _plainVarNameForClip(const QString& identifier, const QBTClipBaseElement* clip, const TBNNode* fragment,
                                        QBTAppExporter& exporter);
    static std::shared_ptr<ZWOrderedMap> _assignVarNamesToClips(const QList<ZWObjectPtr>& clips,
                                                               const TBNNode* fragment, QBTAppExporter& exporter);

private:
    TBNNode* m_fragment = nullptr;
};
