// Hostile configuration files: what is not a small regular file is refused,
// and alias names pick the database exactly as written or not at all.
#include "embedded_fixture.h"
#include "platform/boundedfile.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

using Status = BoundedFile::Status;
using Kind = engine::ConfigurationProblem::Kind;

// Creates or truncates the file and writes the bytes. ASSERT_TRUE in a void helper returns only
// from the helper, so a failed open lets the calling test go on and fail later on its own checks.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The ways a configuration file can be something else than a small regular
// file, each made real in dir under name; the expected read status.
struct HostileFile {
    // Shown by SCOPED_TRACE, and also used to pick the one case whose Alias value must come from
    // the file.
    const char *title;
    // Builds the hostile thing at the exact path it is given, so both tests can reuse the list
    // under their own file names.
    std::function<void(const QString &path)> make;
    // Expected from both readBoundedFile and readProfile.
    Status status;
};

// Writes regular.txt first so the symbolic-link case has a real target that holds Alias=LINKED.
// The names are appended straight to dir, so dir must end with a separator.
QList<HostileFile> hostileFiles(const QString &dir)
{
    const QString regular = dir + QStringLiteral("regular.txt");
    writeBytes(regular, "[Params]\nAlias=LINKED\n");
    // The pair of size cases fixes the limit as inclusive: BoundedFileLimit + 1 bytes is TooLarge,
    // while exactly BoundedFileLimit bytes is Read. A dangling link reports Unreadable, and only a
    // path with nothing at all reports Missing.
    return {
        {"FIFO", [](const QString &p) { ASSERT_EQ(mkfifo(QFile::encodeName(p), 0600), 0); },
         Status::NotRegular},
        {"link to /dev/zero",
         [](const QString &p) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), p)); },
         Status::NotRegular},
        {"folder", [](const QString &p) { ASSERT_TRUE(QDir().mkdir(p)); }, Status::NotRegular},
        {"over 1 MiB",
         [](const QString &p) { writeBytes(p, QByteArray(BoundedFileLimit + 1, ';')); },
         Status::TooLarge},
        {"dangling link",
         [](const QString &p) { ASSERT_TRUE(QFile::link(QStringLiteral("/no/such/file"), p)); },
         Status::Unreadable},
        {"nothing there", [](const QString &) {}, Status::Missing},
        {"link to a regular file",
         [regular](const QString &p) { ASSERT_TRUE(QFile::link(regular, p)); }, Status::Read},
        {"exactly 1 MiB",
         [](const QString &p) { writeBytes(p, QByteArray(BoundedFileLimit, ';')); }, Status::Read},
    };
}

} // namespace

TEST(BoundedFile, ReadsOnlySmallRegularFilesAndNeverBlocks)
{
    QTemporaryDir dir;
    int n = 0;
    for (const HostileFile &c : hostileFiles(dir.path() + u'/')) {
        SCOPED_TRACE(c.title);
        // Every case gets its own name (DIZ1.ini, DIZ2.ini, ...), because a folder or FIFO left by
        // one case could not be overwritten by the next.
        const QString path = dir.filePath(QStringLiteral("DIZ%1.ini").arg(++n));
        c.make(path);
        const BoundedFile file = readBoundedFile(path);
        EXPECT_EQ(file.status, c.status);
        // A refused file gives no bytes at all, never a partial read.
        if (c.status != Status::Read) {
            EXPECT_TRUE(file.bytes.isEmpty());
        }
        // The profile reader takes the same way and falls back to the default.
        const Profile profile = readProfile(path);
        EXPECT_EQ(profile.status, c.status);
        // Only the link to regular.txt supplies Alias=LINKED. The file of BoundedFileLimit
        // semicolons has no [Params] section, so it falls back to the default KVT just as the
        // refused files do.
        const QString alias =
            profile.value(QStringLiteral("Params"), QStringLiteral("Alias"), QStringLiteral("KVT"));
        EXPECT_EQ(alias, c.title == std::string("link to a regular file") ? "LINKED" : "KVT");
    }
}

TEST_F(EmbeddedDatabase, AliasNamesPickTheDatabaseAsWrittenOrNone)
{
    fbtest::TempDatabase other(QStringLiteral("other.fdb"));
    ASSERT_TRUE(other.ok()) << other.error().toStdString();
    auto alias = [](const QString &name, const QString &file) {
        fbtest::AliasConfig a;
        a.name = name;
        a.serverName = file;
        return a;
    };
    // The fixture database is the only one with table RES, so opening other by mistake shows up as
    // a failed count.
    const QString hotel = m_db->path();
    struct Case {
        const char *title;
        QList<fbtest::AliasConfig> aliases;
        QString asked;
        Kind problem;
        QStringList names;
    };
    // names lists the names that are blamed. A name outside code page 1250 outranks a collision,
    // so the third case blames only Ωμέγα even though Hotel and HOTEL collide. Collisions ignore
    // case, Czech letters included (Žďár and žĎÁR), but Zdar and Žďár stay distinct. That is why
    // the lower-case "hotel žďár" still finds Hotel Žďár.
    const Case cases[] = {
        {"names outside code page 1250",
         {alias(QStringLiteral("Ωμέγα"), other.path()), alias(QStringLiteral("Отель"), hotel)},
         QStringLiteral("Отель"),
         Kind::NameNotCp1250,
         {QStringLiteral("Ωμέγα"), QStringLiteral("Отель")}},
        {"one bad name spoils the file",
         {alias(QStringLiteral("Ωμέγα"), other.path()), alias(QStringLiteral("KVT"), hotel)},
         QStringLiteral("KVT"),
         Kind::NameNotCp1250,
         {QStringLiteral("Ωμέγα")}},
        {"a bad name after two that collide",
         {alias(QStringLiteral("Hotel"), other.path()), alias(QStringLiteral("HOTEL"), hotel),
          alias(QStringLiteral("Ωμέγα"), other.path())},
         QStringLiteral("HOTEL"),
         Kind::NameNotCp1250,
         {QStringLiteral("Ωμέγα")}},
        {"same name in another case",
         {alias(QStringLiteral("Hotel"), other.path()), alias(QStringLiteral("HOTEL"), hotel)},
         QStringLiteral("HOTEL"),
         Kind::NamesCollide,
         {QStringLiteral("Hotel"), QStringLiteral("HOTEL")}},
        {"Czech letters in another case",
         {alias(QStringLiteral("Žďár"), other.path()), alias(QStringLiteral("žĎÁR"), hotel)},
         QStringLiteral("žĎÁR"),
         Kind::NamesCollide,
         {QStringLiteral("Žďár"), QStringLiteral("žĎÁR")}},
        {"Czech names that differ",
         {alias(QStringLiteral("Hotel Zdar"), other.path()),
          alias(QStringLiteral("Hotel Žďár"), hotel)},
         QStringLiteral("hotel žďár"),
         Kind::None,
         {}},
    };
    const QString ini = m_db->filePath(QStringLiteral("aliases.ini"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // The same aliases.ini is rewritten for every case, and ScopedEngineConfig points the
        // engine at it only for this iteration.
        ASSERT_TRUE(fbtest::writeEngineConfig(ini, c.aliases));
        fbtest::ScopedEngineConfig config(ini);
        const engine::ConfigurationProblem problem = engine::configurationProblem();
        EXPECT_EQ(problem.kind, c.problem);
        EXPECT_EQ(problem.names, c.names);
        TDatabase db;
        setUpMain(db, c.asked);
        if (c.problem == Kind::None) {
            db.Open();
            // Only the hotel database has the table.
            EXPECT_EQ(value(QStringLiteral("select count(*) from RES")), QStringLiteral("0"));
            continue;
        }
        // Failure comes one of two ways. One is an engine error whose first entry is
        // BadConfiguration and whose second entry names the ini. The other, when the asked name
        // itself cannot be written in code page 1250 (Отель), is an EDatabaseError raised before
        // the engine is involved.
        try {
            db.Open();
            ADD_FAILURE() << "connected";
        } catch (const EDBEngineError &e) {
            ASSERT_GE(e.ErrorCount(), 2);
            EXPECT_EQ(e.Errors(0).ErrorCode(), engine::status::BadConfiguration);
            EXPECT_TRUE(e.Errors(1).Message().contains(ini)) << e.Message().toStdString();
        } catch (const EDatabaseError &e) {
            // A name the engine cannot be given is refused before it is asked.
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Database1: Alias name '%1' cannot be written in code "
                                     "page 1250")
                          .arg(c.asked));
        }
        // Either way no connection and no engine database handle may be left.
        EXPECT_FALSE(db.Connected());
        EXPECT_EQ(engine::openHandles().databases, 0);
    }
}

TEST_F(EmbeddedDatabase, AnUnusableConfigurationFileIsNamedAndNothingConnects)
{
    QTemporaryDir dir;
    int n = 0;
    // The two readable cases are skipped. Every unusable file must be blamed by its path, both in
    // problem.file and at the end of the second error entry.
    for (const HostileFile &c : hostileFiles(dir.path() + u'/')) {
        if (c.status == Status::Read)
            continue;
        SCOPED_TRACE(c.title);
        const QString path = dir.filePath(QStringLiteral("dbengine%1.ini").arg(++n));
        c.make(path);
        fbtest::ScopedEngineConfig config(path);
        const engine::ConfigurationProblem problem = engine::configurationProblem();
        EXPECT_EQ(problem.file, path);
        EXPECT_NE(problem.kind, Kind::None);
        TDatabase db;
        setUpMain(db);
        const EDBEngineError e = expectThrow<EDBEngineError>([&] { db.Open(); });
        EXPECT_EQ(e.Errors(0).ErrorCode(), engine::status::BadConfiguration);
        ASSERT_GE(e.ErrorCount(), 2);
        EXPECT_TRUE(e.Errors(1).Message().endsWith(path)) << e.Message().toStdString();
        EXPECT_FALSE(db.Connected());
    }
}

TEST_F(EmbeddedDatabase, AMissingServerNameNamesTheAliasAsConfigured)
{
    // Only the name is set, so the alias has no server name.
    fbtest::AliasConfig nowhere;
    nowhere.name = QStringLiteral("Hotel");
    const QString ini = m_db->filePath(QStringLiteral("noserver.ini"));
    ASSERT_TRUE(fbtest::writeEngineConfig(ini, {nowhere}));
    fbtest::ScopedEngineConfig config(ini);
    TDatabase db;
    setUpMain(db, QStringLiteral("Hotel"));
    const EDBEngineError e = expectThrow<EDBEngineError>([&] { db.Open(); });
    EXPECT_EQ(e.Errors(0).ErrorCode(), engine::status::NoServerName);
    ASSERT_GE(e.ErrorCount(), 2);
    EXPECT_EQ(e.Errors(1).Message(), QStringLiteral("Alias: Hotel"));
    // The failed open must not leave the session alias _Main behind.
    EXPECT_FALSE(Session().IsAlias(QStringLiteral("_Main")));
}

// The engine reads its configuration when it starts: a file changed while it
// runs counts from its next start, and no lookup in between reads it again.
TEST_F(EmbeddedDatabase, TheConfigurationIsReadWhenTheEngineStarts)
{
    fbtest::TempDatabase other(QStringLiteral("other.fdb"));
    ASSERT_TRUE(other.ok()) << other.error().toStdString();
    const QString ini = m_db->filePath(QStringLiteral("start.ini"));
    // Rewrites start.ini with a single alias whose only set field is its server name.
    const auto kvtIn = [&ini](const QString &file) {
        fbtest::AliasConfig kvt;
        kvt.serverName = file;
        return fbtest::writeEngineConfig(ini, {kvt});
    };
    // Gives 1 in the fixture database and 0 in other, so it tells which file was actually opened.
    const QString hasRes =
        QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'RES'");
    ASSERT_TRUE(kvtIn(m_db->path()));
    fbtest::ScopedEngineConfig config(ini);
    TDatabase db;
    setUpMain(db);
    db.Open();
    EXPECT_EQ(value(hasRes), QStringLiteral("1"));
    db.Close();

    ASSERT_TRUE(kvtIn(other.path()));
    db.Open();
    EXPECT_EQ(value(hasRes), QStringLiteral("1")) << "the file was read again while running";
    db.Close();

    // Closing the default session stops the engine, so the next Open starts it again and reads the
    // rewritten file.
    Session().Close();
    db.Open();
    EXPECT_EQ(value(hasRes), QStringLiteral("0")) << "a new start kept the old file";
    db.Close();
}
