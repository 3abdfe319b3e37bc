#pragma once

#include <QtGlobal>
#include <atomic>

// A count of the edits to what a screen's layout pass reads: element lists and their order, layout
// rules, per-format overrides and the designed sizes and flow flags of elements. Every setter of such
// a value moves it on when the value changes; a screen's layout table (see QBTLayoutTable) is valid
// while the count stands where it stood when the table was built. The count is process-wide, so an
// edit anywhere drops every table: cheap to keep right, and a table is rebuilt in one walk.
namespace QBTLayoutInputs {

inline std::atomic<quint64> g_generation{1};
// Set while the layout pass writes back values that it keeps in step in its own table.
inline thread_local int g_quietDepth = 0;

inline quint64 generation()
{
    return g_generation.load(std::memory_order_acquire);
}

inline void didChange()
{
    if (g_quietDepth == 0)
        g_generation.fetch_add(1, std::memory_order_acq_rel);
}

// Within its scope, edits made on this thread leave the count alone. Only for writes whose effect the
// writer puts into the table itself.
class QuietScope {
public:
    QuietScope() { ++g_quietDepth; }
    ~QuietScope() { --g_quietDepth; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;
};

} // namespace QBTLayoutInputs
