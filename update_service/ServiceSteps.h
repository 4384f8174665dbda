#pragma once
// The steps that both update service classes take the same way: reading the offers of a
// version-check document, the resume entry's auto-run text, CheckUpdates, the service's error
// box and the wait on a playing installation.

#include "update_service/SetupPlayerRun.h"

#include <QDomDocument>
#include <QList>
#include <QString>
#include <QStringList>

namespace sysrefresh {

// The resume entry's name and command line; none unless the auto-run text holds "||".
struct AutoRun {
    explicit AutoRun(const QString& text) : parts(text.split(QStringLiteral("||"))) {}
    bool wanted() const { return parts.size() >= 2; }
    const QString& valueName() const { return parts[0]; }
    const QString& commandLine() const { return parts[1]; }

    QStringList parts;
};

// Elements nested deeper than this make a document malformed: the service's documents are a few
// levels deep, and the DOM parser's time grows faster than the nesting.
inline constexpr int MaxDocumentDepth = 64;

// Loads the text into the document. Empty when it parsed, else why not ("MESSAGE (line L, column
// C)"); a document nested deeper than MaxDocumentDepth is refused before it is parsed.
QString loadDocument(QDomDocument& document, const QString& text);

// "VERSIONCHECK/LIST": the LIST children of the root, when the root is VERSIONCHECK.
QList<QDomElement> offeredVersions(const QDomDocument& document);

// The text of a child element, without surrounding white space; a missing element is a
// run-time error, as reading the text of nothing is.
QString childText(const QDomElement& parent, const QString& name);

// Whether the offer has a REBOOT whose text is exactly "TRUE".
bool endsRunAfter(const QDomElement& list);

// CheckUpdates (REG_DWORD) of the client code's provider key, which must exist.
void setCheckUpdates(const QString& clientCode, int value);

// A system-modal critical box with OK, titled for the client code.
void showError(const QString& clientCode, const QString& text);

// Why an installation failed, as one line "SysRefresh: " and the reason on standard error, so
// that the cause is seen beside the failure's box; nothing for an empty reason.
void reportFailureReason(const QString& reason);

// The wait on an installation as the service runs it: the splash goes once the player has
// opened it, and the checks follow the service's pause.
SetupPlayerRun::PlayerWait playerWait();

}  // namespace sysrefresh
