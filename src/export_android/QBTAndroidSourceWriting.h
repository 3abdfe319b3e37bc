#pragma once

#include "ZWError.h"

#include <QString>

class QBTAppExporter;
class ZWObject;

// What the Android screen, activity and paging writers share when they write files.

// The text of a code template of the exporter (QBTAppExporter::readCodeTemplate). False with `error`
// (when given) filled when it cannot be read; the run's error slot keeps it as well.
bool QBTReadAndroidCodeTemplate(QBTAppExporter& exporter, const QString& name, QString* text, ZWError* error);

// Writes the text to `fileName` below the exporter's sourcesPath (QBTAppExporter::writeSourceCode). False
// with `error` (when given) filled when the file was not written.
bool QBTWriteAndroidSourceFile(QBTAppExporter& exporter, const QString& text, const QString& fileName,
                               const ZWObject* projectObject, ZWError* error);
