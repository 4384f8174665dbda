#pragma once
// The one exception type of the system: a run-time error with a number and a description,
// as a script or component sees it. Raised by any layer, caught where a routine handles
// its own failures.

#include <QString>
#include <exception>

namespace rt {

class RuntimeError : public std::exception {
public:
    RuntimeError(int number, QString description, QString source = {})
        : number_(number), description_(std::move(description)), source_(std::move(source)),
          what_(description_.toUtf8()) {}

    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const QString& source() const noexcept { return source_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    int number_;
    QString description_;
    QString source_;
    QByteArray what_;
};

// The run-time error numbers that the system raises, each with its standard description in
// standardDescription: a number is never written anywhere else.
namespace err {
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int TypeMismatch = 13;
inline constexpr int ErrorLoadingDll = 48;
inline constexpr int BadFileNameOrNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int ObjectNotSet = 91;
inline constexpr int InvalidPropertyValue = 380;
inline constexpr int CantCreateObject = 429;
inline constexpr int NoAutomationInterface = 430;
inline constexpr int NoSuchMember = 438;
inline constexpr int DllEntryPointNotFound = 453;
inline constexpr int DialogCancelled = 32755;
inline constexpr int WrongConnectionState = 40006;
}  // namespace err

// The standard description of one of the numbers above ("" for any other number).
inline QString standardDescription(int number)
{
    switch (number) {
    case err::InvalidProcedureCall: return QStringLiteral("Invalid procedure call or argument");
    case err::Overflow: return QStringLiteral("Overflow");
    case err::OutOfMemory: return QStringLiteral("Out of memory");
    case err::SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case err::TypeMismatch: return QStringLiteral("Type mismatch");
    case err::ErrorLoadingDll: return QStringLiteral("Error in loading DLL");
    case err::BadFileNameOrNumber: return QStringLiteral("Bad file name or number");
    case err::FileNotFound: return QStringLiteral("File not found");
    case err::FileAlreadyExists: return QStringLiteral("File already exists");
    case err::DeviceUnavailable: return QStringLiteral("Device unavailable");
    case err::PermissionDenied: return QStringLiteral("Permission denied");
    case err::PathFileAccessError: return QStringLiteral("Path/File access error");
    case err::PathNotFound: return QStringLiteral("Path not found");
    case err::ObjectNotSet: return QStringLiteral("Object variable or With block variable not set");
    case err::InvalidPropertyValue: return QStringLiteral("Invalid property value");
    case err::CantCreateObject: return QStringLiteral("ActiveX component can't create object");
    case err::NoAutomationInterface:
        return QStringLiteral("Class does not support Automation or does not contain expected interface");
    case err::NoSuchMember: return QStringLiteral("Object doesn't support this property or method");
    case err::DllEntryPointNotFound: return QStringLiteral("Can't find DLL entry point");
    case err::DialogCancelled: return QStringLiteral("The dialog was cancelled");
    case err::WrongConnectionState:
        return QStringLiteral("Wrong protocol or connection state for the requested transaction or request");
    default: return {};
    }
}

// The error with its standard description, followed by ": " and `name` when one is given.
inline RuntimeError error(int number, const QString& name = {})
{
    QString description = standardDescription(number);
    if (!name.isEmpty())
        description += QLatin1String(": ") + name;
    return RuntimeError(number, description);
}

// Throws that error.
[[noreturn]] inline void raise(int number, const QString& name = {}) { throw error(number, name); }

}  // namespace rt
