#pragma once

#include "QBTFragmentWriter.h"
#include "QBTTizenScreenExportServices.h"

// Writes one page of a wearable screen as EFL C code. The page is three containers: a table of the page's
// size ("screenBg") holding the background elements, a box with flow layout ("screenScrollFlow") for the
// elements of the layout-flow group and a box with stack layout ("screenFg") for the others. Every element
// that answers the Tizen hook is asked for its code with "ad-><variable>" as its reference, packed into its
// container and registered with the exporter, which declares it in the app data. A tap whose first step
// goes to another wearable screen or goes back is wired to the screen's entry callback or to the app's
// go-back callback. The page code ends by packing the page into `box`; pages of the app's main screen are
// also kept in the main screen's page table.
//
// The exporter must also implement QBTTizenPageWriterServices (QBTAppExporter_Tizen does); a page written
// for another exporter fails.
class QBTFragmentWriter_TizenWearable : public QBTFragmentWriter, public QBTTizenEFLPageWriting {
    ZW_OBJECT(QBTFragmentWriter_TizenWearable, QBTFragmentWriter)
public:
    void setFragment(TBNNode* fragment) override { QBTFragmentWriter::setFragment(fragment); }
    bool exportClipsAsTizenEFLMultipageSubscreen(const QList<QBTClipBaseElementPtr>& clips, const QString& screenName,
                                                 QBTTizenEFLMultipageDescriptor& descriptor, QBTAppExporter* exporter,
                                                 ZWError* error) override;
    // A single-page Tizen screen is not written by this writer: false, nothing done.
    bool exportClipsAsTizenEFLScreenNamed(const QList<QBTClipBaseElementPtr>& clips, const QString& screenName,
                                          QBTAppExporter* exporter, ZWError* error);
};
