#pragma once

// Registers the writer of every model class that has export code (QBTExportWriterRegistry), after the
// model's own classes (QBTScreensRegisterTypes). Called once at start-up and by the tests of the export
// layer and above; safe to call more than once.
void QBTExportRegisterWriters();
