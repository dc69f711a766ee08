#pragma once

#include "db/database.h"
#include "db/query.h"
#include "tests/support/firebird/firebird_fixture.h"

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// A fresh hotel database for each test (schema and base data, generators at
// 1000 so that fixtures can use the numbers below), reached through the
// program's own database layer as connection '_Main' over alias KVT.
class HostDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString path() const { return m_path; }

    // Connects on first use; scripts of the command-line client must run
    // before that or after disconnect(), as one process owns the file.
    TDatabase &database();
    void disconnect();

    // Runs one statement with parameter parsing off, as the update run does.
    void exec(const QString &sql);
    // All rows of a query, every value as text; null is "<null>".
    QList<QStringList> rows(const QString &sql);
    // The first column of the first row.
    QString value(const QString &sql);
    double number(const QString &sql);
    int generator(const char *name);

    // Installs a procedure by sending its text as the run does.
    void installThroughLayer();

    // Fixture rows, inserted while the 'RPK' semaphore keeps the trigger out.
    struct Reservation {
        Reservation(int number, int group, const QString &arrival, const QString &departure)
            : number(number), group(group), arrival(arrival), departure(departure)
        {
        }
        Reservation &withStatus(int value)
        {
            status = value;
            return *this;
        }
        Reservation &inRoom(const QString &value)
        {
            room = value;
            return *this;
        }
        Reservation &withServices(const std::optional<QString> &value)
        {
            services = value;
            return *this;
        }

        int number;
        int group;
        QString arrival;
        QString departure;
        int status = 1;
        QString room = QStringLiteral("101");
        std::optional<QString> services;
    };
    struct Line {
        // A link without value is null; 0 or null make a main line.
        Line(int id, int reservation, std::optional<int> link, const QString &from,
             const QString &to)
            : id(id), reservation(reservation), link(link), from(from), to(to)
        {
        }
        Line &ofService(int value, const std::optional<QString> &lineOption)
        {
            service = value;
            option = lineOption;
            return *this;
        }
        Line &inCurrencies(const QString &mena, double menaRate, const QString &menaMas,
                           double masRate)
        {
            currency = mena;
            rate = menaRate;
            masterCurrency = menaMas;
            masterRate = masRate;
            return *this;
        }
        Line &pricedAt(double value)
        {
            price = value;
            return *this;
        }
        Line &invoicedUntilDate(const QString &value)
        {
            invoicedUntil = value;
            return *this;
        }

        int id;
        int reservation;
        std::optional<int> link;
        QString from;
        QString to;
        int service = 100;
        std::optional<QString> option = QStringLiteral("U");
        QString currency = QStringLiteral("CZK");
        double rate = 1;
        QString masterCurrency = QStringLiteral("CZK");
        double masterRate = 1;
        double price = 1800;
        std::optional<QString> invoicedUntil;
    };
    void addReservation(const Reservation &r);
    void addLine(const Line &line);
    void addGuest(int id, int reservation, int client, int bed);
    // The fee template row as the run makes it: a copy of 801 under -801, priced.
    void addFeeTemplate(const QString &price = QStringLiteral("50"));

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<fbtest::ScopedEngineConfig> m_engineConfig;
    std::unique_ptr<TDatabase> m_database;
};

// Readable texts in assertion messages.
void PrintTo(const QString &text, std::ostream *out);

// A text of a failed engine call, for assertion messages.
QString describeCurrentException();
