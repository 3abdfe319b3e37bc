/*
 * Copies what a layout pass reads of a screen's elements into flat vectors: one Element record per
 * element in layout order, a Rule record for at most one rule per edge, optional RuleExtras, and
 * runs of per-format OverrideEntry values addressed by OverrideSpan. build clears the table and
 * refills it through append, appendRule and appendOverride, which push into the vectors and hand
 * back indices, so records refer to each other by index and never by pointer into a vector. The
 * query methods then answer flow flags, sizes and pixel offsets for one format from these records,
 * falling back to the designed values where no override entry matches.
 */
#include "QBTLayoutTable.h"

#include "QBTExpandingBoxClip.h"
#include "QBTLayoutRule.h"
#include "QBTScreenGuide.h"

void QBTLayoutTable::clear()
{
    // Every vector and the slot map are emptied together: records hold indices into the others, so
    // clearing only some of them would leave indices pointing past the ends.
    m_generation = 0;
    m_elements.clear();
    m_records.clear();
    m_rules.clear();
    m_ruleObjects.clear();
    m_ruleExtras.clear();
    m_elementOverrides.clear();
    m_overrides.clear();
    m_slots.clear();
}

void QBTLayoutTable::build(const QList<QBTClipBaseElementPtr>& ordered, quint64 generation)
{
    clear();
    m_generation = generation;
    m_elements.reserve(ordered.size());
    m_records.reserve(size_t(ordered.size()));
    // Three rules per element is only an estimate; an element can add up to four, one per edge,
    // and the vectors grow past the reserve when needed.
    m_rules.reserve(size_t(ordered.size()) * 3);
    m_ruleObjects.reserve(size_t(ordered.size()) * 3);
    m_slots.reserve(ordered.size());
    for (const QBTClipBaseElementPtr& element : ordered) {
        if (!element)
            continue;
        // The position counts only the non-null elements appended so far, so a slot indexes
        // m_elements and m_records, not `ordered`. An element listed twice keeps the slot of its
        // first appearance: for ordered [A, null, B, A] the slots are 0, 1, 0.
        const auto position = qint32(m_elements.size());
        const auto known = m_slots.constFind(element.get());
        const qint32 slot = known == m_slots.constEnd() ? position : known.value();
        if (known == m_slots.constEnd())
            m_slots.insert(element.get(), slot);
        m_elements.append(element);
        append(*element, slot);
    }
}

QBTLayoutTable::Element& QBTLayoutTable::append(QBTClipBaseElement& element, qint32 slot)
{
    Element record;
    record.element = &element;
    record.isBox = dynamic_cast<const QBTExpandingBoxClip*>(&element) != nullptr;
    record.slot = slot;
    record.contentSize = element.contentSizeInPoints();
    record.contributes = element.contributesToLayoutFlow();
    record.follows = element.followsLayoutFlow();
    record.centersOnLeftEdge = element.centerContentOnLeftEdge();
    record.inBox = element.hasLayoutBoxContainerParents();
    const QBTScreenFormatPropertyOverridePtr& size = element.contentSizeInPointsOverride();
    const QBTScreenFormatPropertyOverridePtr& contributes = element.contributesToLayoutFlowOverride();
    const QBTScreenFormatPropertyOverridePtr& follows = element.followsLayoutFlowOverride();
    // Override spans are stored only when the element has at least one override; otherwise
    // record.overrides stays -1 and the queries answer the designed values without a lookup.
    if (size || contributes || follows) {
        record.overrides = qint32(m_elementOverrides.size());
        m_elementOverrides.push_back({appendOverride(size), appendOverride(contributes), appendOverride(follows)});
    }
    // The last rule of an edge is the one the element follows.
    static_assert(QBTLayoutEdgeLeft - 1 == Left && QBTLayoutEdgeRight - 1 == Right && QBTLayoutEdgeTop - 1 == Top &&
                  QBTLayoutEdgeBottom - 1 == Bottom);
    // Indexed by Edge, so rules are appended in Left, Right, Top, Bottom order rather than the
    // element's order; a rule whose affected edge is none or lies outside the four edges is
    // skipped.
    const QBTLayoutRule* chosen[EdgeCount] = {};
    for (const QBTLayoutRulePtr& rule : element.layoutRules()) {
        const quint64 edge = rule->affectedEdge();
        if (edge >= QBTLayoutEdgeLeft && edge <= QBTLayoutEdgeBottom)
            chosen[edge - 1] = rule.get();
    }
    for (int edge = 0; edge < EdgeCount; ++edge) {
        if (chosen[edge])
            record.rules[edge] = appendRule(*chosen[edge]);
    }
    m_records.push_back(record);
    // The reference points into m_records and stays valid only until the next push_back, which may
    // reallocate the vector.
    return m_records.back();
}

qint32 QBTLayoutTable::appendRule(const QBTLayoutRule& rule)
{
    Rule record;
    RuleExtras extras;
    record.points = rule.pointOffsetFromConstrainer();
    extras.screenProportional = rule.screenProportionalOffsetFromConstrainer();
    extras.gridProportional = rule.gridProportionalOffsetFromConstrainer();
    extras.pointsOverride = appendOverride(rule.pointOffsetFromConstrainerOverride());
    // Only whether the constraining edge is the top or the bottom matters to the pass.
    const quint64 edge = rule.constrainingEdge();
    record.constrainingEdge = quint8(edge == QBTLayoutEdgeTop || edge == QBTLayoutEdgeBottom ? edge : QBTLayoutEdgeNone);
    // Screen and Flow rules need no object. For any other constrainer the custom object decides: a
    // screen guide gives Guide and keeps its pointer in the extras, any other object gives Other,
    // and no object gives None.
    switch (rule.constrainer()) {
    case QBTLayoutConstrainerScreen:
        record.kind = Constrainer::Screen;
        break;
    case QBTLayoutConstrainerLayoutFlow:
        record.kind = Constrainer::Flow;
        break;
    default: {
        const ZWObjectPtr custom = rule.customConstrainer();
        extras.guide = dynamic_cast<const QBTScreenGuide*>(custom.get());
        record.kind = extras.guide ? Constrainer::Guide : custom ? Constrainer::Other : Constrainer::None;
        break;
    }
    }
    // Extras are stored only when a part differs from its default. A rule with only a point offset
    // and no per-format entries keeps kNoExtras and takes the short path in pixelOffset. An
    // override with no entries adds nothing to m_overrides and does not count here.
    if (extras.screenProportional != 0 || extras.gridProportional != 0 || extras.guide ||
        extras.pointsOverride.count > 0) {
        record.extras = quint32(m_ruleExtras.size());
        m_ruleExtras.push_back(extras);
    }
    m_rules.push_back(record);
    // Pushed in the same step as m_rules, so ruleObject can map a Rule back to its object through
    // the shared index.
    m_ruleObjects.push_back(const_cast<QBTLayoutRule*>(&rule));
    return qint32(m_rules.size() - 1);
}

QBTLayoutTable::OverrideSpan QBTLayoutTable::appendOverride(const QBTScreenFormatPropertyOverridePtr& override)
{
    OverrideSpan span;
    // No override gives the empty span {0, 0}, which entryFor scans zero times.
    if (!override)
        return span;
    span.begin = quint32(m_overrides.size());
    const ZWIntKeyedMap& entries = override->overridesByScreenFormat();
    // Each format key gets one entry even when it holds neither a number nor a size; the has flags
    // record what the getters found. The entries stay contiguous, so one begin and count cover
    // them all.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        OverrideEntry entry;
        entry.format = it.key();
        const auto format = static_cast<QBTMobileScreenFormat>(it.key());
        entry.hasNumber = override->getDouble(&entry.number, format);
        entry.hasSize = override->getSize(&entry.size, format);
        m_overrides.push_back(entry);
    }
    span.count = quint32(m_overrides.size()) - span.begin;
    return span;
}

const QBTLayoutTable::OverrideEntry* QBTLayoutTable::entryFor(OverrideSpan span, QBTMobileScreenFormat format) const
{
    const auto key = static_cast<qint64>(format);
    // Linear scan of the span; the first entry whose format matches wins.
    for (quint32 i = span.begin; i < span.begin + span.count; ++i) {
        if (m_overrides[i].format == key)
            return &m_overrides[i];
    }
    return nullptr;
}

bool QBTLayoutTable::overriddenNumber(OverrideSpan span, QBTMobileScreenFormat format, double* out) const
{
    const OverrideEntry* entry = entryFor(span, format);
    // On false, *out is left untouched. pixelOffset relies on this to keep the rule's designed
    // points when no entry matches.
    if (!entry || !entry->hasNumber)
        return false;
    *out = entry->number;
    return true;
}

bool QBTLayoutTable::overriddenSize(OverrideSpan span, QBTMobileScreenFormat format, QSizeF* out) const
{
    const OverrideEntry* entry = entryFor(span, format);
    if (!entry || !entry->hasSize)
        return false;
    *out = entry->size;
    return true;
}

bool QBTLayoutTable::flag(bool value, OverrideSpan span, QBTMobileScreenFormat format) const
{
    double number = 0;
    // Any non-zero override number means true. A designed true with an override of 0 for the
    // format answers false, and without an entry for the format the designed value stands.
    return overriddenNumber(span, format, &number) ? number != 0.0 : value;
}

bool QBTLayoutTable::contributes(const Element& record, QBTMobileScreenFormat format) const
{
    if (record.overrides < 0)
        return record.contributes;
    return flag(record.contributes, m_elementOverrides[size_t(record.overrides)].contributes, format);
}

bool QBTLayoutTable::follows(const Element& record, QBTMobileScreenFormat format) const
{
    if (record.overrides < 0)
        return record.follows;
    return flag(record.follows, m_elementOverrides[size_t(record.overrides)].follows, format);
}

bool QBTLayoutTable::overriddenContentSize(const Element& record, QBTMobileScreenFormat format, QSizeF* size) const
{
    return record.overrides >= 0 && overriddenSize(m_elementOverrides[size_t(record.overrides)].size, format, size);
}

double QBTLayoutTable::pixelOffset(const Rule& rule, QBTMobileScreenFormat format, const QSizeF& area,
                                   double pixelsPerPoint, qint64 gridUnits) const
{
    double points = rule.points;
    // A rule without extras has no proportional parts, no guide and no overrides, so its parts are
    // passed as 0.
    if (rule.extras == kNoExtras)
        return QBTLayoutRule::pixelOffsetOfParts(points, 0, 0, rule.constrainingEdge, area, pixelsPerPoint, gridUnits);
    const RuleExtras& extras = m_ruleExtras[rule.extras];
    overriddenNumber(extras.pointsOverride, format, &points);
    return QBTLayoutRule::pixelOffsetOfParts(points, extras.screenProportional, extras.gridProportional,
                                             rule.constrainingEdge, area, pixelsPerPoint, gridUnits);
}
