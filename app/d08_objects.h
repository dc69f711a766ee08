#pragma once

#include "db/database.h"
#include "db/query.h"
#include "db/strings.h"

#include <QDateTime>
#include <QString>

// The built-in password used when DIZ.ini gives none.
inline constexpr char DefaultPassword[] = "k";

// The objects the main window owns for the program's whole life and the update
// logic works with: the connection, the three queries, the hidden fee name and
// the two procedure texts, plus the service flag and the cut-over date. The
// constructor gives them their design-time settings; the window derives from
// this (or holds it) so the members keep their names.
class D08MainObjects {
public:
    D08MainObjects();
    virtual ~D08MainObjects() = default;
    D08MainObjects(const D08MainObjects &) = delete;
    D08MainObjects &operator=(const D08MainObjects &) = delete;

    // Declared first so that it outlives the queries that use it.
    TDatabase Database1;
    // The statement runner's query; parameter parsing off so the colons of the
    // procedure texts reach the server as written.
    TQuery Q;
    // Groups whose stays span the cut-over date (parameter ADatum, twice).
    TQuery QueryPobyty;
    // Reservations departing after the cut-over date (ADatum, twice); its third
    // line is blanked in service mode.
    TQuery QueryRezervace;

    // The hidden fee name field.
    QString EditName;
    // The hidden multi-line fields with the procedure texts, line by line.
    TStringList MemoREC_DIZ_DeleniPobytu;
    TStringList MemoREC_MG_Nastaveni;

    // Set by the service-mode button, never cleared.
    bool serviceMode = false;
    // Stored by every run.
    QDateTime cutOverDate;
};
