#pragma once

#include <QString>

// What an element may ask of the Android exporter's project beyond its own views: a Gradle project
// dependency, manifest permissions, application meta-data and the OpenGL ES 2.0 feature. The Android
// exporter implements it beside QBTAppExporter; elements ask for it with dynamic_cast on the exporter
// they are given, and an exporter without it takes no requirements. The exporter keeps each entry once (the
// first value of a meta-data name) and writes them, sorted, into the generated project.
class QBTAndroidProjectRequirements {
public:
    virtual ~QBTAndroidProjectRequirements() = default;
    // A Gradle project path such as ":library:module".
    virtual void addAndroidGradleCompileProjectDependency(const QString& projectPath) = 0;
    // A permission name such as "android.permission.INTERNET".
    virtual void addAndroidManifestPermission(const QString& permission) = 0;
    // A meta-data entry of the application element.
    virtual void addAndroidManifestMetadata(const QString& name, const QString& value) = 0;
    virtual void setOpenGLES20Required(bool required) = 0;
};
