/*
 * Fetches a package and then its signature file over http or https, maps each transfer outcome to
 * a PlayerError code, and checks the signature against the bytes, the URL's file name and the
 * offer. Checks run in order and stop at the first failure: the offer, the URL scheme, the
 * package, the signature file, then the verdict. A failure carries only a code and a reason led by
 * the URL that failed, and the bytes come back only after a trusted verdict.
 */
#include "components/setup_player/SignedPackage.h"

#include "components/setup_player/PlayerErrors.h"
#include "platform/http/HttpGet.h"
#include "platform/http/QuietWatch.h"
#include "platform/http/ResultText.h"
#include "platform/trust/SignatureCheck.h"
#include "platform/ui/Dialogs.h"

namespace setup_player {

namespace {

struct Fetched {
    http::Result result;
    http::Limits limits;
    QByteArray body;
};

// The sink keeps every part and never refuses one; the size cap travels in limits, which callers
// also need to word a failure.
Fetched fetch(const QString& url, qint64 maxBytes)
{
    Fetched fetched;
    fetched.limits = {FetchTimeoutSeconds, maxBytes};
    if (ui::mode() == ui::Mode::Unattended)
        fetched.limits.onQuiet = http::quietNoticeOnStandardError();
    fetched.result = http::get(QUrl(url), fetched.limits, [&fetched](QByteArrayView part) {
        fetched.body.append(part);
        return true;
    });
    return fetched;
}

// Why a fetch gave no body, as the player reports it; 0 when it did.
qint32 errorOf(const http::Result& result)
{
    switch (result.outcome) {
    case http::Outcome::Answered:
        // Example: 404 gives UrlNotFound, 401 or 403 AccessDenied, and any other status, such as
        // 500, OpenFailed.
        switch (result.status) {
        case 200: return PlayerError::None;
        case 404: return PlayerError::UrlNotFound;
        case 401:
        case 403: return PlayerError::AccessDenied;
        default: return PlayerError::OpenFailed;
        }
    case http::Outcome::TimedOut:
        return PlayerError::OpenTimedOut;
    case http::Outcome::NoAnswer:
        return result.error == QNetworkReply::HostNotFoundError ? PlayerError::HostNotFound : PlayerError::OpenFailed;
    // A body over its cap or a refused sink falls through to OpenFailed.
    case http::Outcome::TooLarge:
    case http::Outcome::SinkFailed:
        break;
    }
    return PlayerError::OpenFailed;
}

SignedPackage failed(qint32 error, const QString& url, const QString& why)
{
    return {error, url + QLatin1String(": ") + why, {}};
}

}  // namespace

SignedPackage fetchSignedPackage(const QString& url, const Offer& offer)
{
    // An offer without a client code or version would leave the signature's binding unchecked.
    if (offer.clientCode.trimmed().isEmpty() || offer.version.trimmed().isEmpty())
        return failed(PlayerError::NotPermitted, url,
                      QStringLiteral("no package is installed without the client code and version it is offered for "
                                     "(ExpectedClientCode \"%1\", ExpectedVersion \"%2\")")
                          .arg(offer.clientCode, offer.version));
    if (!http::isFetchable(QUrl(url)))
        return failed(PlayerError::OpenFailed, url, QStringLiteral("not an http or https URL"));
    Fetched package = fetch(url, MaxPackageBytes);
    // Any nonzero code means no usable package, so the signature is never fetched.
    if (const qint32 error = errorOf(package.result))
        return failed(error, url, http::failureText(package.result, package.limits));

    const QString signatureUrl = url + trust::SignatureSuffix;
    const Fetched signature = fetch(signatureUrl, trust::MaxSignatureFileBytes);
    const http::Outcome outcome = signature.result.outcome;
    // Only when the server answered or sent too much is a failure treated as a refused signature;
    // a time-out or lost connection on the .sig keeps its own transfer code through the last line.
    if (outcome == http::Outcome::Answered || outcome == http::Outcome::TooLarge) {
        // Whatever the server gives instead of a signature, the package stays unsigned.
        if (errorOf(signature.result) != PlayerError::None)
            return failed(PlayerError::NotPermitted, signatureUrl, http::failureText(signature.result, signature.limits));
        // The name it is published under is the one the URL gives, wherever redirects lead.
        const trust::Verdict verdict =
            trust::checkSignature(package.body, signature.body, {QUrl(url).fileName(), offer.clientCode, offer.version});
        if (!verdict.trusted())
            return failed(PlayerError::NotPermitted, url, verdict.why);
        return {PlayerError::None, {}, std::move(package.body)};
    }
    return failed(errorOf(signature.result), signatureUrl, http::failureText(signature.result, signature.limits));
}

}  // namespace setup_player
