CREATE or ALTER PROCEDURE REC_DIZ_DeleniPobytu (ICisloKlienta INTEGER, IDatum DATE)
AS
  DECLARE VARIABLE VStaraRezervace INTEGER;
  DECLARE VARIABLE VNovaRezervace INTEGER;
  DECLARE VARIABLE VHlavniID INTEGER;
  DECLARE VARIABLE VNovyHlavniID INTEGER;
BEGIN
  /* Splits every stay of the group that spans IDatum: the old reservation
     keeps the nights before it, a copy carries the stay from it on. */
  FOR SELECT CisloRezervace FROM REC_MM_REZERVACE
      WHERE CisloSkupiny = :ICisloKlienta AND DatumPrijezd < :IDatum AND DatumOdjezd > :IDatum
      INTO :VStaraRezervace
  DO
  BEGIN
    UPDATE REC_MM_REZERVACE SET CenaDle = 3 WHERE CisloRezervace = :VStaraRezervace;

    /* The copy brings its own lines: keep the host's triggers out of it. */
    INSERT INTO TMP_SEM_TABLESYNCH (SEMAPHORE_NAME) VALUES ('RPK');
    VNovaRezervace = Gen_ID(REC_MM_Rezervace, 1);
    INSERT INTO REC_MM_REZERVACE (CisloRezervace, CisloPobytu, CisloSkupiny, Status, DatumPrijezd,
        DatumOdjezd, TypPokoje, CisloPokoje, Mobilni, PocetOsob, Options, JmenoSkupiny,
        SeznamHostu, Info, Cena, CenaUbyt, Mena, Priorita, CisloCeniku, CenaDle, Refresh,
        CasPrijezdu, CasOdjezdu, VybaveniPokoje, CisloPokladny, Navazuje, Predchazi, CENACIZ,
        KURZ, REC_DUZP, PUVTYP, SKUTTYP, STUTUR, LinkCisloPokoje, PocetOsobUK, VybSluz, POHLAVI,
        EXTERNALID, D1, D2, D3)
      SELECT :VNovaRezervace, Gen_ID(REC_MM_RezervacePobyt, 1), CisloSkupiny, Status,
        DatumPrijezd, DatumOdjezd, TypPokoje, CisloPokoje, Mobilni, PocetOsob, Options,
        JmenoSkupiny, SeznamHostu, Info, Cena, CenaUbyt, Mena, Priorita, CisloCeniku, CenaDle,
        Refresh, CasPrijezdu, CasOdjezdu, VybaveniPokoje, CisloPokladny, Navazuje, Predchazi,
        CENACIZ, KURZ, REC_DUZP, PUVTYP, SKUTTYP, STUTUR, LinkCisloPokoje, PocetOsobUK, VybSluz,
        POHLAVI, EXTERNALID, D1, D2, D3
      FROM REC_MM_REZERVACE WHERE CisloRezervace = :VStaraRezervace;
    DELETE FROM REC_MM_REZDET WHERE CisloRezervace = :VNovaRezervace;
    DELETE FROM TMP_SEM_TABLESYNCH WHERE SEMAPHORE_NAME = 'RPK';

    /* Main lines that reach past the date, each with its linked lines that do.
       Main lines are found by the reservation: a link of 0 is shared by all of them. */
    FOR SELECT ID FROM REC_MM_REZDET
        WHERE CisloRezervace = :VStaraRezervace AND COALESCE(Link, 0) = 0
          AND DatumDO > :IDatum
        INTO :VHlavniID
    DO
    BEGIN
      VNovyHlavniID = Gen_ID(REC_MM_RezDet, 1);
      INSERT INTO REC_MM_REZDET (ID, CisloRezervace, Link, PocetPeriod, DatumOD, DatumDO,
          KodRastru, TypSluzby, PocetOsob, Pocet, CisloSluzby, Cena, Mena, CisloKlienta, LOption,
          Nazev, DIZ, CenaCiz, Kurz, CenaMas, KurzMas, MenaMas, REC_DUZP)
        SELECT :VNovyHlavniID, :VNovaRezervace, Link, DatumDO - DatumOD, DatumOD, DatumDO,
          KodRastru, TypSluzby, PocetOsob, Pocet, CisloSluzby, Cena, Mena, CisloKlienta, LOption,
          Nazev, DIZ, CenaCiz, Kurz, CenaMas, KurzMas, MenaMas, REC_DUZP
        FROM REC_MM_REZDET WHERE ID = :VHlavniID;
      INSERT INTO REC_MM_REZDET (ID, CisloRezervace, Link, PocetPeriod, DatumOD, DatumDO,
          KodRastru, TypSluzby, PocetOsob, Pocet, CisloSluzby, Cena, Mena, CisloKlienta, LOption,
          Nazev, DIZ, CenaCiz, Kurz, CenaMas, KurzMas, MenaMas, REC_DUZP)
        SELECT Gen_ID(REC_MM_RezDet, 1), :VNovaRezervace, :VNovyHlavniID, DatumDO - DatumOD,
          DatumOD, DatumDO, KodRastru, TypSluzby, PocetOsob, Pocet, CisloSluzby, Cena, Mena,
          CisloKlienta, LOption, Nazev, DIZ, CenaCiz, Kurz, CenaMas, KurzMas, MenaMas, REC_DUZP
        FROM REC_MM_REZDET
        WHERE CisloRezervace = :VStaraRezervace AND Link = :VHlavniID AND DatumDO > :IDatum;
    END

    INSERT INTO REC_MM_RoomingList (ID, CisloRezervace, CisloKlienta, Luzko, TridaKlienta, Cenik)
      SELECT Gen_ID(REC_MM_RoomingList_Gen, 1), :VNovaRezervace, CisloKlienta, Luzko,
        TridaKlienta, Cenik
      FROM REC_MM_RoomingList WHERE CisloRezervace = :VStaraRezervace;

    UPDATE REC_MM_REZERVACE SET DatumPrijezd = :IDatum WHERE CisloRezervace = :VNovaRezervace;
    UPDATE REC_MM_REZERVACE SET DatumOdjezd = :IDatum WHERE CisloRezervace = :VStaraRezervace;
    IF (CAST('now' AS DATE) > :IDatum) THEN
      UPDATE REC_MM_REZERVACE SET Status = 10 WHERE CisloRezervace = :VStaraRezervace;
    ELSE
      UPDATE REC_MM_REZERVACE SET Status = 0
        WHERE CisloRezervace = :VNovaRezervace AND Status = 6;
  END
  SUSPEND;
END
