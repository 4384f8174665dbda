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

// The error numbers that more than one module raises, with their standard descriptions.
namespace err {
inline constexpr int TypeMismatch = 13;         // "Type mismatch"
inline constexpr int Overflow = 6;              // "Overflow"
inline constexpr int FileNotFound = 53;         // "File not found"
inline constexpr int BadFileNameOrNumber = 52;  // "Bad file name or number"
inline constexpr int FileAlreadyExists = 58;    // "File already exists"
inline constexpr int DeviceUnavailable = 68;    // "Device unavailable"
inline constexpr int PermissionDenied = 70;     // "Permission denied"
inline constexpr int PathFileAccessError = 75;  // "Path/File access error"
inline constexpr int PathNotFound = 76;         // "Path not found"
inline constexpr int CantCreateObject = 429;    // "ActiveX component can't create object"
inline constexpr int NoSuchMember = 438;        // "Object doesn't support this property or method"
}  // namespace err

}  // namespace rt
