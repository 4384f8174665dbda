#pragma once
// A component library loaded at run time. Once loaded it is never unloaded, so nothing it made
// (a text, an exception, an object's code) can outlive its code.

#include <QString>

namespace com {

class Library {
public:
    explicit Library(const QString& hostPath);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    // Why the library could not be loaded.
    const QString& errorString() const { return error_; }
    void* resolve(const char* symbol) const;

private:
    void* handle_ = nullptr;
    QString error_;
};

}  // namespace com
