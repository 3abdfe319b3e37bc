#pragma once

#include "QBTAndroidFragmentBehaviourWriting.h"

#include <QStringList>
#include <memory>

// A behaviour writer for tests of the fragment writer: records each call with what the class parts held
// at that moment, and (with `marks`) leaves a comment naming the call where its code would go, so a test
// sees where the writer places each piece.
class AndroidFragmentBehaviourDouble : public QBTAndroidFragmentBehaviourWriting {
public:
    struct Shared {
        QStringList calls;
        // The parts as the first call saw them.
        QBTAndroidFragmentClassParts seen;
        bool marks = true;
    };
    // With no argument, each double gets a fresh record of its own.
    explicit AndroidFragmentBehaviourDouble(std::shared_ptr<Shared> shared = std::make_shared<Shared>())
        : m_shared(std::move(shared))
    {
    }
    const std::shared_ptr<Shared>& shared() const { return m_shared; }

    void writeLocalizationListener(QBTAndroidFragmentClassParts& parts, QBTAppExporter&) override
    {
        bodyMark(parts, QStringLiteral("writeLocalizationListener"));
    }
    void writeDataSlotListener(QBTAndroidFragmentClassParts& parts, QBTAppExporter&) override
    {
        bodyMark(parts, QStringLiteral("writeDataSlotListener"));
    }
    void writeDataSheetStartUp(QBTAndroidFragmentClassParts& parts, QBTAppExporter&) override
    {
        bodyMark(parts, QStringLiteral("writeDataSheetStartUp"));
    }
    void writeDataSlotInitialValues(QBTAndroidFragmentClassParts& parts, QBTAppExporter&) override
    {
        bodyMark(parts, QStringLiteral("writeDataSlotInitialValues"));
    }
    QString writeActionBarMethods(QBTAndroidFragmentClassParts& parts, QBTAppExporter&) override
    {
        // The action-bar methods come unindented, unlike the other method hooks, which indent by
        // four.
        return methodMark(parts, QStringLiteral("writeActionBarMethods"), 0);
    }
    void writeActionBarColorUpdates(QBTAndroidFragmentClassParts& parts, QBTAppExporter&) override
    {
        record(parts, QStringLiteral("writeActionBarColorUpdates"));
    }
    QString writeDataSlotUpdatedMethod(QBTAndroidFragmentClassParts& parts, QBTAppExporter&) override
    {
        return methodMark(parts, QStringLiteral("writeDataSlotUpdatedMethod"), 4);
    }
    QString writeUpdateLocalizedValuesMethod(QBTAndroidFragmentClassParts& parts, QBTAppExporter&) override
    {
        return methodMark(parts, QStringLiteral("writeUpdateLocalizedValuesMethod"), 4);
    }
    QString writeDataSheetBindingMethods(QBTAndroidFragmentClassParts& parts, QBTAppExporter&) override
    {
        return methodMark(parts, QStringLiteral("writeDataSheetBindingMethods"), 4);
    }

private:
    void record(const QBTAndroidFragmentClassParts& parts, const QString& call)
    {
        // The snapshot is taken only while the log is still empty, so `seen` shows the parts
        // before any hook of this double changed them. Later calls never update it.
        if (m_shared->calls.isEmpty())
            m_shared->seen = parts;
        m_shared->calls.append(call);
    }
    void bodyMark(QBTAndroidFragmentClassParts& parts, const QString& call)
    {
        record(parts, call);
        if (m_shared->marks)
            parts.createViewBody += QStringLiteral("        // ") + call + QLatin1Char('\n');
    }
    QString methodMark(QBTAndroidFragmentClassParts& parts, const QString& call, int indent)
    {
        record(parts, call);
        // With marks off, method hooks return an empty string and body hooks add nothing, but
        // every call is still logged.
        return m_shared->marks ? QString(indent, QLatin1Char(' ')) + QStringLiteral("// ") + call + QLatin1Char('\n')
                               : QString();
    }

    std::shared_ptr<Shared> m_shared;
};
