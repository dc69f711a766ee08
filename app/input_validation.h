#pragma once

#include <QString>

class D08MainObjects;
class StatementRunner;
class UpdateOperator;

// The input check at the start of a run, and the fee service number and price
// as the run's statements take them: as typed, or as validated at the start
// when the field no longer holds a valid text.
class InputValidation {
public:
    InputValidation(D08MainObjects &objects, UpdateOperator &ui, StatementRunner &runner);

    // Checks the fee service number, the fee name and the price against the
    // database; reports the first failure to the operator and the log.
    bool ValidateInputs();

    // The fee service number for a statement: the field's text as typed, or
    // the text validated at the start of the run when the field no longer holds
    // a positive whole number.
    QString feeServiceNumberTyped() const;
    QString feeServiceNumberTrimmed() const;
    // The price as SQL number text, with the same fallback.
    QString priceSqlText() const;

private:
    D08MainObjects &o;
    UpdateOperator &m_ui;
    StatementRunner &m_runner;
    QString m_validNumberText;
    QString m_validPriceText;
};
