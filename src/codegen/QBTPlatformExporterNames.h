#pragma once

#include <QString>

// Names only a platform exporter knows, asked of the running exporter with dynamic_cast by project
// objects that write classes of their own (data sheets). The iOS and Android exporters implement them.

// The iOS exporter: the prefix of every generated class ("<prefix>DataSheet", "<prefix>AppDelegate").
class QBTIOSExporterNames {
public:
    virtual ~QBTIOSExporterNames() = default;
    virtual QString classPrefix() const = 0;
};

// The Android exporter: the Java package of the generated app ("com.example.app").
class QBTAndroidExporterNames {
public:
    virtual ~QBTAndroidExporterNames() = default;
    virtual QString packageId() const = 0;
    // The folder of the generated Java sources: "java/" and the package with "." replaced by "/".
    QString javaSourcesExportPath() const
    {
        QString folder = packageId();
        folder.replace(QLatin1Char('.'), QLatin1Char('/'));
        return QStringLiteral("java/") + folder;
    }
};
