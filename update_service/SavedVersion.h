#pragma once
// The Version value of a client code's provider key as it stood before an installation, so that
// a failed installation leaves the version it found: the next run offers the same version again.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

class SavedVersion {
public:
    // Reads the value as the store keeps it (its type, bytes and characters), or that there is none.
    explicit SavedVersion(const QString& clientCode);

    // Writes it back as read, or deletes the value when there was none. Empty when done, else why not.
    QString restore() const;

private:
    QString clientCode_;
    bool existed_ = false;
    std::uint32_t type_ = 0;
    QByteArray data_;
    std::optional<QString> text_;
};
