/*
 * Defines the error domain strings and the set helpers, which fill an optional error pointer and
 * always return false so a failing method can return the call directly.
 */
#include "ZWError.h"

const QString kQBTErrorDomain = QStringLiteral("QBTErrorDomain");
const QString kQBTDocumentErrorDomain = QStringLiteral("QBTDocumentErrorDomain");
const QString kQBTAppExportErrorDomain = QStringLiteral("QBTAppExportErrorDomain");
const QString kQBTFragmentErrorDomain = QStringLiteral("QBTFragmentErrorDomain");
const QString kQBTScriptedPluginErrorDomain = QStringLiteral("QBTScriptedPluginErrorDomain");
const QString kTavrinServerErrorDomain = QStringLiteral("TavrinServerErrorDomain");
const QString kVivuErrorDomain = QStringLiteral("VivuErrorDomain");
const QString kVivuAudioErrorDomain = QStringLiteral("VivuAudioErrorDomain");
const QString kZWPatchErrorDomain = QStringLiteral("ZWPatchErrorDomain");
const QString kZWFoundationErrorDomain = QStringLiteral("ZWFoundationErrorDomain");
const QString kZWUnderlyingErrorKey = QStringLiteral("NSUnderlyingError");

bool ZWError::set(ZWError* error, const QString& domain, int code, const QString& description,
                  const QVariantMap& userInfo)
{
    // The whole error is replaced, user info included; a null pointer just skips it.
    if (error)
        *error = ZWError(domain, code, description, userInfo);
    return false;
}

bool ZWError::set(ZWError* error, const ZWError& value)
{
    if (error)
        *error = value;
    return false;
}
