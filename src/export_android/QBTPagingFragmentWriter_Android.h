#pragma once

#include "QBTScreenExportServices.h"

#include <QString>

class QBTAppExporter_AndroidZavira;

// Writes the container fragment of a tab-bar screen or a multi-page screen: a layout with a swipeable
// pager (and a page indicator for pages) and a class from the template "android_tabbedfragment_java" that
// shows one fragment per record. Tabs become action-bar tabs coloured from the screen's tab-bar settings;
// pages made from a data sheet show one page per row of the sheet. Main thread only.
class QBTPagingFragmentWriter_Android {
public:
    // `fragment`: the tab-bar or multi-page screen (not owned). The run is in tab mode when a record has a
    // "tabButton". False with `error` filled when the exporter is not the Android exporter, the template
    // cannot be read or a file cannot be written.
    bool exportFragmentDescs(const QList<QBTAndroidFragmentDesc>& descs, const QString& fragmentName,
                             const TBNNodePtr& dataSheet, TBNNode* fragment, QBTAppExporter* exporter, ZWError* error);
};
