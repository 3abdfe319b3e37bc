/*
 * Keeps every hook call of a recording element in order, in its own list and optionally in a
 * journal shared with other elements. It answers each hook from a script keyed by hook name, or
 * records into and answers from a forwarding target instead. The query helpers filter the record,
 * and the answer helpers turn a scripted QVariant into the hook's optional type, with an invalid
 * value giving nullopt.
 */
#include "PlinthHookRecorder.h"

QStringList PlinthHookRecorder::calledHooks() const
{
    QStringList hooks;
    for (const PlinthHookCall& call : m_calls)
        hooks.append(call.hook);
    return hooks;
}

PlinthHookJournal PlinthHookRecorder::callsOf(const QString& hook) const
{
    PlinthHookJournal calls;
    for (const PlinthHookCall& call : m_calls) {
        if (call.hook == hook)
            calls.append(call);
    }
    return calls;
}

QVariant PlinthHookRecorder::record(const QString& hook, const QBTAppExporter* exporter,
                                    const QVariantList& arguments) const
{
    // A forwarding recorder keeps nothing of its own; the call and the answer both go to the
    // target.
    if (m_forward)
        return m_forward->record(hook, exporter, arguments);
    // The dynamic_cast to const void* gives the most-derived object's address, so calls made
    // through different base classes of one element carry the same element value in a shared
    // journal.
    const PlinthHookCall call{dynamic_cast<const void*>(this), hook, exporter, arguments};
    m_calls.append(call);
    if (m_journal)
        m_journal->append(call);
    // A hook without a script entry answers an invalid QVariant.
    return m_answers.value(hook);
}

std::optional<QString> PlinthHookRecorder::textAnswer(const QVariant& value) const
{
    // A valid value is converted to text, for example 3 → "3".
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<QVariantMap> PlinthHookRecorder::mapAnswer(const QVariant& value) const
{
    return value.isValid() ? std::optional<QVariantMap>(value.toMap()) : std::nullopt;
}

std::optional<QStringList> PlinthHookRecorder::listAnswer(const QVariant& value) const
{
    return value.isValid() ? std::optional<QStringList>(value.toStringList()) : std::nullopt;
}

std::optional<QMap<QString, QString>> PlinthHookRecorder::textMapAnswer(const QVariant& value) const
{
    if (!value.isValid())
        return std::nullopt;
    QMap<QString, QString> texts;
    const QVariantMap map = value.toMap();
    // Each value is converted to text, for example {"a": 1} → {"a": "1"}.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}
