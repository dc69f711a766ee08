// Where the server's backup service is asked for, from an alias's SERVER NAME.
#include "db/engine/backup_service.h"

#include <gtest/gtest.h>

namespace {

TEST(BackupServiceTarget, ServerNameGivesServiceAndDatabase)
{
    struct Case {
        const char *serverName;
        const char *service;
        const char *database;
    };
    const Case cases[] = {
        {"kvt.fdb", "service_mgr", "/etc/velmora/kvt.fdb"},         // beside the configuration
        {"data/../kvt.fdb", "service_mgr", "/etc/velmora/kvt.fdb"}, // cleaned
        {"/srv/db/kvt.fdb", "service_mgr", "/srv/db/kvt.fdb"},      // embedded, absolute
        {" /srv/db/kvt.fdb ", "service_mgr", "/srv/db/kvt.fdb"},    // blanks around
        {"hotel:/srv/db/kvt.fdb", "hotel:service_mgr", "/srv/db/kvt.fdb"},
        {"127.0.0.1/3051:/srv/kvt.fdb", "127.0.0.1/3051:service_mgr", "/srv/kvt.fdb"},
        {"hotel:KVT", "hotel:service_mgr", "KVT"}, // a server's own alias
        {"server:C:\\Velmora\\KVT.FDB", "server:service_mgr", "C:\\Velmora\\KVT.FDB"},
    };
    for (const Case &c : cases) {
        const engine::ServiceTarget target =
            engine::serviceTarget(c.serverName, QStringLiteral("/etc/velmora/"));
        EXPECT_EQ(target.service, QByteArray(c.service)) << c.serverName;
        EXPECT_EQ(target.database, QByteArray(c.database)) << c.serverName;
    }
}

} // namespace
