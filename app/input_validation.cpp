#include "app/input_validation.h"

#include "app/d08_objects.h"
#include "app/fee_rules.h"
#include "app/inputmessages.h"
#include "app/loglabels.h"
#include "app/operator.h"
#include "app/run_statements.h"
#include "app/sqltext.h"
#include "app/statement_runner.h"
#include "platform/cp1250.h"

using Input = UpdateOperator::Input;

InputValidation::InputValidation(D08MainObjects &objects, UpdateOperator &ui,
                                 StatementRunner &runner)
    : o(objects), m_ui(ui), m_runner(runner)
{
}

bool InputValidation::ValidateInputs()
{
    bool numberValid = false;
    bool nameValid = false;
    bool priceValid = false;

    // Anything but a positive whole number would be pasted into SQL text, so
    // such a text never reaches the database.
    const QString number = m_ui.inputText(Input::FeeServiceNumber);
    if (IsFeeServiceNumberText(number))
        numberValid = FeeServiceCountFound(m_runner.SelectValue(FeeServiceCount(number)));

    // A character the database's code page lacks would be stored as "?".
    const QString name = o.EditName;
    nameValid =
        fitsCp1250(name) && m_runner.ExecStatement(FeeNameProbe(name)) && FeeNameHasText(name);

    const QString price = m_ui.inputText(Input::FeePrice);
    priceValid = IsPriceInRange(price);
    // A message box may wait for the operator next.
    o.Database1.EndTransactions();

    if (!numberValid) {
        m_ui.showPlainMessage(FeeServiceNumberInvalidMessage());
        m_runner.WriteLog(loglabel::WrongServiceNumber);
        m_ui.focusInput(Input::FeeServiceNumber);
        return false;
    }
    if (!nameValid) {
        m_ui.showPlainMessage(FeeNameInvalidMessage());
        m_runner.WriteLog(loglabel::WrongServiceName);
        return false;
    }
    if (!priceValid) {
        m_ui.showPlainMessage(FeePriceInvalidMessage());
        m_runner.WriteLog(loglabel::WrongPrice);
        m_ui.focusInput(Input::FeePrice);
        return false;
    }
    m_validNumberText = number;
    m_validPriceText = price;
    return true;
}

QString InputValidation::feeServiceNumberTyped() const
{
    // The fields stay editable during a run and every statement reads them
    // anew; a text that stopped being a whole number must not reach the SQL.
    const QString typed = m_ui.inputText(Input::FeeServiceNumber);
    return IsFeeServiceNumberText(typed) ? typed : m_validNumberText;
}

QString InputValidation::feeServiceNumberTrimmed() const
{
    return TrimControl(feeServiceNumberTyped());
}

QString InputValidation::priceSqlText() const
{
    const QString text = SqlNumberText(m_ui.inputText(Input::FeePrice));
    return text.isEmpty() ? SqlNumberText(m_validPriceText) : text;
}
