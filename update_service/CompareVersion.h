#pragma once
// How the batch update service decides that an offered version is newer than the installed one.

#include <QString>

// 1 when the offered version is newer, -1 when it is older, 0 when they count as equal. Both
// are split at "."; the installed version gets empty parts up to the offered one's count, and
// parts beyond the offered version's last are not compared. Each part is a string of decimal
// digits of any length: an empty part is 0 and leading zeros do not count. A part with anything
// else raises the run-time error 13 "Type mismatch". An empty offered version is never newer.
int CompareVersion(const QString& offered, const QString& installed);
