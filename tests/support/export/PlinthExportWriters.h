#pragma once

#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "ZWClassInfo.h"

#include <gtest/gtest.h>

// The object's writer as `Writer` (a writer class or a hook interface), the model's writers registered
// first (QBTExportRegisterWriters): made for `exporter`'s run when given, so what one call notes reaches the
// next, else a new one. None when the writer is not one.
template <class Writer>
std::shared_ptr<Writer> PlinthWriterOf(const ZWObject& object, QBTAppExporter* exporter = nullptr)
{
    QBTExportRegisterWriters();
    return QBTExportWriterFor<Writer>(object, exporter);
}

// Registers `Double` as its own writer: a double of the export tests that derives from its model class
// (with a ZW_OBJECT of its own) and from QBTExportWriter with the hooks it answers. The registry hands out
// the double itself, not owned. A double without a class of its own would take over its model class's
// writer, so that fails the test.
template <class Double> void PlinthRegisterSelfWriter()
{
    if (&Double::staticClassInfo() == &Double::SuperClass::staticClassInfo()) {
        ADD_FAILURE() << "a self-writing double needs a ZW_OBJECT of its own";
        return;
    }
    QBTExportWriterRegistry::shared().registerWriter(Double::staticClassInfo(), [](ZWObject& object) {
        auto* self = static_cast<QBTExportWriter*>(&dynamic_cast<Double&>(object));
        return std::shared_ptr<QBTExportWriter>(std::shared_ptr<QBTExportWriter>(), self);
    });
}
