#pragma once
// The encoded script format: the plain script with every byte replaced through a fixed
// substitution table, no header and no trailer, the same length as the plain script.

#include <QString>
#include <array>

class CFileEncoder {
public:
    CFileEncoder();

    // Writes the encoded form of sSrcFile to sTargetFile (Windows-style paths). A source larger
    // than a script may be (MaxScriptBytes) is refused with error 7.
    void Encrypt(const QString& sSrcFile, const QString& sTargetFile) const;
    // Writes the plain form of the encoded file sSrcFile to sTargetFile.
    void Decrypt(const QString& sSrcFile, const QString& sTargetFile) const;

private:
    using Table = std::array<qint16, 256>;
    static void Transform(const QString& sSrcFile, const QString& sTargetFile, const Table& table);

    Table table_;
    Table inverse_;
};
