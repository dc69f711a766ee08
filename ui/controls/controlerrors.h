#pragma once

#include <QString>
#include <stdexcept>

// A control refused a value; what() is the message the operator sees.
class EControlError : public std::runtime_error {
public:
    explicit EControlError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// An operation that the control's current state does not allow.
class EInvalidOperation : public EControlError {
public:
    using EControlError::EControlError;
};
