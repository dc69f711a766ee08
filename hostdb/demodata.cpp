/*
 * Generates reproducible demo reservations and turns each into column values or INSERT text. A
 * DemoGenerator seeded from DemoOptions hands them out through next(): the first ones copy the
 * kShowcase rows in order, the rest are drawn at random, and both paths build accommodation lines,
 * fee, breakfast and parking lines linked to them, then a rooming list. Ids and client numbers
 * come from counters kept across calls, and each choice consumes random draws in a fixed order, so
 * the same seed gives the same data. reservationValues, lineValues and guestValues return values
 * in the order of the matching column list, for BulkLoader::execute or for reservationInserts.
 */
#include "hostdb/demodata.h"

#include <algorithm>
#include <cmath>

namespace {

// The year boundary that many stays are built to start on, end on or span.
const QDate kTurn(2022, 1, 1);

// Bit flags combined in ShowcaseRow::layout; each one adds or changes lines in makeShowcase.
enum Layout : unsigned {
    Fee = 1u << 0,
    FeeMarker = 1u << 1,     // the fee line's LOption carries 'á'
    FeeNullOption = 1u << 2, // the fee line's LOption is null
    TwoFees = 1u << 3,
    Breakfast = 1u << 4,
    AllInvoiced = 1u << 5,
    FeeInvoiced = 1u << 6,
    TwoMains = 1u << 7,
    SplitMains = 1u << 8,
    NoLines = 1u << 9,
    Processed = 1u << 10, // VybSluz already carries 'á'
};

// One scripted reservation; the dates are d.M.yyyy text read by date(), and layout is an OR of
// Layout flags.
struct ShowcaseRow {
    int group;
    const char *arrival;
    const char *departure;
    int status;
    const char *room;
    const char *currency;
    const char *masterCurrency;
    unsigned layout;
};

// Keep in step with the table in demodata.h.
const ShowcaseRow kShowcase[] = {
    {1, "28.12.2021", "3.1.2022", 1, "101", "CZK", "CZK", Fee | Breakfast},
    {2, "30.12.2021", "2.1.2022", 6, "102", "CZK", "CZK", Fee},
    {2, "27.12.2021", "4.1.2022", 8, "103", "CZK", "CZK", Fee},
    {3, "29.12.2021", "3.1.2022", 1, "#WAIT#", "CZK", "CZK", Fee},
    {4, "29.12.2021", "2.1.2022", 1, "105", "CZK", "CZK", Fee | AllInvoiced},
    {5, "1.1.2022", "5.1.2022", 1, "106", "CZK", "CZK", Fee},
    {6, "28.12.2021", "1.1.2022", 1, "107", "CZK", "CZK", Fee},
    {7, "20.12.2021", "24.12.2021", 10, "108", "CZK", "CZK", Fee},
    {8, "10.1.2022", "14.1.2022", 1, "109", "EUR", "CZK", Fee},
    {8, "10.1.2022", "14.1.2022", 1, "110", "EUR", "EUR", Fee},
    {9, "5.1.2022", "8.1.2022", 1, "111", "CZK", "CZK", FeeMarker},
    {9, "5.1.2022", "8.1.2022", 1, "112", "CZK", "CZK", FeeNullOption},
    {10, "3.1.2022", "6.1.2022", 1, "113", "CZK", "CZK", TwoFees},
    {10, "3.1.2022", "6.1.2022", 2, "114", "CZK", "CZK", Fee | TwoMains},
    {11, "7.1.2022", "9.1.2022", 1, "115", "CZK", "CZK", Fee | Processed},
    {11, "7.1.2022", "9.1.2022", 8, "116", "CZK", "CZK", Fee},
    {12, "4.1.2022", "7.1.2022", 1, "117", "CZK", "CZK", Fee | FeeInvoiced},
    {13, "26.12.2021", "5.1.2022", 1, "118", "CZK", "CZK", SplitMains},
    {14, "20.12.2021", "10.1.2022", 3, "119", "EUR", "CZK", Fee | Breakfast},
    {14, "1.1.2022", "3.1.2022", 1, "120", "CZK", "CZK", Fee},
    {15, "12.1.2022", "15.1.2022", 1, "121", "CZK", "CZK", 0},
    {15, "2.1.2022", "4.1.2022", 1, "122", "USD", "CZK", Fee},
    {16, "30.12.2021", "2.1.2022", 6, "#WAIT#", "CZK", "CZK", Fee},
    {16, "31.12.2021", "3.1.2022", 2, "124", "EUR", "EUR", Fee},
    {17, "15.1.2022", "17.1.2022", 1, "125", "CZK", "CZK", NoLines},
};

// Names are picked by index modulo the array length, so the arrays may change size without other
// edits.
const char *const kSurnames[] = {
    "Novák", "Svoboda", "Dvořák", "Černý",   "Procházka", "Kučera",  "Veselý",
    "Horák", "Němec",   "Marek",  "Pokorný", "Růžička",   "Schmidt", "Müller",
    "Weber", "Fischer", "Smith",  "Jones",   "Brown",     "Rossi",   "Kowalski",
    "Nagy",  "Horváth", "Dubois", "García",  "Jansen",    "Larsen",  "Šimek",
};
const char *const kFirstNames[] = {
    "Jan",  "Petr", "Jana", "Eva",  "Tomáš", "Lucie", "Anna",   "Martin", "Klaus",
    "Anja", "John", "Mary", "Luca", "Marie", "Piotr", "Zsófia", "Pierre", "Ida",
};
const char *const kTourOperators[] = {"CK Čedok", "CK Exim", "TUI", "Booking", "Expedia"};

// Text that does not match the format gives an invalid QDate.
QDate date(const char *text)
{
    return QDate::fromString(QLatin1String(text), "d.M.yyyy");
}

// Doubles every single quote and wraps the result: O'Brien becomes 'O''Brien'.
QString sqlText(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Rounds to four decimals: 1800 / 24.86 = 72.40547... becomes 72.4055.
double round4(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

} // namespace

// Only EUR and USD have rates; CZK and every other code get 1, so their amounts pass unchanged
// through the divisions in lineValues and reservationValues.
double demoRate(const QString &currency)
{
    if (currency == QLatin1String("EUR"))
        return 24.86;
    if (currency == QLatin1String("USD"))
        return 21.95;
    return 1;
}

DemoGenerator::DemoGenerator(const DemoOptions &options)
    : m_options(options), m_random(options.seed)
{
}

int DemoGenerator::showcaseSize()
{
    return int(std::size(kShowcase));
}

// A value in 0..n-1 taken by modulo of the next draw; n must be positive.
int DemoGenerator::below(int n)
{
    return int(m_random() % std::uint32_t(n));
}

// chance(15) is true when the draw lands in 0..14, about 15 times in 100.
bool DemoGenerator::chance(int percent)
{
    return below(100) < percent;
}

bool DemoGenerator::next(DemoReservation &reservation)
{
    // Showcase rows count toward options.reservations; with fewer reservations than rows, only the
    // first rows are produced.
    if (m_produced >= m_options.reservations)
        return false;
    // Reset so nothing from the caller's previous reservation carries over.
    reservation = DemoReservation();
    reservation.number = ++m_lastReservation;
    // Each reservation gets its own stay, numbered like the reservation.
    reservation.stay = reservation.number;
    if (m_produced < showcaseSize())
        makeShowcase(m_produced, reservation);
    else
        makeRandom(reservation);
    ++m_produced;
    return true;
}

void DemoGenerator::addMainLine(DemoReservation &r, QDate from, QDate to, double price)
{
    DemoLine line;
    line.id = ++m_lastLineId;
    line.link = 0;
    line.from = from;
    line.to = to;
    line.service = 100;
    line.name = QStringLiteral("Ubytování");
    line.rasterCode = QStringLiteral("UB");
    line.serviceType = 1;
    line.persons = r.persons;
    // One per night: 28.12.2021 to 3.1.2022 gives 6.
    line.count = from.daysTo(to);
    line.price = price;
    line.currency = r.currency;
    line.masterCurrency = r.masterCurrency;
    line.rate = demoRate(line.currency);
    line.masterRate = demoRate(line.masterCurrency);
    line.option = QStringLiteral("U");
    line.bed = 1;
    r.lines.append(line);
}

DemoLine &DemoGenerator::addLinkedLine(DemoReservation &r, const DemoLine &main, int service)
{
    // Starts as a copy of main, so dates, persons, currencies and rates are inherited and callers
    // change only what differs.
    DemoLine line = main;
    line.id = ++m_lastLineId;
    line.link = main.id;
    line.service = service;
    line.bed = 0;
    r.lines.append(line);
    // The reference points into r.lines and holds only until the next append, so callers finish
    // editing before adding another line.
    return r.lines.last();
}

void DemoGenerator::addFee(DemoReservation &r, const DemoLine &main, std::optional<QString> option)
{
    const DemoLine copy = main; // the list may grow under the reference
    DemoLine &fee = addLinkedLine(r, copy, 801);
    fee.name = QStringLiteral("Magistrátní poplatek");
    fee.rasterCode = QStringLiteral("MP");
    fee.serviceType = 8;
    fee.diz = 1;
    fee.price = 21;
    // Persons times the main line's nights: 2 persons over 6 nights give 12, each at 21.
    fee.count = double(copy.persons) * copy.from.daysTo(copy.to);
    fee.option = std::move(option);
}

void DemoGenerator::addRoomingList(DemoReservation &r)
{
    QStringList names;
    for (int i = 0; i < r.persons; ++i) {
        DemoGuest guest;
        guest.id = ++m_lastGuestId;
        guest.client = ++m_lastClient;
        guest.bed = i + 1;
        // The first two guests are DOS, any further ones DIT.
        guest.guestClass = i < 2 ? QStringLiteral("DOS") : QStringLiteral("DIT");
        guest.priceList = 1;
        r.roomingList.append(guest);
        // Mixes client and reservation numbers into k, which picks surname and first name by
        // separate moduli.
        const int k = guest.client * 7 + r.number;
        names << QStringLiteral("%1 %2").arg(
            QString::fromUtf8(kSurnames[k % std::size(kSurnames)]),
            QString::fromUtf8(kFirstNames[k % std::size(kFirstNames)]));
    }
    r.guests = names.join(QLatin1String(", "));
    // Every line is charged to the first guest; with no guests the client is 0, which lineValues
    // writes as NULL.
    for (DemoLine &line : r.lines)
        line.client = r.roomingList.isEmpty() ? 0 : r.roomingList.first().client;
}

// Every showcase reservation has 2 persons, a DBL room and 1800 a night; only the dates, status,
// room, currencies and layout flags differ.
void DemoGenerator::makeShowcase(int index, DemoReservation &r)
{
    const ShowcaseRow &row = kShowcase[index];
    r.group = row.group;
    r.status = row.status;
    r.arrival = date(row.arrival);
    r.departure = date(row.departure);
    r.room = QString::fromLatin1(row.room);
    r.persons = 2;
    r.roomType = QStringLiteral("DBL");
    r.currency = QString::fromLatin1(row.currency);
    r.masterCurrency = QString::fromLatin1(row.masterCurrency);
    r.rate = demoRate(r.currency);
    r.pricePerNight = 1800;
    // Named from the group number, so rows of one group share a name.
    r.groupName = QString::fromUtf8(kSurnames[row.group % std::size(kSurnames)]);
    if (row.layout & Processed)
        r.services = QStringLiteral("á");

    // For the row arriving 26.12.2021 the stay is split at a room change: 26.12 to 29.12 at 1800
    // with one fee, then 29.12 to 5.1.2022 at 2100 whose fee becomes two lines, 29.12 to 31.12
    // (count 2 x 2 = 4) and 1.1.2022 to 5.1.2022 (count 2 x 4 = 8).
    if (row.layout & SplitMains) {
        const QDate roomChange(2021, 12, 29);
        addMainLine(r, r.arrival, roomChange, 1800);
        addFee(r, r.lines.last(), QStringLiteral("Q"));
        addMainLine(r, roomChange, r.departure, 2100);
        // Copied, since addFee appends and the edits below go through r.lines.last().
        const DemoLine mainB = r.lines.last();
        addFee(r, mainB, QStringLiteral("Q"));
        r.lines.last().to = QDate(2021, 12, 31);
        r.lines.last().count = 2.0 * roomChange.daysTo(QDate(2021, 12, 31));
        addFee(r, mainB, QStringLiteral("Q"));
        r.lines.last().from = kTurn;
        r.lines.last().count = 2.0 * kTurn.daysTo(r.departure);
    } else if (!(row.layout & NoLines)) {
        addMainLine(r, r.arrival, r.departure, r.pricePerNight);
        if (row.layout & TwoMains)
            addMainLine(r, r.arrival, r.departure, 600);
        // The number of mains is taken before fees are appended, so the loop visits only main
        // lines, each copied because appends may move the list.
        const int mains = r.lines.size();
        for (int m = 0; m < mains; ++m) {
            const DemoLine main = r.lines.at(m);
            if (row.layout & Fee)
                addFee(r, main, QStringLiteral("Q"));
            if (row.layout & FeeMarker)
                addFee(r, main, QStringLiteral("Qá"));
            if (row.layout & FeeNullOption)
                addFee(r, main, std::nullopt);
            if (row.layout & TwoFees) {
                addFee(r, main, QStringLiteral("Q"));
                addFee(r, main, QStringLiteral("Q"));
            }
        }
        if (row.layout & Breakfast) {
            // Breakfast is linked to the first main line and counted as persons times nights.
            DemoLine &line = addLinkedLine(r, r.lines.first(), 110);
            line.name = QStringLiteral("Snídaně");
            line.rasterCode = QStringLiteral("SN");
            line.serviceType = 2;
            line.price = 250;
            line.count = double(r.persons) * r.arrival.daysTo(r.departure);
            line.option = QStringLiteral("S");
        }
    }
    for (DemoLine &line : r.lines) {
        // Invoicing sets invoicedUntil to departure, on every line or only on fee lines (service
        // 801).
        if ((row.layout & AllInvoiced) || ((row.layout & FeeInvoiced) && line.service == 801))
            line.invoicedUntil = r.departure;
    }
    addRoomingList(r);
}

void DemoGenerator::makeRandom(DemoReservation &r)
{
    // Consecutive reservations share a group of 1 to 4 members; m_groupLeft counts how many more
    // join the current one.
    if (m_groupLeft == 0) {
        ++m_group;
        m_groupLeft = 1 + below(4);
    }
    --m_groupLeft;
    r.group = m_group;
    const int surname = below(int(std::size(kSurnames)));
    // About 15 in 100 name a tour operator instead of a surname; the surname draw is made either
    // way, so later draws do not shift.
    r.groupName = QString::fromUtf8(chance(15) ? kTourOperators[below(5)] : kSurnames[surname]);

    int nights = 1 + below(7);
    const int period = below(100);
    // Nights 2..10 and arrival 1..nights-1 days before the turn, so the stay crosses it: 4 nights
    // with below(3) = 2 arrive 29.12.2021 and leave 2.1.2022.
    if (period < 15) { // spans the turn
        nights = 2 + below(9);
        r.arrival = kTurn.addDays(-(1 + below(nights - 1)));
    } else if (period < 20) { // arrives on it
        r.arrival = kTurn;
    } else if (period < 25) { // departs on it
        // Departure then falls on 1.1.2022.
        r.arrival = kTurn.addDays(-nights);
    } else if (period < 55) { // before
        // Departure between 1.11.2021 plus nights and a further 54 days, capped at 31.12.2021, so
        // the stay ends before the turn.
        const QDate departure =
            std::min(QDate(2021, 11, 1).addDays(nights + below(55)), QDate(2021, 12, 31));
        r.arrival = departure.addDays(-nights);
    } else { // after
        nights = 1 + below(10);
        // Arrival from 2.1.2022 up to 87 days later, with 1..10 nights.
        r.arrival = QDate(2022, 1, 2).addDays(below(88));
    }
    r.departure = r.arrival.addDays(nights);

    const int status = below(100);
    // Weights out of 100: status 1 gets 50, 2 gets 10, 3 gets 8, 6 and 8 get 10 each, 10 gets 12.
    r.status = status < 50   ? 1
               : status < 60 ? 2
               : status < 68 ? 3
               : status < 78 ? 6
               : status < 88 ? 8
                             : 10;
    // About 3 in 100 wait for a room; the rest get floor 100..500 plus 1..40, so below(5) = 2 and
    // below(40) = 4 give 305.
    r.room = chance(3) ? QStringLiteral("#WAIT#")
                       : QString::number(100 * (1 + below(5)) + 1 + below(40));
    r.persons = 1 + below(4);
    static const char *const roomTypes[] = {"SGL", "DBL", "TRP", "APT"};
    // Room type follows persons, 1 to 4, from SGL to APT.
    r.roomType = QString::fromLatin1(roomTypes[r.persons - 1]);
    const int currency = below(100);
    r.currency = currency < 80   ? QStringLiteral("CZK")
                 : currency < 97 ? QStringLiteral("EUR")
                                 : QStringLiteral("USD");
    // Master currency is EUR only for draws 92..96, a part of the EUR-priced stays; USD and CZK
    // stays keep CZK.
    r.masterCurrency =
        currency >= 92 && currency < 97 ? QStringLiteral("EUR") : QStringLiteral("CZK");
    r.rate = demoRate(r.currency);
    // 900 to 3500 in steps of 100.
    r.pricePerNight = 900 + 100 * below(27);

    // About 1 reservation in 100 gets no lines at all.
    if (!chance(1)) {
        addMainLine(r, r.arrival, r.departure, r.pricePerNight);
        if (chance(5))
            addMainLine(r, r.arrival, r.departure, 600);
        const int mains = r.lines.size();
        for (int m = 0; m < mains; ++m) {
            const DemoLine main = r.lines.at(m);
            if (!chance(88))
                continue;
            const int option = below(100);
            // Of the fees added, 80 in 100 get option Q, 10 get Qá and 10 a null option.
            addFee(r, main,
                   option < 80   ? std::optional<QString>(QStringLiteral("Q"))
                   : option < 90 ? std::optional<QString>(QStringLiteral("Qá"))
                                 : std::nullopt);
            if (chance(5))
                addFee(r, main, QStringLiteral("Q"));
        }
        if (chance(30)) {
            DemoLine &line = addLinkedLine(r, DemoLine(r.lines.first()), 110);
            line.name = QStringLiteral("Snídaně");
            line.rasterCode = QStringLiteral("SN");
            line.serviceType = 2;
            line.price = 250;
            line.count = double(r.persons) * nights;
            line.option = QStringLiteral("S");
            // Breakfast also sets services to SN; a later 'á' is appended to it.
            r.services = QStringLiteral("SN");
        }
        if (chance(10)) {
            DemoLine &line = addLinkedLine(r, DemoLine(r.lines.first()), 200);
            line.name = QStringLiteral("Parkování");
            line.rasterCode = QStringLiteral("PK");
            line.serviceType = 3;
            line.price = 350;
            line.count = nights;
            line.option = QStringLiteral("P");
        }
        const bool allInvoiced = chance(4);
        const bool feeInvoiced = chance(3);
        for (DemoLine &line : r.lines) {
            if (allInvoiced || (feeInvoiced && line.service == 801))
                line.invoicedUntil = r.departure;
        }
    }
    // Appends rather than replaces, and value_or turns a null services into an empty string first.
    if (chance(5))
        r.services = r.services.value_or(QString()) + QStringLiteral("á");
    addRoomingList(r);
}

namespace {

using Values = QList<std::optional<QString>>;

// Up to 12 significant digits without trailing zeros: 72.4055 stays 72.4055 and 7200 prints as
// 7200.
std::optional<QString> number(double value)
{
    return QString::number(value, 'g', 12);
}
std::optional<QString> day(QDate value)
{
    // Same d.M.yyyy form that date() reads.
    return value.toString(QStringLiteral("d.M.yyyy"));
}
std::optional<QString> day(const std::optional<QDate> &value)
{
    // A missing date becomes a null value.
    return value ? day(*value) : std::nullopt;
}

// Builds one statement: values "1" and null give VALUES ('1', NULL); followed by a newline.
QString insertText(const char *table, const char *columns, const Values &values)
{
    QStringList literals;
    literals.reserve(values.size());
    for (const auto &value : values)
        literals << (value ? sqlText(*value) : QStringLiteral("NULL"));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\n")
        .arg(QLatin1String(table), QLatin1String(columns), literals.join(QLatin1String(", ")));
}

} // namespace

// Each column list must stay in the order of the values its matching function returns.
const char *const kDemoReservationColumns =
    "CisloRezervace, CisloSkupiny, CisloPobytu, Status, DatumPrijezd, DatumOdjezd, TypPokoje, "
    "CisloPokoje, Mobilni, PocetOsob, Options, JmenoSkupiny, SeznamHostu, Cena, CenaUbyt, Mena, "
    "Priorita, CisloCeniku, CenaDle, Refresh, CasPrijezdu, CasOdjezdu, VybaveniPokoje, "
    "CisloPokladny, CENACIZ, KURZ, REC_DUZP, PUVTYP, SKUTTYP, STUTUR, PocetOsobUK, VybSluz, "
    "POHLAVI, EXTERNALID";
const char *const kDemoLineColumns =
    "ID, CisloRezervace, Link, PocetPeriod, DatumOD, DatumDO, KodRastru, TypSluzby, PocetOsob, "
    "Pocet, CisloSluzby, Cena, Mena, CisloKlienta, LOption, Nazev, DIZ, CenaCiz, Kurz, CenaMas, "
    "KurzMas, MenaMas, REC_DUZP, Luzko, MarkovanoDo";
const char *const kDemoGuestColumns =
    "ID, CisloRezervace, CisloKlienta, Luzko, TridaKlienta, Cenik";

QList<std::optional<QString>> reservationValues(const DemoReservation &r)
{
    // Nights times the price per night, in the reservation's currency.
    const double total = r.pricePerNight * r.arrival.daysTo(r.departure);
    // Only names starting with "CK " count as a tour operator here, so TUI, Booking and Expedia
    // groups get IND.
    const bool tour = r.groupName.startsWith(QLatin1String("CK "));
    // The phone is "+420 6" and the reservation number padded to 8 digits (42 gives +420
    // 600000042); POHLAVI is M for odd numbers and Z for even.
    return {QString::number(r.number),
            QString::number(r.group),
            QString::number(r.stay),
            QString::number(r.status),
            day(r.arrival),
            day(r.departure),
            r.roomType,
            r.room,
            QStringLiteral("+420 6%1").arg(r.number % 100000000, 8, 10, QLatin1Char('0')),
            QString::number(r.persons),
            QStringLiteral("N"),
            r.groupName,
            r.guests,
            number(total),
            number(r.pricePerNight),
            r.currency,
            QStringLiteral("0"),
            QStringLiteral("1"),
            QStringLiteral("1"),
            QStringLiteral("0"),
            QStringLiteral("14:00"),
            QStringLiteral("11:00"),
            QStringLiteral("TV, WiFi"),
            QStringLiteral("1"),
            number(round4(total / r.rate)),
            number(r.rate),
            day(r.departure),
            r.roomType,
            r.roomType,
            tour ? QStringLiteral("CK") : QStringLiteral("IND"),
            QString::number(r.persons),
            r.services,
            r.number % 2 ? QStringLiteral("M") : QStringLiteral("Z"),
            QStringLiteral("WEB-%1").arg(r.number)};
}

QList<std::optional<QString>> lineValues(const DemoReservation &r, const DemoLine &line)
{
    // PocetPeriod is counted from the dates rather than taken from count; CenaCiz and CenaMas
    // divide the price by the line's rate and master rate, rounded to four decimals.
    return {QString::number(line.id),
            QString::number(r.number),
            line.link ? std::optional<QString>(QString::number(*line.link)) : std::nullopt,
            QString::number(line.from.daysTo(line.to)),
            day(line.from),
            day(line.to),
            line.rasterCode,
            QString::number(line.serviceType),
            QString::number(line.persons),
            number(line.count),
            QString::number(line.service),
            number(line.price),
            line.currency,
            line.client ? std::optional<QString>(QString::number(line.client)) : std::nullopt,
            line.option,
            line.name,
            QString::number(line.diz),
            number(round4(line.price / line.rate)),
            number(line.rate),
            number(round4(line.price / line.masterRate)),
            number(line.masterRate),
            line.masterCurrency,
            day(r.departure),
            QString::number(line.bed),
            day(line.invoicedUntil)};
}

QList<std::optional<QString>> guestValues(const DemoReservation &r, const DemoGuest &guest)
{
    return {
        QString::number(guest.id),  QString::number(r.number), QString::number(guest.client),
        QString::number(guest.bed), guest.guestClass,          QString::number(guest.priceList)};
}

// The reservation row comes first, then its lines, then its rooming list, each as one INSERT, all
// returned as UTF-8 bytes.
QByteArray reservationInserts(const DemoReservation &r)
{
    QString sql = insertText("REC_MM_REZERVACE", kDemoReservationColumns, reservationValues(r));
    for (const DemoLine &line : r.lines)
        sql += insertText("REC_MM_REZDET", kDemoLineColumns, lineValues(r, line));
    for (const DemoGuest &guest : r.roomingList)
        sql += insertText("REC_MM_RoomingList", kDemoGuestColumns, guestValues(r, guest));
    return sql.toUtf8();
}
