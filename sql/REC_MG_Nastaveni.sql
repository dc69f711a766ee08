CREATE or ALTER PROCEDURE REC_MG_Nastaveni (ICisloRezervace INTEGER, ICisloSluzby INTEGER,
    ISignum INTEGER)
RETURNS (OID INTEGER)
AS
  DECLARE VARIABLE VTypKurzu CHAR(2);
  DECLARE VARIABLE VHlavniID INTEGER;
  DECLARE VARIABLE VMena CHAR(3);
  DECLARE VARIABLE VMenaMas CHAR(3);
  DECLARE VARIABLE VPoplatekID INTEGER;
  DECLARE VARIABLE VCena NUMERIC(14,4);
  DECLARE VARIABLE VCenaCiz NUMERIC(14,4);
  DECLARE VARIABLE VCenaMas NUMERIC(14,4);
  DECLARE VARIABLE VKurz NUMERIC(14,4);
  DECLARE VARIABLE VKurzMas NUMERIC(14,4);
BEGIN
  /* Re-prices the fee line under each main line of the reservation from the
     fee template row (the negated service number) and marks the reservation. */
  OID = NULL;
  VTypKurzu = NULL;
  SELECT UDF_Right(HodnotaCZ, 2) FROM KVT_KONFIG WHERE ITEM = 'REC_CM_KurzNaUB'
    INTO :VTypKurzu;

  /* Main lines are found by the reservation: a link of 0 is shared by all of them. */
  FOR SELECT ID, Mena, MenaMas FROM REC_MM_REZDET
      WHERE CisloRezervace = :ICisloRezervace AND COALESCE(Link, 0) = 0
      INTO :VHlavniID, :VMena, :VMenaMas
  DO
  BEGIN
    VPoplatekID = 0;
    SELECT FIRST 1 ID FROM REC_MM_REZDET
      WHERE CisloRezervace = :ICisloRezervace AND Link = :VHlavniID
        AND CisloSluzby = :ICisloSluzby AND LOption NOT LIKE '%á%'
      INTO :VPoplatekID;

    FOR SELECT Cena FROM CISSLUZ WHERE CisloSluzby = -1 * :ICisloSluzby INTO :VCena DO
    BEGIN
      SELECT OCastkaCizi FROM REC_PrevedNaMenuTK(:ICisloSluzby, :VMena, :VCena, :VTypKurzu)
        INTO :VCenaCiz;
      SELECT OCastkaCizi FROM REC_PrevedNaMenuTK(:ICisloSluzby, :VMenaMas, :VCena, :VTypKurzu)
        INTO :VCenaMas;
      IF (VMena = VMenaMas) THEN
        VCenaMas = VCenaCiz;

      /* A price of 0 has no rate: the line keeps the one it has. */
      VKurz = NULL;
      VKurzMas = NULL;
      IF (VCenaCiz IS DISTINCT FROM 0) THEN
        VKurz = VCena / VCenaCiz;
      IF (VCenaMas IS DISTINCT FROM 0) THEN
        VKurzMas = VCena / VCenaMas;

      OID = Gen_ID(REC_MM_RezDet, 1);
      IF (VPoplatekID > 0) THEN
        UPDATE REC_MM_REZDET
          SET Cena = :VCena, CenaCiz = :VCenaCiz, CenaMas = :VCenaMas,
              Kurz = CASE WHEN :VCenaCiz = 0 THEN Kurz ELSE :VKurz END,
              KurzMas = CASE WHEN :VCenaMas = 0 THEN KurzMas ELSE :VKurzMas END
          WHERE CisloRezervace = :ICisloRezervace AND ID = :VPoplatekID
            AND MarkovanoDo IS NULL AND DatumOd >= '1.1.2022';
    END
  END

  UPDATE REC_MM_REZERVACE SET VybSluz = UDF_lrTrim(VybSluz) || 'á'
    WHERE CisloRezervace = :ICisloRezervace;
  SUSPEND;
END
