#pragma once

#include "QBTDataSheetNode.h"
#include "QBTDataSheetWebService.h"

// A web-service block: it reads sheets or not, records the loads it is asked for, and hands the sheet's
// class fixed saving code with the parts that code needs.
class TestWebService : public QBTProjectNode, public QBTDataSheetWebService {
public:
    explicit TestWebService(bool canRead, QString iosCode = {}, QString androidCode = {})
        : QBTProjectNode(QStringLiteral("service")), canRead(canRead), m_ios(std::move(iosCode)),
          m_android(std::move(androidCode))
    {
    }
    bool hasReadDataSheetCapability() const override { return canRead; }
    void readDataSheetAsync(QBTDataSheetNode& sheet, std::shared_ptr<QBTDataSheetLoadDelegate> delegate) override
    {
        loads.append(sheet.name());
        delegates.append(delegate);
    }
    QString writeIOSCodeForDataSheetSaveOverrides(QBTAppExporter*, QBTDataSheetNode*, QString* imports,
                                                  QString* privateProperties, QString* init, QString* finish) override
    {
        *imports = QStringLiteral("#import \"QZBackend.h\"\n");
        *privateProperties = QStringLiteral("@property (nonatomic) NSString *backendPath;\n");
        *init = QStringLiteral("self.backendPath = @\"items\";\n");
        *finish = QStringLiteral("[QZBackend forgetSheet:self];\n");
        return m_ios;
    }
    QString writeAndroidCodeForDataSheetSaveOverrides(QBTAppExporter*, QBTDataSheetNode*, QString* imports,
                                                      QString* privateVariables, QString* init, QString* finish) override
    {
        *imports = QStringLiteral("import java.util.Map;\n");
        *privateVariables = QStringLiteral("private String mBackendPath;\n");
        *init = QStringLiteral("mBackendPath = \"items\";\n");
        *finish = QStringLiteral("mBackendPath = null;\n");
        return m_android;
    }

    bool canRead;
    QStringList loads;
    QList<std::shared_ptr<QBTDataSheetLoadDelegate>> delegates;

private:
    QString m_ios;
    QString m_android;
};
