#pragma once

#include <QString>
#include <QVariantMap>

// An error as the model reports it: a string domain, an integer code, a description for the user
// and extra information. Methods that can fail take a `ZWError*` (which may be null) and return
// false or null on failure.
struct ZWError {
    QString domain;
    int code = 0;
    QString description;
    QVariantMap userInfo;

    ZWError() = default;
    ZWError(QString domain, int code, QString description, QVariantMap userInfo = {})
        : domain(std::move(domain)), code(code), description(std::move(description)),
          userInfo(std::move(userInfo)) {}

    bool isNull() const { return domain.isEmpty() && code == 0 && description.isEmpty(); }

    // Fills `error` when it is not null; always returns false so callers can `return ZWError::set(...)`.
    static bool set(ZWError* error, const QString& domain, int code, const QString& description,
                    const QVariantMap& userInfo = {});
    static bool set(ZWError* error, const ZWError& value);
};

// The error domains of the model.
extern const QString kQBTErrorDomain;
extern const QString kQBTDocumentErrorDomain;
extern const QString kQBTAppExportErrorDomain;
extern const QString kQBTFragmentErrorDomain;
extern const QString kQBTScriptedPluginErrorDomain;
extern const QString kTavrinServerErrorDomain;
extern const QString kVivuErrorDomain;
extern const QString kVivuAudioErrorDomain;
extern const QString kZWPatchErrorDomain;
extern const QString kZWFoundationErrorDomain;

// User-info key holding an underlying error (a ZWError stored in a QVariant).
extern const QString kZWUnderlyingErrorKey;

Q_DECLARE_METATYPE(ZWError)
