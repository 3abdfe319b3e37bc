#pragma once

#include <QHash>
#include <QList>
#include <QSet>

class QBTFragment;

// Which screens show a given screen: a screen contains another when it is that screen, or when an
// element of one of its containers nests a screen (its nested block, or a list's head or tail block)
// that contains it. The answer is exact also for projects whose nesting forms a cycle.
//
// The screens' elements are read once, when a screen is first met (each screen is visited at most once
// per object), so asking about every screen of a project costs one pass over its elements. Ask again
// with a new object after the project changed.
class QBTFragmentContainment {
public:
    // Asks which screens contain `inner`.
    explicit QBTFragmentContainment(const QBTFragment* inner);

    // Whether `outer` shows the inner screen, through any chain of nested blocks (or is it).
    bool fragmentContains(const QBTFragment* outer);

    // How many times a screen's elements were read so far (at most once per screen).
    int visitedCount() const { return m_reads; }

    // The screens an element of `screen` nests directly, in element order.
    static QList<const QBTFragment*> nestedFragmentsOf(const QBTFragment* screen);

private:
    const QBTFragment* m_inner;
    int m_reads = 0;
    // The screens read so far, each with the screens it nests.
    QHash<const QBTFragment*, QList<const QBTFragment*>> m_children;
    // The screens known to contain the inner screen.
    QSet<const QBTFragment*> m_containing;
};
