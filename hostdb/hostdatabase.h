#pragma once

#include "hostdb/demodata.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The hotel database's objects as a script for the command-line SQL client:
// tables, keys, indexes, generators, stored functions, the currency
// conversion procedure and the reservation trigger.
QString hostSchemaScript();

// The base data: service catalogue (801 "Magistrátní poplatek" among it),
// configuration items ('REC_CM_KurzNaUB'), exchange rates and VAT rates.
QString hostCatalogueScript();

// Creates a hotel database file (dialect 1, WIN1250) with the schema and the
// base data, then runs the statements that `data` feeds (see runIsql) in the
// same transaction, with the 'RPK' semaphore held so that the reservation
// trigger leaves lines to the script. Fails when the file exists already.
bool createHostDatabase(const QString &path, const std::function<bool(QByteArray &)> &data,
                        QString *error);
bool createHostDatabase(const QString &path, QString *error);

// Creates a demo hotel database: the schema, the base data and the
// reservations of DemoGenerator, with the generators moved past them.
bool createDemoDatabase(const QString &path, const DemoOptions &options, QString *error);
