#pragma once

#include "app/d08_objects.h"

// Counting what step 7 will walk, on the connection the queries use. Each
// count is a query of its own, read in a transaction that changes nothing.

// The rows a row query (with its ADatum parameter set) gives now.
int CountQueryRows(TQuery &rows);
// The stays that span the date (ADatum) in the groups a group query (its
// ADatum set) gives: all of them, as the split procedure takes them.
int CountStaysOfGroups(TQuery &groups);
// The client groups whose stays the split would take at the cut-over date; a
// missing group number is not one of them.
int CountSplitGroups(D08MainObjects &objects, const QDate &cutOver);
// The stays of those groups that span the cut-over date: all of them, as the
// split procedure takes them.
int CountSplitStays(D08MainObjects &objects, const QDate &cutOver);
// The reservations that would get fee lines now; in service mode those
// already processed as well.
int CountFeeReservations(D08MainObjects &objects, const QDate &cutOver, bool serviceMode);
// The reservations of stays spanning the cut-over date that the split would
// take but for their missing group number (CisloSkupiny is null).
QStringList GrouplessSpanningStays(D08MainObjects &objects, const QDate &cutOver);
