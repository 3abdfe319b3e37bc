/*
 * Builds the archive benchmark graph: `count` items whose fields are all derived from their index,
 * each wrapped in a ZWVariant and appended to one graph's list. Registering both classes lets
 * archives of them decode.
 */
#include "BenchArchiveGraph.h"

#include "ZWClassRegistry.h"

#include <vector>

ZW_DEFINE_CLASS(BenchItem, ZWObject)
ZW_DEFINE_CLASS(BenchGraph, ZWObject)

std::shared_ptr<BenchGraph> BenchMakeGraph(int count)
{
    auto graph = std::make_shared<BenchGraph>();
    std::vector<std::shared_ptr<BenchItem>> items;
    items.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<BenchItem>();
        item->name = QStringLiteral("item %1").arg(i);
        item->label = QStringLiteral("kind %1").arg(i % 16);
        item->index = i;
        item->kind = i % 7;
        item->x = i * 0.25;
        item->y = -i * 1.5;
        item->visible = i % 3 != 0;
        // Item 0 has no parent. For i > 0, i / 2 < i, so the parent already exists, for example
        // item 5's parent is item 2.
        if (i > 0)
            item->parent = items[size_t(i / 2)];
        items.push_back(item);
        graph->items.append(ZWVariant(item));
    }
    return graph;
}

void BenchRegisterGraphClasses()
{
    ZWClassRegistry::shared().registerClass<BenchItem>();
    ZWClassRegistry::shared().registerClass<BenchGraph>();
}
