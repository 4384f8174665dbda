#pragma once
// Files and folders by Windows-style paths (see Drives.h): attributes, directory search,
// copies, deletions, temporary names and tree walks. Failures raise rt::RuntimeError.

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

namespace fs {

namespace attr {
inline constexpr std::uint32_t Normal = 0x00;
inline constexpr std::uint32_t ReadOnly = 0x01;   // the owner has no write bit
inline constexpr std::uint32_t Hidden = 0x02;     // the name starts with "."
inline constexpr std::uint32_t System = 0x04;     // never set on this platform
inline constexpr std::uint32_t Directory = 0x10;
inline constexpr std::uint32_t Archive = 0x20;
}  // namespace attr

struct DirEntry {
    QString name;            // bare name, as on disk
    std::uint32_t attributes = 0;
};

// GetAttr: the attributes of a file or folder; raises 53 "File not found" when it is missing.
std::uint32_t attributes(const QString& path);
// SetAttr with Normal: clears read-only (gives the owner a write bit); hidden and system are
// properties of the name here and stay.
void clearAttributes(const QString& path);

// The entries of one folder matching a pattern with "*" and "?" as Windows matches them
// (case-insensitive), "." and ".." included, hidden entries included (FindFirstFile/FindNextFile).
QList<DirEntry> enumerate(const QString& folder, const QString& pattern = QStringLiteral("*"));
// Dir(pattern, attributes): the entries that a pattern (folder part and name part) matches,
// without "." and "..": hidden and system entries are never found, folders only when
// `attributes` has attr::Directory, plain files always. An empty list when nothing matches or
// the folder is missing.
QList<DirEntry> search(const QString& pattern, std::uint32_t attributes = attr::Normal);

bool fileExists(const QString& path);    // a plain file (not a folder)
bool folderExists(const QString& path);

void makeFolder(const QString& path);        // MkDir: one level; raises 75 when it exists or fails
void makeFolderPath(const QString& path);    // every missing level
void removeFolder(const QString& path);      // RmDir: the folder must be empty; raises 75
void deleteFile(const QString& path);        // Kill: a wildcard name deletes every match; raises 53
// FileCopy: overwrites the target; raises 53 for a missing source, 70 when it cannot write.
void copyFile(const QString& source, const QString& target);
// Depth-first walk below a folder, never following symbolic links (a link is an entry, not a
// folder). The callback gets the entry's host path and whether it is a folder; folders come
// after their contents.
void walkTree(const QString& folder, const std::function<void(const QString& hostPath, bool isFolder)>& visit);

// The temporary folder: TEMP, TMP or TMPDIR, else /tmp; Windows form with a trailing separator.
QString tempFolder();
// GetTempFileName: a new empty file "<prefix><hex digits>.tmp" in `folder`, created
// exclusively with mode 0600; its Windows path. Raises 75 when it cannot be created.
QString createTempFile(const QString& folder, const QString& prefix);

}  // namespace fs
