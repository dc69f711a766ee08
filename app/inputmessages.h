#pragma once

#include <QString>

// The messages of a failed input check, one per input, as the operator reads
// them whether the input was typed or given on the command line.

inline QString FeeServiceNumberInvalidMessage()
{
    return QStringLiteral(
        "Nesprávně vyplněné pole \"Platné číslo služby pro položku Magistrátní poplatek\"");
}

inline QString FeeNameInvalidMessage()
{
    return QStringLiteral("Nesprávně vyplněné pole \"Přejmenovat Magistrátní poplatek na\"");
}

inline QString FeePriceInvalidMessage()
{
    return QStringLiteral("Nesprávně vyplněné pole \"Nastavit cenu na\"");
}
