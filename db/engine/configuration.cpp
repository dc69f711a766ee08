#include "db/engine/configuration.h"

#include "platform/appdir.h"
#include "platform/cp1250.h"
#include "platform/profile.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace engine::config {

namespace {

using Kind = ConfigurationProblem::Kind;

struct Location {
    QString file;
    bool named = false; // by DBENGINE_INI
};

Location locateFile()
{
    const QString fromEnvironment = qEnvironmentVariable("DBENGINE_INI");
    if (!fromEnvironment.isEmpty())
        return {QFileInfo(fromEnvironment).absoluteFilePath(), true};
    return {executableDir() + QStringLiteral("dbengine.ini"), false};
}

Kind problemOf(BoundedFile::Status status)
{
    switch (status) {
    case BoundedFile::Status::Read:
        return Kind::None;
    case BoundedFile::Status::Missing:
        return Kind::FileMissing;
    case BoundedFile::Status::NotRegular:
        return Kind::NotRegularFile;
    case BoundedFile::Status::TooLarge:
        return Kind::TooLarge;
    case BoundedFile::Status::Unreadable:
        break;
    }
    return Kind::Unreadable;
}

bool isEngineSection(const QString &name)
{
    return name.compare(QLatin1String("ENGINE"), Qt::CaseInsensitive) == 0;
}

void readEngineSection(const ProfileSection &section, Configuration &c)
{
    for (const auto &line : section.lines) {
        if (line.first.compare(QLatin1String("CLIENT LIBRARY"), Qt::CaseInsensitive) == 0 &&
            !line.second.isEmpty())
            c.clientLibrary = QFile::encodeName(line.second);
    }
}

Alias aliasOf(const ProfileSection &section)
{
    Alias alias;
    alias.name = toCp1250(section.name);
    for (const auto &line : section.lines) {
        if (line.first.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
            alias.driver = toCp1250(line.second);
        else
            alias.params.append({toCp1250(line.first), toCp1250(line.second)});
    }
    return alias;
}

// Alias names are matched as written, ignoring case: a name that code page
// 1250 cannot carry, or two names that match each other, would make the
// engine open another database than the one asked for.
ConfigurationProblem checkNames(const QList<ProfileSection> &sections, Configuration &c)
{
    ConfigurationProblem unwritable{Kind::NameNotCp1250, {}, {}, 0};
    ConfigurationProblem collision;
    QHash<QString, QString> seen; // folded name to the name as written
    for (const ProfileSection &section : sections) {
        if (isEngineSection(section.name))
            continue;
        if (!fitsCp1250(section.name)) {
            unwritable.names.append(section.name);
            continue;
        }
        const QString key = section.name.toCaseFolded();
        const auto other = seen.constFind(key);
        if (other != seen.constEnd() && collision.kind == Kind::None) {
            collision.kind = Kind::NamesCollide;
            collision.names = QStringList{*other, section.name};
        }
        seen.insert(key, section.name);
        c.index.insert(key, c.aliases.size());
        c.aliases.append(aliasOf(section));
    }
    return unwritable.names.isEmpty() ? collision : unwritable;
}

void fail(Configuration &c, ConfigurationProblem problem)
{
    problem.file = c.file;
    c.problem = problem;
    c.aliases.clear();
    c.index.clear();
}

QByteArray printable(const QString &text)
{
    QByteArray out;
    for (QChar ch : text) {
        const QString one(ch);
        if (fitsCp1250(one))
            out += toCp1250(one);
        else
            out += "\\u" + QByteArray::number(ch.unicode(), 16).toUpper().rightJustified(4, '0');
    }
    return out;
}

} // namespace

const Alias *Configuration::find(const QByteArray &name) const
{
    const auto it = index.constFind(fromCp1250(name).toCaseFolded());
    return it == index.constEnd() ? nullptr : &aliases[*it];
}

namespace {

Configuration parse(const Location &location)
{
    Configuration c;
    c.clientLibrary = DefaultClientLibrary;
    c.file = location.file;
    const Profile profile = readProfile(location.file);
    if (profile.status == BoundedFile::Status::Missing && !location.named) {
        c.file.clear();
        return c;
    }
    c.folder = QFileInfo(location.file).absolutePath() + u'/';
    if (profile.status != BoundedFile::Status::Read) {
        ConfigurationProblem problem;
        problem.kind = problemOf(profile.status);
        problem.error = profile.error;
        fail(c, problem);
        return c;
    }
    for (const ProfileSection &section : profile.sections) {
        if (isEngineSection(section.name))
            readEngineSection(section, c);
    }
    const ConfigurationProblem problem = checkNames(profile.sections, c);
    if (problem.kind != Kind::None)
        fail(c, problem);
    return c;
}

// The file as it stood when it was parsed: a file that has not changed since
// is not read again, so a run reads it once however many aliases it looks up.
struct Identity {
    QString path;
    bool named = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};

    bool operator==(const Identity &o) const
    {
        return path == o.path && named == o.named && device == o.device && inode == o.inode &&
               size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

std::optional<Identity> identityOf(const Location &location)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(location.file).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Identity{location.file, location.named, info.st_dev,
                    info.st_ino,   info.st_size,   info.st_mtim};
}

struct Parsed {
    std::mutex mutex;
    std::optional<Identity> identity;
    Configuration configuration;
};

Parsed &parsed()
{
    static Parsed p;
    return p;
}

} // namespace

Configuration read()
{
    const Location location = locateFile();
    const std::optional<Identity> identity = identityOf(location);
    Parsed &p = parsed();
    std::lock_guard lock(p.mutex);
    if (identity && p.identity == identity)
        return p.configuration;
    Configuration c = parse(location);
    // Only a regular file that was read whole is kept; anything else is
    // looked at again, so that it is reported where it is met.
    p.identity = c.problem.kind == Kind::None ? identity : std::nullopt;
    p.configuration = c;
    return c;
}

QByteArray describe(const ConfigurationProblem &problem)
{
    const QByteArray file = printable(problem.file);
    QByteArrayList names;
    for (const QString &name : problem.names)
        names.append('[' + printable(name) + ']');
    switch (problem.kind) {
    case Kind::None:
        break;
    case Kind::FileMissing:
        return "No such file (DBENGINE_INI): " + file;
    case Kind::NotRegularFile:
        return "Not a regular file: " + file;
    case Kind::TooLarge:
        return "Larger than 1 MiB: " + file;
    case Kind::Unreadable:
        return "Cannot be read (" + QByteArray(strerror(problem.error)) + "): " + file;
    case Kind::NameNotCp1250:
        return file + ": code page 1250 cannot write the alias " + names.join(", ");
    case Kind::NamesCollide:
        return file + ": the aliases " + names.join(" and ") + " have the same name";
    }
    return {};
}

} // namespace engine::config

namespace engine {

ConfigurationProblem configurationProblem()
{
    return config::read().problem;
}

const QByteArray *findParam(const ParamList &params, const QByteArray &name)
{
    for (const auto &p : params) {
        if (qstricmp(p.first.constData(), name.constData()) == 0)
            return &p.second;
    }
    return nullptr;
}

} // namespace engine
