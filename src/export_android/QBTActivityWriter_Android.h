#pragma once

#include "QBTScreenExportServices.h"

#include <QString>

class QBTAppExporter_AndroidZavira;

// Writes the activity that hosts one screen's fragment in the exported Android app: the layout
// "res/layout/activity_<name>.xml" (a plain container, or a drawer layout with one drawer per drawer
// screen the screen opens) and the class from the template "android_activity_java" or
// "android_draweractivity_java". The activity's superclass, title and start-up code come from the
// innermost screen on the exporter's context stack. One writer per activity; main thread only.
//
// Both writers answer false with the error filled when the exporter is not the Android exporter, a
// template cannot be read or a file cannot be written.
class QBTActivityWriter_Android : public QBTAndroidActivityWriting {
public:
    QString methodCode_onStart() const { return m_methodCode_onStart; }
    void setMethodCode_onStart(const QString& code) override { m_methodCode_onStart = code; }

    bool exportAndroidActivityNamed(const QString& activityName, const QString& baseFragmentName,
                                    QBTAppExporter* exporter, ZWError* error) override;
    // Drawer screens whose classes were not written (yet) are left out with a warning; no start code.
    bool exportDrawerActivityNamed(const QString& activityName, const QString& baseFragmentName,
                                   const QList<TBNNodePtr>& drawerFragments, QBTAppExporter* exporter,
                                   ZWError* error) override;

    // The activity name without its last "Activity" and what follows, in lower case with underscores
    // between words: MainScreenActivity → main_screen.
    static QString _classNameUnderscored(const QString& activityName);
    // A drawer's layout id part: the screen's name cleaned for identifiers (with "_") in lower case.
    static QString drawerIdentifier(const TBNNode& drawer);
    // The drawer's width in dp: its content width in points × 20/9, rounded half away from zero, "%.1fdp".
    static QString drawerWidth(const TBNNode& drawer);

private:
    // The template's text with the placeholders every activity shares filled; false when it cannot be read.
    bool filledTemplate(const QString& templateName, const QString& activityName, const QString& baseFragmentName,
                        QBTAppExporter_AndroidZavira& exporter, QString* text, ZWError* error) const;
    QString _writeActivityClassName(QBTAppExporter_AndroidZavira& exporter) const;
    QString _writeActivityTitleCode(QBTAppExporter_AndroidZavira& exporter) const;
    QString _writeOnCreateCode(QBTAppExporter_AndroidZavira& exporter) const;

    QString m_methodCode_onStart;
};
