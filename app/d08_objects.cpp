/*
 * Gives the shared objects their design-time settings: the connection to the KVT alias as SYSDBA
 * with no login prompt, the statement runner's query and the two cut-over queries, all bound to
 * the "_Main" database name, then the hidden fee name and the two procedure texts loaded from the
 * host procedures.
 */
#include "app/d08_objects.h"

#include "sql/procedures.h"

D08MainObjects::D08MainObjects()
{
    Database1.setName(QStringLiteral("Database1"));
    Database1.setDatabaseName(QStringLiteral("_Main"));
    Database1.setSessionName(QStringLiteral("Default"));
    Database1.setLoginPrompt(false);
    Database1.setAliasName(QStringLiteral("KVT"));
    Database1.Params().Add(QStringLiteral("USER NAME=SYSDBA"));
    Database1.Params().Add(QStringLiteral("PASSWORD=") + QLatin1String(DefaultPassword));

    Q.setName(QStringLiteral("Q"));
    Q.setDatabaseName(QStringLiteral("_Main"));
    Q.setParamCheck(false);

    QueryPobyty.setName(QStringLiteral("QueryPobyty"));
    QueryPobyty.setDatabaseName(QStringLiteral("_Main"));
    // Only stays that began before the date and end after it count; rows with Status 8, a set
    // MarkovanoDo or the room '#WAIT#' are left out.
    QueryPobyty.SQL().Assign({
        QStringLiteral("select distinct CisloSkupiny from rec_mm_rezervace, rec_mm_rezdet"),
        QStringLiteral("where rec_mm_rezervace.datumprijezd < :ADatum and "
                       "rec_mm_rezervace.datumodjezd > :ADatum and Status <> 8 and "
                       "rec_mm_rezdet.cislorezervace = rec_mm_rezervace.CisloRezervace and "
                       "MarkovanoDo is null and CisloPokoje <> '#WAIT#'"),
    });

    QueryRezervace.setName(QStringLiteral("QueryRezervace"));
    QueryRezervace.setDatabaseName(QStringLiteral("_Main"));
    // Unlike QueryPobyty, this takes reservations arriving on or after the date; a separate third
    // line drops those whose VYBSLUZ holds 'á', with a null VYBSLUZ taken as empty.
    QueryRezervace.SQL().Assign({
        QStringLiteral(
            "select distinct rec_mm_rezervace.CisloRezervace from rec_mm_rezervace, rec_mm_rezdet"),
        QStringLiteral("where rec_mm_rezervace.datumodjezd > :ADatum and DatumPrijezd >= :ADatum "
                       "and Status <> 8 and rec_mm_rezdet.cislorezervace = "
                       "rec_mm_rezervace.CisloRezervace and MarkovanoDo is null"),
        QStringLiteral("and Coalesce(VYBSLUZ, '') not like '%á%'"),
    });

    EditName = QStringLiteral("Poplatek z pobytu");
    MemoREC_DIZ_DeleniPobytu.Assign(procedureLines(HostProcedure::RecDizDeleniPobytu));
    MemoREC_MG_Nastaveni.Assign(procedureLines(HostProcedure::RecMgNastaveni));
}
