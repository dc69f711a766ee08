/* Base data every hotel database carries: the service catalogue, the
   configuration items, the exchange rates and the VAT rates. */

INSERT INTO CISSLUZ (CisloSluzby, NazevSluzby, PocetOsob, TypPokoje, TypSluzby, KodRastru, Cena, DIZ,
                     LOption, Cena1, Cena2, Cena3, Cena4, VatDPH, Provize, Platny, KodSluz,
                     CS_BezDPH, Extra_Code, Skladba_Proc)
  VALUES (100, 'Ubytování', 2, 'DBL', 1, 'UB', 1800, 0, 'U', 1800, 1500, 1200, 2200, 10, 0, 1,
          'UBYT', 1636.3636, NULL, 100);
INSERT INTO CISSLUZ (CisloSluzby, NazevSluzby, PocetOsob, TypSluzby, KodRastru, Cena, DIZ, LOption,
                     Cena1, VatDPH, Platny, KodSluz, CS_BezDPH, Skladba_Proc)
  VALUES (110, 'Snídaně', 1, 2, 'SN', 250, 0, 'S', 250, 15, 1, 'SNID', 217.3913, 100);
INSERT INTO CISSLUZ (CisloSluzby, NazevSluzby, PocetOsob, TypSluzby, KodRastru, Cena, DIZ, LOption,
                     Cena1, VatDPH, Platny, KodSluz, CS_BezDPH, Skladba_Proc)
  VALUES (120, 'Polopenze', 1, 2, 'PP', 450, 0, 'S', 450, 15, 1, 'POLO', 391.3043, 100);
INSERT INTO CISSLUZ (CisloSluzby, NazevSluzby, PocetOsob, TypSluzby, KodRastru, Cena, DIZ, LOption,
                     Cena1, VatDPH, Platny, KodSluz, CS_BezDPH, Skladba_Proc)
  VALUES (200, 'Parkování', 1, 3, 'PK', 350, 0, 'P', 350, 21, 1, 'PARK', 289.2562, 100);
INSERT INTO CISSLUZ (CisloSluzby, NazevSluzby, PocetOsob, TypSluzby, KodRastru, Cena, DIZ, LOption,
                     Cena1, VatDPH, Platny, KodSluz, CS_BezDPH, Skladba_Proc)
  VALUES (300, 'Minibar', 1, 4, 'MB', 0, 0, NULL, 0, 21, 1, 'MINI', 0, 100);
INSERT INTO CISSLUZ (CisloSluzby, NazevSluzby, PocetOsob, TypSluzby, KodRastru, Cena, DIZ, LOption,
                     Cena1, VatDPH, Platny, KodSluz, CS_BezDPH, Skladba_Proc)
  VALUES (310, 'Pes', 1, 4, 'PS', 150, 0, 'P', 150, 21, 1, 'PES', 123.9669, 100);
INSERT INTO CISSLUZ (CisloSluzby, NazevSluzby, PocetOsob, TypSluzby, KodRastru, Cena, DIZ, LOption,
                     Cena1, Cena2, Cena3, Cena4, VatDPH, Provize, Platny, KodSluz, CS_BezDPH,
                     Extra_Code, Skladba_Proc)
  VALUES (801, 'Magistrátní poplatek', 1, 8, 'MP', 21, 1, 'QcP', 21, 21, 21, 21, 0, 0, 1, 'MAGP',
          21, 'MPOPL', 0);

INSERT INTO KVT_KONFIG (ITEM, HodnotaCZ, Popis)
  VALUES ('REC_CM_KurzNaUB', 'KURZ_PR', 'Typ kurzu pro přepočet ubytování');
INSERT INTO KVT_KONFIG (ITEM, HodnotaCZ, Popis)
  VALUES ('REC_CM_Mena', 'CZK', 'Národní měna');
INSERT INTO KVT_KONFIG (ITEM, HodnotaCZ, Popis)
  VALUES ('HOTEL_NAZEV', 'Hotel Velmora Praha', 'Název hotelu');

/* Rates in CZK per Mnozstvi units: national bank (NB), buying (NA), selling (PR). */
INSERT INTO REC_KURZY (Mena, TypKurzu, Mnozstvi, Kurz) VALUES ('CZK', 'NB', 1, 1);
INSERT INTO REC_KURZY (Mena, TypKurzu, Mnozstvi, Kurz) VALUES ('CZK', 'NA', 1, 1);
INSERT INTO REC_KURZY (Mena, TypKurzu, Mnozstvi, Kurz) VALUES ('CZK', 'PR', 1, 1);
INSERT INTO REC_KURZY (Mena, TypKurzu, Mnozstvi, Kurz) VALUES ('EUR', 'NB', 1, 24.86);
INSERT INTO REC_KURZY (Mena, TypKurzu, Mnozstvi, Kurz) VALUES ('EUR', 'NA', 1, 24.2);
INSERT INTO REC_KURZY (Mena, TypKurzu, Mnozstvi, Kurz) VALUES ('EUR', 'PR', 1, 25.5);
INSERT INTO REC_KURZY (Mena, TypKurzu, Mnozstvi, Kurz) VALUES ('USD', 'NB', 1, 21.95);
INSERT INTO REC_KURZY (Mena, TypKurzu, Mnozstvi, Kurz) VALUES ('USD', 'PR', 1, 22.5);
INSERT INTO REC_KURZY (Mena, TypKurzu, Mnozstvi, Kurz) VALUES ('GBP', 'NB', 1, 29.59);
INSERT INTO REC_KURZY (Mena, TypKurzu, Mnozstvi, Kurz) VALUES ('HUF', 'NB', 100, 6.74);

INSERT INTO fbs_vat (vat_code, vat_rate, description) VALUES ('0', 0, 'Osvobozeno');
INSERT INTO fbs_vat (vat_code, vat_rate, description) VALUES ('10', 10, 'Druhá snížená sazba');
INSERT INTO fbs_vat (vat_code, vat_rate, description) VALUES ('15', 15, 'První snížená sazba');
INSERT INTO fbs_vat (vat_code, vat_rate, description) VALUES ('21', 21, 'Základní sazba');
COMMIT;
