// libFuzzer target: any bytes as a profile file (DIZ.ini, dbengine.ini). The
// parse must hold what the reader promises, and the engine must take the same
// bytes as its alias configuration without opening anything.
#include "db/engine/engine.h"
#include "platform/cp1250.h"
#include "platform/profile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Created once in LLVMFuzzerInitialize and kept for the whole run, so the DBENGINE_INI path set
// there stays valid for every input.
QTemporaryDir *g_dir = nullptr;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Rules every parse must keep, whatever the bytes. A section name neither starts nor ends with a
// space or tab and holds no CR or LF. Keys and values hold no CR or LF. No value is longer than
// ProfileValueMaxLength.
void checkParse(const QList<ProfileSection> &sections)
{
    for (const ProfileSection &section : sections) {
        require(section.name.isEmpty() ||
                (!isBlank(section.name.front()) && !isBlank(section.name.back())));
        require(!section.name.contains(u'\n') && !section.name.contains(u'\r'));
        for (const auto &line : section.lines) {
            require(line.second.size() <= ProfileValueMaxLength);
            require(!line.first.contains(u'\n') && !line.second.contains(u'\n'));
            require(!line.first.contains(u'\r') && !line.second.contains(u'\r'));
        }
    }
}

} // namespace

// This runs once before any input. It points DBENGINE_INI at a file in the temporary directory, so
// the engine's configuration read sees the bytes each input writes there.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_dir = new QTemporaryDir;
    qputenv("DBENGINE_INI", QFile::encodeName(g_dir->filePath(QStringLiteral("dbengine.ini"))));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkParse(parseProfile(bytes));

    QFile file(g_dir->filePath(QStringLiteral("dbengine.ini")));
    // If the file cannot be written, only the in-memory parse was checked for this input.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    const engine::ConfigurationProblem problem = engine::configurationProblem();
    using Kind = engine::ConfigurationProblem::Kind;
    // A name reported as not fitting code page 1250 must really fail fitsCp1250.
    for (const QString &name : problem.names) {
        if (problem.kind == Kind::NameNotCp1250)
            require(!fitsCp1250(name));
    }
    // A collision names exactly two names that are equal once case is folded.
    if (problem.kind == Kind::NamesCollide) {
        require(problem.names.size() == 2);
        require(problem.names[0].toCaseFolded() == problem.names[1].toCaseFolded());
    }
    const Profile profile = readProfile(file.fileName());
    require(profile.status == BoundedFile::Status::Read);
    // Reading the file from disk and parsing the same bytes in memory must agree on the number of
    // sections.
    require(profile.sections.size() == parseProfile(bytes).size());
    return 0;
}
