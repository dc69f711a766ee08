#pragma once

#include <QLatin1StringView>

// The labels that open the run log's entries, for the code that writes them
// and the tests that read them back. Readers line the entries up by the label,
// so its blanks are part of it; the odd widths of a few are as the log has
// always written them.
namespace loglabel {

inline constexpr QLatin1StringView Start{"SPUSTENI AKT.  | "};
inline constexpr QLatin1StringView Step1{"KROK 1         | "};
inline constexpr QLatin1StringView Step1b{"KROK 1b        | "};
inline constexpr QLatin1StringView Step2{"KROK 2         | "};
inline constexpr QLatin1StringView Step2b{"KROK 2b        | "};
inline constexpr QLatin1StringView Step2x{"KROK 2x         | "};
inline constexpr QLatin1StringView Step3{"KROK 3         | "};
inline constexpr QLatin1StringView Step3b{"KROK 3b        | "};
inline constexpr QLatin1StringView Step4{"KROK 4         | "};
inline constexpr QLatin1StringView Step4b{"KROK 4b         | "};
inline constexpr QLatin1StringView Step5{"KROK 5         | "};
inline constexpr QLatin1StringView Step5b{"KROK 5b        | "};
inline constexpr QLatin1StringView Step6{"KROK 6         | "};
inline constexpr QLatin1StringView Step7{"KROK 7         | "};
inline constexpr QLatin1StringView Step8{"KROK 8         | "};
inline constexpr QLatin1StringView FailedStatements{"CHYBNE PRIKAZY | "};
inline constexpr QLatin1StringView End{"KONEC          | "};

// 15 blanks and the bar: the rows of the stay and fee walk and the unattended line.
inline constexpr QLatin1StringView Row{"               | "};
// A row the walk left alone, and why.
inline constexpr QLatin1StringView LeftAlone{"VYNECHANO      | "};

inline constexpr QLatin1StringView Exec{"EXEC SQL       | "};
inline constexpr QLatin1StringView Select{"SELECT SQL     | "};
inline constexpr QLatin1StringView EngineError{"ENGINE ERROR   | "};
inline constexpr QLatin1StringView Unverified{"NEOVERENO SQL  | "};
inline constexpr QLatin1StringView LockWait{"CEKANI ZAMEK   | "};
inline constexpr QLatin1StringView Retry{"OPAKOVANI SQL  | "};

inline constexpr QLatin1StringView WrongServiceNumber{"ERROR CisloSluzby WRONG VALUE  | "};
inline constexpr QLatin1StringView WrongServiceName{"ERROR NazevSluzby WRONG VALUE  | "};
inline constexpr QLatin1StringView WrongPrice{"ERROR Cena WRONG VALUE  | "};

inline constexpr QLatin1StringView ConnectionFailed{"SPOJENI CHYBA  | "};
inline constexpr QLatin1StringView ConnectionLost{"SPOJENI ZTRAC. | "};
inline constexpr QLatin1StringView ConnectionBack{"SPOJENI OBNOV. | "};
inline constexpr QLatin1StringView ConnectionGivenUp{"SPOJENI NEOBN. | "};
inline constexpr QLatin1StringView Connections{"PRIPOJENI      | "};
inline constexpr QLatin1StringView OtherRun{"SOUBEZNA AKT.  | "};
inline constexpr QLatin1StringView Stopped{"PRERUSENO      | "};
inline constexpr QLatin1StringView Leftover{"ZBYTEK KOPIE   | "};
inline constexpr QLatin1StringView Backup{"ZALOHA         | "};
inline constexpr QLatin1StringView BackupFailed{"ZALOHA CHYBA   | "};
inline constexpr QLatin1StringView BackupFolder{"ZALOHA SLOZKA  | "};

} // namespace loglabel
