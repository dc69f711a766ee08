/* Hotel database: the objects the update utility and its two procedures rely on,
   with the keys, indexes and the one trigger a hotel system keeps on them.
   SQL dialect 1, default character set WIN1250. Statements end in ';'; the
   PSQL bodies are between SET TERM lines, as for isql. */

CREATE EXCEPTION REC_NEZNAMY_KURZ 'Neznámý kurz měny';
COMMIT;

/* Service catalogue. */
CREATE TABLE CISSLUZ (
  CisloSluzby   INTEGER NOT NULL,
  NazevSluzby   VARCHAR(40),
  PocetOsob     INTEGER DEFAULT 1,
  TypPokoje     VARCHAR(10),
  CisloPokoje   VARCHAR(10),
  TypSluzby     SMALLINT DEFAULT 0,
  KodRastru     VARCHAR(10),
  Cena          NUMERIC(14,4) DEFAULT 0,
  DIZ           SMALLINT DEFAULT 0,
  LOption       VARCHAR(20),
  Cena1         NUMERIC(14,4),
  Cena2         NUMERIC(14,4),
  Cena3         NUMERIC(14,4),
  Cena4         NUMERIC(14,4),
  VatDPH        NUMERIC(5,2) DEFAULT 0,
  Provize       NUMERIC(5,2) DEFAULT 0,
  Platny        SMALLINT DEFAULT 1,
  KodSluz       VARCHAR(10),
  CS_BezDPH     NUMERIC(14,4),
  Extra_Code    VARCHAR(20),
  Skladba_Proc  NUMERIC(5,2),
  CONSTRAINT PK_CISSLUZ PRIMARY KEY (CisloSluzby)
);

/* Reservations. Status, CisloPokoje, DatumPrijezd, VybSluz and CisloSkupiny
   live here only: the utility joins this table with REC_MM_REZDET and names
   them without a table. */
CREATE TABLE REC_MM_REZERVACE (
  CisloRezervace   INTEGER NOT NULL,
  CisloSkupiny     INTEGER,
  CisloPobytu      INTEGER,
  Status           SMALLINT DEFAULT 0,
  DatumPrijezd     DATE,
  DatumOdjezd      DATE,
  TypPokoje        VARCHAR(10),
  CisloPokoje      VARCHAR(10),
  Mobilni          VARCHAR(20),
  PocetOsob        INTEGER DEFAULT 1,
  Options          VARCHAR(40),
  JmenoSkupiny     VARCHAR(60),
  SeznamHostu      VARCHAR(250),
  Info             VARCHAR(250),
  Cena             NUMERIC(14,4) DEFAULT 0,
  CenaUbyt         NUMERIC(14,4) DEFAULT 0,
  Mena             CHAR(3) DEFAULT 'CZK',
  Priorita         SMALLINT DEFAULT 0,
  CisloCeniku      INTEGER,
  CenaDle          SMALLINT DEFAULT 0,
  Refresh          SMALLINT DEFAULT 0,
  CasPrijezdu      VARCHAR(5),
  CasOdjezdu       VARCHAR(5),
  VybaveniPokoje   VARCHAR(40),
  CisloPokladny    INTEGER,
  Navazuje         INTEGER,
  Predchazi        INTEGER,
  CENACIZ          NUMERIC(14,4),
  KURZ             NUMERIC(14,4),
  REC_DUZP         DATE,
  PUVTYP           VARCHAR(10),
  SKUTTYP          VARCHAR(10),
  STUTUR           VARCHAR(10),
  LinkCisloPokoje  VARCHAR(10),
  PocetOsobUK      INTEGER,
  VybSluz          VARCHAR(100),
  POHLAVI          CHAR(1),
  EXTERNALID       VARCHAR(40),
  D1               VARCHAR(40),
  D2               VARCHAR(40),
  D3               VARCHAR(40),
  Vytvoreno        DATE DEFAULT 'now',
  Poznamka         VARCHAR(250),
  CONSTRAINT PK_REC_MM_REZERVACE PRIMARY KEY (CisloRezervace)
);
CREATE INDEX REC_MM_REZERVACE_SKUPINA ON REC_MM_REZERVACE (CisloSkupiny);

/* Reservation lines. Link 0 or null marks a main line; otherwise it holds
   the ID of the main line the line belongs to. MarkovanoDo lives here only. */
CREATE TABLE REC_MM_REZDET (
  ID              INTEGER NOT NULL,
  CisloRezervace  INTEGER NOT NULL,
  Link            INTEGER DEFAULT 0,
  PocetPeriod     INTEGER,
  DatumOD         DATE,
  DatumDO         DATE,
  KodRastru       VARCHAR(10),
  TypSluzby       SMALLINT DEFAULT 0,
  PocetOsob       INTEGER DEFAULT 1,
  Pocet           NUMERIC(9,2) DEFAULT 1,
  CisloSluzby     INTEGER,
  Cena            NUMERIC(14,4) DEFAULT 0,
  Mena            CHAR(3) DEFAULT 'CZK',
  CisloKlienta    INTEGER,
  LOption         VARCHAR(20),
  Nazev           VARCHAR(40),
  DIZ             SMALLINT DEFAULT 0,
  CenaCiz         NUMERIC(14,4),
  Kurz            NUMERIC(14,4) DEFAULT 1,
  CenaMas         NUMERIC(14,4),
  KurzMas         NUMERIC(14,4) DEFAULT 1,
  MenaMas         CHAR(3) DEFAULT 'CZK',
  REC_DUZP        DATE,
  Luzko           SMALLINT DEFAULT 0,
  MarkovanoDo     DATE,
  CONSTRAINT PK_REC_MM_REZDET PRIMARY KEY (ID),
  CONSTRAINT FK_REC_MM_REZDET_REZERVACE FOREIGN KEY (CisloRezervace)
    REFERENCES REC_MM_REZERVACE (CisloRezervace) ON DELETE CASCADE
);
CREATE INDEX REC_MM_REZDET_LINK ON REC_MM_REZDET (Link);

CREATE TABLE REC_MM_RoomingList (
  ID              INTEGER NOT NULL,
  CisloRezervace  INTEGER NOT NULL,
  CisloKlienta    INTEGER,
  Luzko           SMALLINT,
  TridaKlienta    VARCHAR(10),
  Cenik           INTEGER,
  Prijezd         SMALLINT DEFAULT 0,
  CONSTRAINT PK_REC_MM_ROOMINGLIST PRIMARY KEY (ID),
  CONSTRAINT FK_REC_MM_ROOMINGLIST_REZERVACE FOREIGN KEY (CisloRezervace)
    REFERENCES REC_MM_REZERVACE (CisloRezervace) ON DELETE CASCADE
);

CREATE TABLE KVT_KONFIG (
  ITEM       VARCHAR(40) NOT NULL,
  HodnotaCZ  VARCHAR(250),
  Popis      VARCHAR(250),
  CONSTRAINT PK_KVT_KONFIG PRIMARY KEY (ITEM)
);

/* Semaphore rows tell the triggers to leave their work to the writer. */
CREATE TABLE TMP_SEM_TABLESYNCH (
  SEMAPHORE_NAME  VARCHAR(31) NOT NULL,
  Vytvoreno       DATE DEFAULT 'now'
);

CREATE TABLE TMP_1 (
  ID     INTEGER NOT NULL,
  STR1   VARCHAR(40),
  STR2   VARCHAR(40),
  NUM1   NUMERIC(14,4),
  CONSTRAINT PK_TMP_1 PRIMARY KEY (ID)
);

CREATE TABLE fbs_vat (
  vat_code     VARCHAR(10) NOT NULL,
  vat_rate     NUMERIC(5,2) NOT NULL,
  description  VARCHAR(40),
  CONSTRAINT PK_FBS_VAT PRIMARY KEY (vat_code)
);

/* Exchange rates: CZK per Mnozstvi units of the currency, per rate type. */
CREATE TABLE REC_KURZY (
  Mena      CHAR(3) NOT NULL,
  TypKurzu  CHAR(2) NOT NULL,
  Mnozstvi  INTEGER DEFAULT 1 NOT NULL,
  Kurz      NUMERIC(14,4) NOT NULL,
  CONSTRAINT PK_REC_KURZY PRIMARY KEY (Mena, TypKurzu),
  CONSTRAINT CHK_REC_KURZY CHECK (Kurz > 0 AND Mnozstvi > 0)
);

CREATE GENERATOR REC_MM_Rezervace;
CREATE GENERATOR REC_MM_RezervacePobyt;
CREATE GENERATOR REC_MM_RezDet;
CREATE GENERATOR REC_MM_RoomingList_Gen;
CREATE GENERATOR TMP_TRANS_GEN;
COMMIT;

SET TERM ^ ;

/* Stored functions in place of the external function library, which the
   packaged server keeps switched off. */
CREATE FUNCTION UDF_DeleteStr (C VARCHAR(10), S VARCHAR(250)) RETURNS VARCHAR(250)
AS
BEGIN
  RETURN REPLACE(S, C, '');
END^

CREATE FUNCTION UDF_Right (S VARCHAR(250), N INTEGER) RETURNS VARCHAR(250)
AS
BEGIN
  RETURN RIGHT(S, N);
END^

/* Null gives an empty text, so that appending to a null column works. */
CREATE FUNCTION UDF_lrTrim (S VARCHAR(250)) RETURNS VARCHAR(250)
AS
BEGIN
  RETURN COALESCE(TRIM(BOTH FROM S), '');
END^

/* Converts an amount in CZK into a currency. A rate type without a rate of
   its own falls back to the national bank rate ('NB'); a null or blank
   currency is CZK. An unknown currency is an error rather than a silent 0. */
CREATE PROCEDURE REC_PrevedNaMenuTK (ICisloSluzby INTEGER, IMena CHAR(3),
                                     ICastka NUMERIC(14,4), ITypKurzu CHAR(2))
RETURNS (OCastkaCizi NUMERIC(14,4))
AS
  DECLARE VARIABLE VKurz NUMERIC(14,4);
  DECLARE VARIABLE VMnozstvi INTEGER;
BEGIN
  IF (COALESCE(TRIM(IMena), '') = '') THEN
    IMena = 'CZK';
  VKurz = NULL;
  SELECT Kurz, Mnozstvi FROM REC_KURZY WHERE Mena = :IMena AND TypKurzu = :ITypKurzu
    INTO :VKurz, :VMnozstvi;
  IF (VKurz IS NULL) THEN
    SELECT Kurz, Mnozstvi FROM REC_KURZY WHERE Mena = :IMena AND TypKurzu = 'NB'
      INTO :VKurz, :VMnozstvi;
  IF (VKurz IS NULL) THEN
    EXCEPTION REC_NEZNAMY_KURZ 'Neznámý kurz měny ' || IMena;
  OCastkaCizi = ICastka * VMnozstvi / VKurz;
  SUSPEND;
END^

/* A new reservation gets its main accommodation line, unless a writer that
   brings its own lines holds the 'RPK' semaphore. */
CREATE TRIGGER REC_MM_REZERVACE_AI FOR REC_MM_REZERVACE
ACTIVE AFTER INSERT POSITION 0
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM TMP_SEM_TABLESYNCH WHERE SEMAPHORE_NAME = 'RPK')) THEN
    EXIT;
  INSERT INTO REC_MM_REZDET (ID, CisloRezervace, Link, PocetPeriod, DatumOD, DatumDO,
                             KodRastru, TypSluzby, PocetOsob, Pocet, CisloSluzby, Cena,
                             Mena, LOption, Nazev, DIZ, CenaCiz, Kurz, CenaMas, KurzMas,
                             MenaMas, REC_DUZP)
  SELECT Gen_ID(REC_MM_RezDet, 1), NEW.CisloRezervace, 0,
         NEW.DatumOdjezd - NEW.DatumPrijezd, NEW.DatumPrijezd, NEW.DatumOdjezd,
         S.KodRastru, S.TypSluzby, NEW.PocetOsob, NEW.DatumOdjezd - NEW.DatumPrijezd,
         S.CisloSluzby, NEW.CenaUbyt, COALESCE(NEW.Mena, 'CZK'), S.LOption, S.NazevSluzby,
         S.DIZ, COALESCE(NEW.CenaCiz, NEW.CenaUbyt), COALESCE(NEW.Kurz, 1),
         COALESCE(NEW.CenaCiz, NEW.CenaUbyt), COALESCE(NEW.Kurz, 1),
         COALESCE(NEW.Mena, 'CZK'), NEW.REC_DUZP
  FROM CISSLUZ S WHERE S.CisloSluzby = 100;
END^

SET TERM ; ^
COMMIT;
