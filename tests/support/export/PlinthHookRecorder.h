#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <type_traits>

class QBTAppExporter;

// One hook call a recording element received.
struct PlinthHookCall {
    const void* element = nullptr;         // the element asked (for journals shared by several elements)
    QString hook;                          // the method's name: "writeIOSColorUpdateCodeWithExporter"
    const QBTAppExporter* exporter = nullptr; // the exporter passed, when the hook takes one
    QVariantList arguments;                // the other arguments in order; out-parameters as given (true when
                                           // a place was passed, false for null)
};
using PlinthHookJournal = QList<PlinthHookCall>;

// The script and the record of a recording element (PlinthRecordingElement.h).
//
// Script: setAnswer(hook, value). A hook without out-parameters answers the value: a text, a bool, a
// dictionary, a list, a rectangle … as its return type needs; an invalid QVariant (or no entry) is its
// nothing (std::nullopt, a null text, NO). A hook with out-parameters reads a dictionary: "answer" for its
// return value and one entry per out-parameter, named as the parameter ("methods", "initializer",
// "usedDataSlotNames" …), written through the pointer when the writer passed one. A hook that every element
// answers (a virtual of the base element) gives the base element's answer while it has no entry.
//
// Record: every call in order, in calls() and, when set, in a journal shared with other elements.
class PlinthHookRecorder {
public:
    virtual ~PlinthHookRecorder() = default;

    void setAnswer(const QString& hook, const QVariant& value) { m_answers.insert(hook, value); }
    bool hasAnswer(const QString& hook) const
    {
        return m_forward ? m_forward->hasAnswer(hook) : m_answers.contains(hook);
    }
    QVariant answerFor(const QString& hook) const
    {
        return m_forward ? m_forward->answerFor(hook) : m_answers.value(hook);
    }

    const PlinthHookJournal& calls() const { return m_calls; }
    // The hooks called, in order.
    QStringList calledHooks() const;
    // The calls of one hook, in order.
    PlinthHookJournal callsOf(const QString& hook) const;
    void clearCalls() { m_calls.clear(); }
    void setJournal(std::shared_ptr<PlinthHookJournal> journal) { m_journal = std::move(journal); }
    // Records into and answers from `recorder` from now on (an element's writer records into its element).
    void forwardTo(const PlinthHookRecorder* recorder) { m_forward = recorder; }

protected:
    // Records the call; answers the scripted value (invalid when the hook has none).
    QVariant record(const QString& hook, const QBTAppExporter* exporter, const QVariantList& arguments) const;

    // The scripted answer as the hook's type.
    std::optional<QString> textAnswer(const QVariant& value) const;
    std::optional<QVariantMap> mapAnswer(const QVariant& value) const;
    std::optional<QStringList> listAnswer(const QVariant& value) const;
    std::optional<QMap<QString, QString>> textMapAnswer(const QVariant& value) const;
    // The "answer" entry of a dictionary script, and its out-parameter entries written through the places.
    static QVariant returned(const QVariant& value) { return value.toMap().value(QStringLiteral("answer")); }
    // (A list is appended to what the place holds; anything else replaces it.)
    template <class T> static void writeOut(const QVariant& value, const QString& name, T* place)
    {
        const QVariantMap outs = value.toMap();
        if (!place || !outs.contains(name))
            return;
        if constexpr (std::is_same_v<T, QStringList>)
            *place += outs.value(name).toStringList();
        else if constexpr (std::is_same_v<T, QVariant>)
            *place = outs.value(name);
        else
            *place = outs.value(name).value<T>();
    }
    static QVariant given(const void* place) { return place != nullptr; }

private:
    QMap<QString, QVariant> m_answers;
    mutable PlinthHookJournal m_calls;
    std::shared_ptr<PlinthHookJournal> m_journal;
    const PlinthHookRecorder* m_forward = nullptr;
};
