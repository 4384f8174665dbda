#pragma once
// A component library loaded at run time; it stays loaded while this object lives. The
// loader counts loads of one file, so each object may hold its own. (QLibrary shares one load
// between instances in ways that an unload of one of them can end early.)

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
