#include "db/engine/configuration.h"

#include "db/engine/engine_state.h"
#include "platform/appdir.h"
#include "platform/cp1250.h"
#include "platform/profile.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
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

// The file as it stood when it was parsed: before the engine starts, a file
// that has not changed since is not read again, so the check made before the
// start and the start itself read it once.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};

    bool operator==(const Identity &o) const
    {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

std::optional<Identity> identityOf(const Location &location)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(location.file).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// The configuration last read, and the file it came from.
struct Kept {
    Location location;
    std::optional<Identity> identity;
    std::optional<Configuration> configuration;
};

Kept &kept()
{
    static Kept k;
    return k;
}

bool reusable(const Kept &k, const Location &location, bool running)
{
    if (!k.configuration || k.configuration->problem.kind != Kind::None ||
        k.location.file != location.file || k.location.named != location.named)
        return false;
    // A running engine keeps what it started with; before that the file is
    // asked whether it changed.
    return running || (k.identity && identityOf(location) == k.identity);
}

} // namespace

Configuration read()
{
    // The engine's own lock: its entry points hold it already, and one lock
    // leaves no order to get wrong.
    const Lock lock(state().mutex);
    const Location location = locateFile();
    Kept &k = kept();
    if (reusable(k, location, state().initCount > 0))
        return *k.configuration;
    const std::optional<Identity> identity = identityOf(location);
    k.location = location;
    k.configuration = parse(location);
    // Only a regular file read whole is kept; anything else is looked at
    // again, so that it is reported where it is met and a mended file counts.
    k.identity = k.configuration->problem.kind == Kind::None ? identity : std::nullopt;
    return *k.configuration;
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
