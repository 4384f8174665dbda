#pragma once
// The encoded script format: the plain script with every byte replaced through a fixed
// substitution table, no header and no trailer, the same length as the plain script.

#include <QString>
#include <array>

class CFileEncoder {
public:
    CFileEncoder();

    // Writes the encoded form of sSrcFile to sTargetFile (Windows-style paths). A source larger
    // than a script may be (MaxScriptBytes) is refused with error 7, and a target that is the
    // source itself (through a link or another spelling too) with error 75. An existing empty
    // target is written in place; any other is replaced whole once the new content is complete.
    void Encrypt(const QString& sSrcFile, const QString& sTargetFile) const;
    // Writes the plain form of the encoded file sSrcFile to sTargetFile.
    void Decrypt(const QString& sSrcFile, const QString& sTargetFile) const;

private:
    using Table = std::array<qint16, 256>;
    static void Transform(const QString& sSrcFile, const QString& sTargetFile, const Table& table);

    Table table_;
    Table inverse_;
};
