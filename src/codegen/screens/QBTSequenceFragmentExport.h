#pragma once

#include "QBTFragmentExport.h"

class QBTSequenceFragment;

// How a multi-page screen writes itself: as one ordinary screen, or as a page view controller owning one
// view controller per page (iOS) and as an activity with page fragments and a paging fragment (Android).
class QBTSequenceFragmentExport : public QBTFragmentExport {
public:
    using Model = QBTSequenceFragment;
    explicit QBTSequenceFragmentExport(QBTSequenceFragment& screen);

    // Page class names: "<base>Page<i>ViewController" / "<base>Page<i>Fragment", or without the index for
    // pages made from a sheet; the base is the name up to its first "ViewController" / "Fragment".
    static QString iosPageClassName(const QString& className, std::optional<qint64> page);
    static QString androidPageClassName(const QString& className, std::optional<qint64> page);
    // One ordinary screen, or the pages and a UIPageViewController subclass with its page indicator.
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    // The hosting activity, then one fragment, or the pages and a paging fragment.
    bool exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    // One page: the screen moves to the page, lays itself out in the format in editing and hands the
    // page's exported elements to a new writer. Writing pages leaves the screen on the last one written.
    bool _exportStorypointAsIOSViewController(qint64 page, const QString& className, bool isMultipage,
                                              QBTAppExporter* exporter, ZWError* error);
    bool _exportStorypointAsAndroidFragment(qint64 page, const QString& className,
                                            QBTAndroidScreenExportServices& services, QBTAppExporter* exporter,
                                            ZWError* error);
    QList<QBTClipBaseElementPtr> clipsOfPageForExport(qint64 page, QBTAppExporter* exporter);

private:
    QBTSequenceFragment& m_screen;
};
