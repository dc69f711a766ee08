#pragma once

#include "app/resend_policy.h"

#include <QString>

// The statements a run sends, each written once and with how it is recovered
// after a lost connection. Numbers and prices come checked (see sqltext.h).

// Counts the VAT rows of one rate.
Statement VatRateCount(int rate);
// Counts the catalogue rows with the fee service's number: "1" when it exists.
Statement FeeServiceCount(const QString &number);
// Inserts the fee name into the scratch table, which tells whether the
// database takes it.
Statement FeeNameProbe(const QString &name);

// The fee template is a copy of the fee service under the negated number.
Statement FeeTemplateCopy(const QString &number);
// Counts the template rows of the number: "1" when the copy is there. Also
// sent quietly, outside the run log.
QString FeeTemplateCountText(const QString &number);
Statement FeeTemplateRemoval(const QString &number);

// Which catalogue row the price goes to.
enum class PricedRow { Template, LiveService };
// Sets the price and clears the letters that block it from LOption.
Statement FeePricing(const QString &priceSqlText, const QString &number, PricedRow row);

// Installs one of the program's procedures; the text is CREATE OR ALTER.
Statement ProcedureInstall(const QString &text);

// The row calls of step 7.
Statement StaySplitCall(const QString &group, const QString &dateText);
Statement FeeCall(const QString &reservation, const QString &service);
