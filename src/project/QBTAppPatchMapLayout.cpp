// The project map's clean-up: blocks in rows by link level, one group per chain of links.

#include "QBTAppPatch.h"
#include "QBTAppPatchScreen.h"
#include "QBTHelpBubbleNode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <QSet>

namespace {

constexpr double kColumnWidth = 190;
constexpr double kRowHeight = 150;
constexpr double kSingleColumnOffset = 100;
constexpr QPointF kHelpNoteOffset(-180, 40);
const QString kRootOutputKey = QStringLiteral("rootOutput");

// A group's rows by level (-1: blocks nothing links to).
using Rows = std::map<qint64, QList<TBNNode*>>;

bool isOfIgnoredClass(const TBNNode& node, const QList<const ZWClassInfo*>& ignoredClasses)
{
    const ZWClassInfo* info = &node.classInfo();
    return std::any_of(ignoredClasses.cbegin(), ignoredClasses.cend(),
                       [info](const ZWClassInfo* ignored) { return ignored == info; });
}

// Every block reached from `node` by following inputs to the blocks they are connected to, one step or
// more (what hasUpstreamConnectionToNode asks of one block, for all blocks at once).
QSet<const TBNNode*> upstreamNodes(const TBNNode& node)
{
    QSet<const TBNNode*> reached;
    QList<const TBNNode*> pending{&node};
    while (!pending.isEmpty()) {
        const TBNNode* current = pending.takeLast();
        for (const TBNInputPtr& input : current->inputs()) {
            const TBNOutputPtr output = input->connectedOutput();
            const TBNNode* owner = output ? output->owner() : nullptr;
            if (owner && !reached.contains(owner)) {
                reached.insert(owner);
                pending.append(owner);
            }
        }
    }
    return reached;
}

bool primeOutputIsConnected(const TBNNode& node)
{
    const TBNOutputPtr output = node.primeOutput();
    return output && output->hasConnectedInputs();
}

} // namespace

void QBTAppPatch::cleanNodePositionsIgnoringClasses(const QList<const ZWClassInfo*>& ignoredClasses)
{
    const QList<TBNNodePtr> nodes = allNodes();
    TBNNode* root = rootNode();
    if (!root)
        return;

    // 1. Levels from temporarily published outputs: the first screen, and every output a head goes to.
    const QSet<const TBNNode*> reachedFromRoot = upstreamNodes(*root);
    QList<TBNNode*> heads{root};
    for (const TBNNodePtr& node : nodes) {
        if (!dynamic_cast<const QBTAppPatchScreen*>(node.get()))
            continue;
        const TBNInputPtr input = node->primeInput();
        if (input && input->isConnected() && !reachedFromRoot.contains(node.get()))
            heads.append(node.get());
    }
    const QSet<const TBNNode*> headSet(heads.cbegin(), heads.cend());
    QList<QSet<const TBNNode*>> reachedFromHead(heads.size());
    for (qsizetype i = 1; i < heads.size(); ++i)
        reachedFromHead[i] = upstreamNodes(*heads[i]);
    QStringList publishedKeys;
    const TBNInputPtr launchInput = root->primeInput();
    if (const TBNOutputPtr launch = launchInput ? launchInput->connectedOutput() : nullptr) {
        setOutputBinding(launch, kRootOutputKey);
        publishedKeys.append(kRootOutputKey);
    }
    for (qsizetype i = 1; i < heads.size(); ++i) {
        for (const TBNInputPtr& input : heads[i]->inputs()) {
            const TBNOutputPtr output = input->connectedOutput();
            if (!output || !output->owner())
                continue;
            setOutputBinding(output, output->owner()->name());
            publishedKeys.append(output->owner()->name());
        }
    }
    sortNodesRecursivelyFromPublishedOutputs();
    for (const QString& key : std::as_const(publishedKeys))
        setOutputBinding(nullptr, key);

    // 2. Groups.
    QList<Rows> groups(heads.size());
    TBNNode* helpNote = nullptr;
    qint64 greatestLevel = 0;
    qsizetype greatestRowLength = 0;
    for (const TBNNodePtr& node : nodes) {
        if (headSet.contains(node.get()) || isOfIgnoredClass(*node, ignoredClasses))
            continue;
        if (dynamic_cast<const QBTHelpBubbleNode*>(node.get())) {
            helpNote = node.get();
            continue;
        }
        qint64 level = node->sortLevel();
        qsizetype group = 0;
        if (level == 0 && !primeOutputIsConnected(*node)) {
            level = -1;
        } else {
            for (qsizetype i = 1; i < heads.size(); ++i) {
                if (reachedFromHead[i].contains(node.get())) {
                    group = i;
                    break;
                }
            }
        }
        QList<TBNNode*>& row = groups[group][level];
        row.append(node.get());
        greatestLevel = std::max(greatestLevel, level);
        greatestRowLength = std::max(greatestRowLength, row.size());
    }

    // 3. Metrics.
    const double scale = globalScaleFactor();
    const double w = kColumnWidth * scale;
    const double h = kRowHeight * scale;
    const double extraOffset = greatestRowLength < 2 ? kSingleColumnOffset * scale : 0;
    double x = std::round(w) * 0.6 + double(greatestRowLength) * w * 0.5;

    // 4. Placement, group by group from left to right.
    double leftmostRowEnd = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < heads.size(); ++i) {
        TBNNode* head = heads[i];
        double y = h * double(greatestLevel + 1);
        if (heads.size() > 1)
            y += h;
        if (head != root)
            y -= 0.8 * h;
        head->setCenterPoint(QPointF(x + extraOffset, y));
        double right = head->centerPoint().x();
        for (auto& [level, row] : groups[i]) {
            // The user's left-to-right order is kept from one clean-up to the next.
            std::stable_sort(row.begin(), row.end(),
                             [](const TBNNode* a, const TBNNode* b) { return a->centerPoint().x() < b->centerPoint().x(); });
            double blockX = x;
            for (TBNNode* block : row) {
                block->setCenterPoint(QPointF(blockX, y - double(level) * h));
                right = std::max(right, blockX + w);
                leftmostRowEnd = std::min(leftmostRowEnd, blockX + w);
                blockX += w;
            }
        }
        x = std::round(0.6 * w) + right;
    }

    // 5. Shift the rows left so that the leftmost row block sits half a column in. Without any row block
    // there is nothing to measure and nothing moves.
    if (std::isfinite(leftmostRowEnd) && leftmostRowEnd > 1.5 * w) {
        const double shift = leftmostRowEnd - 1.5 * w;
        for (const Rows& rows : std::as_const(groups)) {
            for (const auto& [level, row] : rows) {
                for (TBNNode* block : row)
                    block->setCenterPoint(block->centerPoint() - QPointF(shift, 0));
            }
        }
    }

    // 6. The help note beside the root, at a fixed distance whatever the scale.
    if (helpNote)
        helpNote->setCenterPoint(root->centerPoint() + kHelpNoteOffset);
}
