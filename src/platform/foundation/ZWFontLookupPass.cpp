/*
 * Keeps a process-wide count of living passes and a cache of face lookups by key, all under one
 * mutex. face consults the cache only while a pass lives and otherwise calls find every time. The
 * end of the last pass and forget both clear the cache and advance the generation.
 */
#include "ZWFontLookupPass.h"

#include <QHash>
#include <QMutex>

namespace {

QMutex s_lock;
int s_passes = 0;
quint64 s_generation = 0; // counts what was forgotten, so that an answer found meanwhile is not kept
QHash<QString, std::optional<ZWFontFace>> s_faces;

} // namespace

ZWFontLookupPass::ZWFontLookupPass()
{
    QMutexLocker locker(&s_lock);
    ++s_passes;
}

ZWFontLookupPass::~ZWFontLookupPass()
{
    QMutexLocker locker(&s_lock);
    if (--s_passes == 0) {
        s_faces.clear();
        ++s_generation;
    }
}

std::optional<ZWFontFace> ZWFontLookupPass::face(const QString& key, const std::function<std::optional<ZWFontFace>()>& find)
{
    quint64 generation = 0;
    {
        QMutexLocker locker(&s_lock);
        if (s_passes == 0)
            return find();
        const auto found = s_faces.constFind(key);
        if (found != s_faces.constEnd())
            return *found;
        generation = s_generation;
    }
    // find runs unlocked, and its answer, even none, is kept only if the generation has not
    // changed meanwhile.
    std::optional<ZWFontFace> answer = find();
    QMutexLocker locker(&s_lock);
    if (s_passes > 0 && s_generation == generation)
        s_faces.insert(key, answer);
    return answer;
}

bool ZWFontLookupPass::isActive()
{
    QMutexLocker locker(&s_lock);
    return s_passes > 0;
}

void ZWFontLookupPass::forget()
{
    QMutexLocker locker(&s_lock);
    s_faces.clear();
    ++s_generation;
}
