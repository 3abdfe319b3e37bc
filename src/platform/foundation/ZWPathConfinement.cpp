#include "ZWPathConfinement.h"

#include "ZWStringFormat.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// As many links as the kernel follows on one path before it answers ELOOP.
constexpr int kMaxLinks = 40;

QVariantMap errorInfo(const QString& relativePath, const QString& folder)
{
    QVariantMap info{{QStringLiteral("path"), relativePath}};
    if (!folder.isNull())
        info.insert(QStringLiteral("folder"), folder);
    return info;
}

bool refuse(ZWError* error, const QString& relativePath, const QString& folder, const QString& reason)
{
    return ZWError::set(error, kZWFoundationErrorDomain, kZWPathNotConfinedError,
                        ZWFormat(QStringLiteral("The path \"%@\" is not allowed: %@."), relativePath, reason),
                        errorInfo(relativePath, folder));
}

bool unreadable(ZWError* error, const QString& relativePath, const QString& folder, const QString& reason,
                const QVariantMap& extra = {})
{
    QVariantMap info = errorInfo(relativePath, folder);
    info.insert(extra);
    return ZWError::set(error, kZWFoundationErrorDomain, kZWConfinedFileUnreadableError,
                        ZWFormat(QStringLiteral("The file \"%@\" could not be read: %@."), relativePath, reason), info);
}

QString systemMessage(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Walks a relative path down from an open folder, one component at a time, never letting the system
// follow a link: every link is read and its target walked here, from the folder it lies in (a
// relative target) or from the top folder (an absolute target, which must name a place below one
// of the top folder's own paths: the one it was given by, or its canonical one).
class ConfinedWalk {
public:
    enum Outcome {
        Found,   // the path names something; `info()` says what
        Missing, // a component of the path itself does not exist (or lies below a file)
        Refused, // a link leads outside or nowhere, or a component could not be looked at
    };

    ConfinedWalk(int top, QList<QByteArray> topPaths) : m_top(top), m_topPaths(std::move(topPaths)) {}

    Outcome run(const QStringList& components)
    {
        for (auto it = components.crbegin(); it != components.crend(); ++it)
            m_pending.push_back({QFile::encodeName(*it), *it, false});
        while (!m_pending.empty()) {
            Step step = std::move(m_pending.back());
            m_pending.pop_back();
            if (step.name.isEmpty() || step.name == ".")
                continue;
            if (step.name == "..") { // only link targets hold these
                if (m_folders.empty())
                    return refuse(step, QStringLiteral("is a symbolic link that leads outside the folder"));
                m_folders.pop_back();
                continue;
            }
            Descriptor object(::openat(current(), step.name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (!object.isValid()) {
                const int code = errno;
                if (code == ENOENT)
                    return step.fromLink ? refuse(step, QStringLiteral("is a symbolic link that leads nowhere"))
                                         : Missing;
                return refuse(step, ZWFormat(QStringLiteral("cannot be looked at (%@)"), systemMessage(code)));
            }
            struct stat info {};
            if (::fstat(object.get(), &info) != 0)
                return refuse(step, ZWFormat(QStringLiteral("cannot be looked at (%@)"), systemMessage(errno)));
            if (S_ISLNK(info.st_mode)) {
                const Outcome followed = follow(step, object.get());
                if (followed != Found)
                    return followed;
                continue;
            }
            if (S_ISDIR(info.st_mode) && !m_pending.empty()) {
                m_folders.push_back(std::move(object));
                continue;
            }
            if (!m_pending.empty()) {
                // A file with more components below it: nothing there can exist.
                return std::any_of(m_pending.begin(), m_pending.end(), [](const Step& s) { return s.fromLink; })
                           ? refuse(step, QStringLiteral("is a symbolic link that leads nowhere"))
                           : Missing;
            }
            m_name = step.name;
            m_object = std::move(object);
            m_info = info;
            return Found;
        }
        // The path ended on a folder reached through "." or "..".
        m_name.clear();
        m_object = Descriptor(::fcntl(current(), F_DUPFD_CLOEXEC, 0));
        if (!m_object.isValid() || ::fstat(m_object.get(), &m_info) != 0)
            return refuse(Step{{}, m_lastComponent, false}, QStringLiteral("cannot be looked at"));
        return Found;
    }

    const QString& reason() const { return m_reason; }
    // After Found: what the path names, and the folder that holds it under `name()` (empty when the
    // path ended on a folder through "." or "..").
    const struct stat& info() const { return m_info; }
    int parent() const { return current(); }
    const QByteArray& name() const { return m_name; }

private:
    struct Step {
        QByteArray name;
        QString component; // the component of the path being resolved, for messages
        bool fromLink;
    };

    int current() const { return m_folders.empty() ? m_top : m_folders.back().get(); }

    Outcome refuse(const Step& step, const QString& what)
    {
        m_reason = ZWFormat(QStringLiteral("\"%@\" %@"), step.component, what);
        return Refused;
    }

    // Queues the target of the link open at `link` in place of the link.
    Outcome follow(const Step& step, int link)
    {
        if (++m_links > kMaxLinks)
            return refuse(step, QStringLiteral("is a symbolic link that leads nowhere (a loop)"));
        char buffer[PATH_MAX];
        const ssize_t length = ::readlinkat(link, "", buffer, sizeof buffer);
        if (length <= 0 || size_t(length) >= sizeof buffer)
            return refuse(step, QStringLiteral("is a symbolic link that cannot be read"));
        QByteArray target(buffer, qsizetype(length));
        if (target.startsWith('/')) {
            const auto top = std::find_if(m_topPaths.cbegin(), m_topPaths.cend(), [&](const QByteArray& path) {
                return !path.isEmpty() && (target == path || (target.startsWith(path) && target[path.size()] == '/'));
            });
            if (top == m_topPaths.cend())
                return refuse(step, QStringLiteral("is a symbolic link that leads outside the folder"));
            target = target.mid(top->size());
            m_folders.clear();
        }
        const QList<QByteArray> parts = target.split('/');
        for (auto it = parts.crbegin(); it != parts.crend(); ++it)
            m_pending.push_back({*it, step.component, true});
        m_lastComponent = step.component;
        return Found;
    }

    int m_top;
    QList<QByteArray> m_topPaths;
    std::vector<Descriptor> m_folders; // below the top folder, innermost last
    std::vector<Step> m_pending;       // the next component last
    int m_links = 0;
    QString m_reason;
    QString m_lastComponent;
    QByteArray m_name;
    Descriptor m_object;
    struct stat m_info {};
};

// The paths that name the top folder `base` (absolute and clean): as given, and canonical. "/"
// never counts (a link to it must not pass as inside).
QList<QByteArray> pathsOf(const QString& base)
{
    QList<QByteArray> paths{QFile::encodeName(base)};
    if (char* resolved = ::realpath(paths.first().constData(), nullptr)) {
        paths.append(QByteArray(resolved));
        std::free(resolved);
    }
    paths.removeAll(QByteArray("/"));
    return paths;
}

} // namespace

bool ZWIsSafeRelativePath(const QString& relativePath, ZWError* error)
{
    if (relativePath.isEmpty())
        return refuse(error, relativePath, {}, QStringLiteral("it is empty"));
    if (relativePath.contains(QChar(0)))
        return refuse(error, relativePath, {}, QStringLiteral("it holds a NUL character"));
    if (relativePath.contains(QLatin1Char('\\')))
        return refuse(error, relativePath, {}, QStringLiteral("it holds a backslash"));
    if (relativePath.startsWith(QLatin1Char('/')))
        return refuse(error, relativePath, {}, QStringLiteral("it is absolute"));
    const QStringList components = relativePath.split(QLatin1Char('/'));
    for (const QString& c : components) {
        if (c.isEmpty())
            return refuse(error, relativePath, {}, QStringLiteral("it has an empty component"));
        if (c == QLatin1String(".") || c == QLatin1String(".."))
            return refuse(error, relativePath, {}, ZWFormat(QStringLiteral("it has a \"%@\" component"), c));
    }
    return true;
}

namespace {

// The name checks, with the folder named in the error.
bool checkName(const QString& folder, const QString& relativePath, ZWError* error)
{
    if (folder.isEmpty())
        return refuse(error, relativePath, folder, QStringLiteral("no folder was given"));
    ZWError nameError;
    if (!ZWIsSafeRelativePath(relativePath, &nameError)) {
        nameError.userInfo.insert(QStringLiteral("folder"), folder);
        return ZWError::set(error, nameError);
    }
    return true;
}

} // namespace

QString ZWConfinePath(const QString& folder, const QString& relativePath, ZWError* error)
{
    if (!checkName(folder, relativePath, error))
        return {};
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString result = base + QLatin1Char('/') + relativePath;

    Descriptor top(::open(QFile::encodeName(base).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!top.isValid()) {
        if (errno == ENOENT)
            return result; // the folder does not exist yet: nothing below it does either
        refuse(error, relativePath, folder,
               ZWFormat(QStringLiteral("the folder cannot be opened (%@)"), systemMessage(errno)));
        return {};
    }
    ConfinedWalk walk(top.get(), pathsOf(base));
    if (walk.run(relativePath.split(QLatin1Char('/'))) == ConfinedWalk::Refused) {
        refuse(error, relativePath, folder, walk.reason());
        return {};
    }
    return result;
}

std::optional<QByteArray> ZWReadConfinedFile(const QString& folder, const QString& relativePath, qint64 maxSize,
                                             ZWError* error, const ZWConfinedFileLimit& limitFromHead)
{
    if (!checkName(folder, relativePath, error))
        return std::nullopt;
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QVariantMap notFound{{QStringLiteral("notFound"), true}};
    Descriptor top(::open(QFile::encodeName(base).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!top.isValid()) {
        const int code = errno;
        unreadable(error, relativePath, folder,
                   ZWFormat(QStringLiteral("the folder cannot be opened (%@)"), systemMessage(code)),
                   code == ENOENT ? notFound : QVariantMap());
        return std::nullopt;
    }
    ConfinedWalk walk(top.get(), pathsOf(base));
    switch (walk.run(relativePath.split(QLatin1Char('/')))) {
    case ConfinedWalk::Refused:
        refuse(error, relativePath, folder, walk.reason());
        return std::nullopt;
    case ConfinedWalk::Missing:
        unreadable(error, relativePath, folder, QStringLiteral("it does not exist"), notFound);
        return std::nullopt;
    case ConfinedWalk::Found:
        break;
    }
    const struct stat& found = walk.info();
    if (S_ISDIR(found.st_mode)) {
        unreadable(error, relativePath, folder, QStringLiteral("it is a folder"), {{QStringLiteral("isDirectory"), true}});
        return std::nullopt;
    }
    if (!S_ISREG(found.st_mode)) {
        unreadable(error, relativePath, folder, QStringLiteral("it is not a regular file"));
        return std::nullopt;
    }
    auto tooLarge = [&] {
        unreadable(error, relativePath, folder, ZWFormat(QStringLiteral("it is larger than %lld bytes"), maxSize),
                   {{QStringLiteral("tooLarge"), true}});
        return std::nullopt;
    };
    if (found.st_size > maxSize)
        return tooLarge();

    // Opened by name from the folder the walk checked, without following a link and without waiting
    // (a pipe put there in the meantime would block the open), then checked to be the same file.
    Descriptor file(::openat(walk.parent(), walk.name().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file.isValid() || ::fstat(file.get(), &opened) != 0 || opened.st_dev != found.st_dev ||
        opened.st_ino != found.st_ino || !S_ISREG(opened.st_mode)) {
        unreadable(error, relativePath, folder, QStringLiteral("it changed while it was opened"));
        return std::nullopt;
    }
    // The file may have grown since it was looked at: what is allocated never goes beyond the limit.
    if (opened.st_size > maxSize)
        return tooLarge();
    if (limitFromHead) {
        QByteArray head(qsizetype(std::min<qint64>(opened.st_size, kZWConfinedFileHeadSize)), Qt::Uninitialized);
        ssize_t n;
        do
            n = ::pread(file.get(), head.data(), size_t(head.size()), 0);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            unreadable(error, relativePath, folder, systemMessage(errno));
            return std::nullopt;
        }
        head.resize(qsizetype(n));
        const qint64 limit = limitFromHead(head);
        if (limit <= 0) {
            unreadable(error, relativePath, folder, QStringLiteral("its first bytes are not what its reader reads"),
                       {{QStringLiteral("refused"), true}});
            return std::nullopt;
        }
        maxSize = std::min(maxSize, limit);
        if (opened.st_size > maxSize)
            return tooLarge();
    }
    QByteArray data(qsizetype(opened.st_size), Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled == data.size()) {
            // The file grew since it was looked at: read on, up to the limit.
            if (filled > maxSize)
                return tooLarge();
            data.resize(qsizetype(std::min<qint64>(maxSize + 1, filled + 65536)));
        }
        const ssize_t n = ::read(file.get(), data.data() + filled, size_t(data.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            unreadable(error, relativePath, folder, systemMessage(errno));
            return std::nullopt;
        }
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxSize)
        return tooLarge();
    data.resize(qsizetype(filled));
    return data.isNull() ? QByteArray("") : data;
}
