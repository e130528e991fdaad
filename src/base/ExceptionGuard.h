#pragma once

#include <exception>
#include <string>
#include <utility>

#include <QString>

// The program's own run-time errors. Accessors that could meet a missing object, an index out of range
// or a value of the wrong kind check and throw these, since C++ cannot catch a null dereference.
class RuntimeError : public std::exception {
public:
    explicit RuntimeError(QString message) : m_message(std::move(message)), m_bytes(m_message.toStdString()) {}
    const char *what() const noexcept override { return m_bytes.c_str(); }
    const QString &message() const { return m_message; }
    virtual int number() const { return 0; }
    // The name a guard logs ("Nil Object Exception" ...).
    virtual QString kindName() const = 0;

private:
    QString m_message;
    std::string m_bytes;
};

class NilObjectException : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
    QString kindName() const override { return QStringLiteral("Nil Object Exception"); }
};

class OutOfBoundsException : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
    QString kindName() const override { return QStringLiteral("Out of Bounds Exception"); }
};

class TypeMismatchException : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
    QString kindName() const override { return QStringLiteral("Type Mismatch Exception"); }
};

class IllegalCastException : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
    QString kindName() const override { return QStringLiteral("Illegal cast Exception"); }
};

class StackOverflowException : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
    QString kindName() const override { return QStringLiteral("Stack overflow Exception"); }
};

namespace ExceptionGuardDetail {
void report(const QString &location, const QString &kindName);
}

// Runs body; one of the run-time errors above is logged at location ("[Main] Prefs_Load (method)")
// and the neutral result is returned. Any other error passes on.
template <typename Result, typename Body>
Result ExceptionGuard(const QString &location, Result neutral, Body &&body)
{
    try {
        return body();
    } catch (const RuntimeError &e) {
        ExceptionGuardDetail::report(location, e.kindName());
        return neutral;
    }
}

template <typename Body>
void ExceptionGuard(const QString &location, Body &&body)
{
    try {
        body();
    } catch (const RuntimeError &e) {
        ExceptionGuardDetail::report(location, e.kindName());
    }
}
