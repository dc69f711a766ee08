#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <random>

// Size and seed of a demo hotel database.
struct DemoOptions {
    int reservations = 300; // the demo size; benchmarks go up to 100,000
    std::uint32_t seed = 2022;
};

// One reservation line (REC_MM_REZDET).
struct DemoLine {
    int id = 0;
    std::optional<int> link; // 0 or no value: a main line; else the ID of its main line
    QDate from;
    QDate to;
    int service = 0; // CisloSluzby
    QString name;
    QString rasterCode; // KodRastru
    int serviceType = 0;
    int diz = 0;
    int persons = 1;
    double count = 1;
    double price = 0; // Cena, in CZK
    QString currency = QStringLiteral("CZK");
    QString masterCurrency = QStringLiteral("CZK");
    double rate = 1;                    // Kurz, CZK per unit of currency
    double masterRate = 1;              // KurzMas
    std::optional<QString> option;      // LOption
    std::optional<QDate> invoicedUntil; // MarkovanoDo
    int bed = 0;                        // Luzko
    int client = 0;                     // CisloKlienta, 0 for none

    bool isMain() const { return !link || *link == 0; }
};

// One rooming-list entry (REC_MM_RoomingList).
struct DemoGuest {
    int id = 0;
    int client = 0; // CisloKlienta
    int bed = 0;    // Luzko
    QString guestClass;
    int priceList = 1;
};

// One reservation (REC_MM_REZERVACE) with its lines and rooming list.
struct DemoReservation {
    int number = 0; // CisloRezervace
    int group = 0;  // CisloSkupiny
    int stay = 0;   // CisloPobytu
    int status = 1;
    QDate arrival;
    QDate departure;
    QString roomType;
    QString room;
    int persons = 1;
    QString groupName;
    QString guests;
    double pricePerNight = 0;                       // CenaUbyt, CZK
    QString currency = QStringLiteral("CZK");       // Mena of the reservation and its lines
    QString masterCurrency = QStringLiteral("CZK"); // MenaMas of its lines
    double rate = 1;
    std::optional<QString> services; // VybSluz
    QList<DemoLine> lines;
    QList<DemoGuest> roomingList;
};

// Produces the reservations of a demo hotel database one at a time, the same
// ones for the same options.
//
// The first reservations are a fixed showcase, the same for every seed, that
// the driver's tests rely on (dates are of the turn of 2021/2022; every
// reservation has a main accommodation line, service 100, spanning its stay,
// unless said otherwise; "fee" is a line of service 801 linked to it,
// LOption 'Q', priced 21 CZK):
//
//   no. group stay          status room    currency  lines
//    1    1   28.12.-3.1.    1     101     CZK       fee, breakfast; spans the turn
//    2    2   30.12.-2.1.    6     102     CZK       fee; spans
//    3    2   27.12.-4.1.    8     103     CZK       fee; spans
//    4    3   29.12.-3.1.    1     #WAIT#  CZK       fee; spans
//    5    4   29.12.-2.1.    1     105     CZK       fee; every line invoiced (MarkovanoDo)
//    6    5    1.1.-5.1.     1     106     CZK       fee; arrives on 1.1.
//    7    6   28.12.-1.1.    1     107     CZK       fee; departs on 1.1.
//    8    7   20.12.-24.12. 10     108     CZK       fee; before
//    9    8   10.1.-14.1.    1     109     EUR/CZK   fee (Mena EUR, MenaMas CZK)
//   10    8   10.1.-14.1.    1     110     EUR/EUR   fee (Mena and MenaMas EUR)
//   11    9    5.1.-8.1.     1     111     CZK       fee with LOption 'Qá'
//   12    9    5.1.-8.1.     1     112     CZK       fee with LOption null
//   13   10    3.1.-6.1.     1     113     CZK       two fee lines under the main line
//   14   10    3.1.-6.1.     2     114     CZK       two main lines, a fee under each
//   15   11    7.1.-9.1.     1     115     CZK       fee; VybSluz already 'á'
//   16   11    7.1.-9.1.     8     116     CZK       fee
//   17   12    4.1.-7.1.     1     117     CZK       fee invoiced (MarkovanoDo), main line not
//   18   13   26.12.-5.1.    1     118     CZK       main A 26.12.-29.12. with fee A;
//                                                    main B 29.12.-5.1. with fee B1
//                                                    29.12.-31.12. and fee B2 1.1.-5.1.
//   19   14   20.12.-10.1.   3     119     EUR/CZK   fee, breakfast; spans
//   20   14    1.1.-3.1.     1     120     CZK       fee
//   21   15   12.1.-15.1.    1     121     CZK       main line only
//   22   15    2.1.-4.1.     1     122     USD/CZK   fee
//   23   16   30.12.-2.1.    6     #WAIT#  CZK       fee; spans
//   24   16   31.12.-3.1.    2     124     EUR/EUR   fee; spans
//   25   17   15.1.-17.1.    1     125     CZK       no lines at all
//
// Reservation and stay numbers run from 1 without gaps, line IDs and
// rooming-list IDs from 1 in the order the lines are produced. Reservations
// after the showcase are drawn from the seed in groups of one to four, group
// numbers from 101: stays that span the turn, arrive or depart on 1.1.2022,
// lie before or after it; statuses 1, 2, 3, 6, 8 and 10; '#WAIT#' rooms; CZK,
// EUR and USD; fee lines with and without 'á' and null LOption, now and then
// two of them or none; invoiced lines; breakfast and parking lines.
class DemoGenerator {
public:
    explicit DemoGenerator(const DemoOptions &options);

    static int showcaseSize();

    // The next reservation, or false when the size is reached.
    bool next(DemoReservation &reservation);

    // Highest numbers used so far, for moving the generators past them.
    int lastReservation() const { return m_lastReservation; }
    int lastLineId() const { return m_lastLineId; }
    int lastGuestId() const { return m_lastGuestId; }

private:
    void makeShowcase(int index, DemoReservation &r);
    void makeRandom(DemoReservation &r);
    void addMainLine(DemoReservation &r, QDate from, QDate to, double price);
    DemoLine &addLinkedLine(DemoReservation &r, const DemoLine &main, int service);
    void addFee(DemoReservation &r, const DemoLine &main, std::optional<QString> option);
    void addRoomingList(DemoReservation &r);
    int below(int n);
    bool chance(int percent);

    DemoOptions m_options;
    std::mt19937 m_random;
    int m_produced = 0;
    int m_lastReservation = 0;
    int m_lastLineId = 0;
    int m_lastGuestId = 0;
    int m_lastClient = 0;
    int m_group = 100;
    int m_groupLeft = 0;
};

// The rows of a reservation as text values in the order of the column lists
// (no value: null); the server converts them to the columns' types.
extern const char *const kDemoReservationColumns; // REC_MM_REZERVACE
extern const char *const kDemoLineColumns;        // REC_MM_REZDET
extern const char *const kDemoGuestColumns;       // REC_MM_RoomingList
QList<std::optional<QString>> reservationValues(const DemoReservation &reservation);
QList<std::optional<QString>> lineValues(const DemoReservation &reservation, const DemoLine &line);
QList<std::optional<QString>> guestValues(const DemoReservation &reservation,
                                          const DemoGuest &guest);

// The same rows as INSERT statements for the command-line client, each ended
// by ';' and a line end.
QByteArray reservationInserts(const DemoReservation &reservation);

// Exchange rate (national bank) of a currency the demo data uses.
double demoRate(const QString &currency);
