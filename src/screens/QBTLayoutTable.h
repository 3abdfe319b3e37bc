#pragma once

#include "QBTClipBaseElement.h"
#include "QBTLayoutRule.h"
#include "QBTMobileScreenFormat.h"

#include <QHash>
#include <QList>
#include <QSizeF>
#include <vector>

class QBTScreenGuide;

// What the layout pass reads of a screen's elements, copied into contiguous records in layout order:
// each element's designed size, flow flags and centring, the rule it follows for each edge and every
// per-format entry of the overrides involved. A pass for one format then walks these records and
// touches an element only to hand it its size and frame; at 10,000 elements the element, rule and
// override objects no longer stay in the processor's caches, the records do.
//
// A table stands for the model as it was when built: it is valid while QBTLayoutInputs::generation()
// has not moved since (see QBTLayoutInputs.h). The screen builds it on demand and drops it otherwise.
class QBTLayoutTable {
public:
    // The number and the size an override holds for one format, when it holds them.
    struct OverrideEntry {
        qint64 format = 0;
        double number = 0;
        QSizeF size;
        bool hasNumber = false;
        bool hasSize = false;
    };
    // The entries of one override in `overrides` (none for no override).
    struct OverrideSpan {
        quint32 begin = 0;
        quint32 count = 0;
    };
    enum class Constrainer : quint8 { Screen, Flow, Guide, None, Other };
    // What the pass reads of a rule, kept small: the records of a screen of 10,000 elements should stay
    // in the processor's caches from one format's pass to the next. The parts most rules leave out (a
    // fraction of the screen, grid units, a guide, per-format point offsets) stand in `ruleExtras`.
    struct RuleExtras {
        double screenProportional = 0;
        double gridProportional = 0;
        const QBTScreenGuide* guide = nullptr; // the custom constrainer when it is a guide
        OverrideSpan pointsOverride;
    };
    static constexpr quint32 kNoExtras = 0xFFFFFFFF;
    struct Rule {
        double points = 0;
        quint32 extras = kNoExtras; // index in `ruleExtras`
        Constrainer kind = Constrainer::Screen;
        quint8 constrainingEdge = QBTLayoutEdgeNone; // top, bottom or none (for any other edge)
    };
    enum Edge { Left, Right, Top, Bottom, EdgeCount };
    // The overrides of an element's size and flow flags.
    struct ElementOverrides {
        OverrideSpan size, contributes, follows;
    };
    struct Element {
        QBTClipBaseElement* element = nullptr;
        QSizeF contentSize;
        qint32 rules[EdgeCount] = {-1, -1, -1, -1}; // index in `rules` of the rule for each edge
        qint32 slot = 0;                              // first position of the element in the layout order
        qint32 overrides = -1;                        // index in `elementOverrides`; -1 for none
        bool contributes = false;
        bool follows = false;
        bool centersOnLeftEdge = false;
        bool inBox = false;
        bool isBox = false; // an expanding box
        // The pass reads the element's designed size from the element: it writes it per format.
        bool liveSize = false;
    };

    // Records every element of `ordered` (the layout order; null entries are left out).
    void build(const QList<QBTClipBaseElementPtr>& ordered, quint64 generation);
    // Forgets every record.
    void clear();
    // Appends the record of `element` with its rules and override entries and answers it.
    Element& append(QBTClipBaseElement& element, qint32 slot);

    const Rule* rule(const Element& record, Edge edge) const
    {
        return record.rules[edge] < 0 ? nullptr : &m_rules[size_t(record.rules[edge])];
    }
    // The rule object a record stands for.
    QBTLayoutRule* ruleObject(const Rule& rule) const { return m_ruleObjects[size_t(&rule - m_rules.data())]; }
    // The element's flow flags and designed size for the format, overrides applied.
    bool contributes(const Element& record, QBTMobileScreenFormat format) const;
    bool follows(const Element& record, QBTMobileScreenFormat format) const;
    // Answers whether an override gave the size.
    bool overriddenContentSize(const Element& record, QBTMobileScreenFormat format, QSizeF* size) const;
    // The number or the size an override entry gives `format`, as the override's getters answer.
    bool overriddenNumber(OverrideSpan span, QBTMobileScreenFormat format, double* out) const;
    bool overriddenSize(OverrideSpan span, QBTMobileScreenFormat format, QSizeF* out) const;
    bool flag(bool value, OverrideSpan span, QBTMobileScreenFormat format) const;
    // The rule's offset in pixels for the format, as QBTLayoutRule::pixelOffset gives it.
    double pixelOffset(const Rule& rule, QBTMobileScreenFormat format, const QSizeF& area, double pixelsPerPoint,
                       qint64 gridUnits) const;
    // The guide a rule is measured from (for a rule of kind Guide).
    const QBTScreenGuide* guide(const Rule& rule) const
    {
        return rule.extras == kNoExtras ? nullptr : m_ruleExtras[rule.extras].guide;
    }

    quint64 generation() const { return m_generation; }
    const QList<QBTClipBaseElementPtr>& elements() const { return m_elements; }
    std::vector<Element>& records() { return m_records; }
    // The slot of an element in the layout order; -1 for one outside it.
    qint32 slotOf(const QBTClipBaseElement* element) const { return m_slots.value(element, -1); }

private:
    OverrideSpan appendOverride(const QBTScreenFormatPropertyOverridePtr& override);
    // The entry of the format among an override's entries; none when it has none.
    const OverrideEntry* entryFor(OverrideSpan span, QBTMobileScreenFormat format) const;
    qint32 appendRule(const QBTLayoutRule& rule);

    quint64 m_generation = 0;
    QList<QBTClipBaseElementPtr> m_elements;
    std::vector<Element> m_records;
    std::vector<Rule> m_rules;
    std::vector<QBTLayoutRule*> m_ruleObjects; // beside m_rules, index for index
    std::vector<RuleExtras> m_ruleExtras;
    std::vector<ElementOverrides> m_elementOverrides;
    std::vector<OverrideEntry> m_overrides;
    QHash<const QBTClipBaseElement*, qint32> m_slots;
};
