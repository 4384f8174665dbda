#include "components/setup_player/SignedPackage.h"

#include "components/setup_player/PlayerErrors.h"
#include "platform/http/HttpGet.h"
#include "platform/trust/TrustedKeys.h"

namespace setup_player {

namespace {

// A signature line is short; anything much longer is no signature.
constexpr qint64 MaxSignatureBytes = 4096;

struct Fetched {
    http::Result result;
    QByteArray body;
};

Fetched fetch(const QString& url, qint64 maxBytes)
{
    Fetched fetched;
    fetched.result = http::get(QUrl(url), {FetchTimeoutSeconds, maxBytes}, [&fetched](QByteArrayView part) {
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
    case http::Outcome::TooLarge:
    case http::Outcome::SinkFailed:
        break;
    }
    return PlayerError::OpenFailed;
}

}  // namespace

SignedPackage fetchSignedPackage(const QString& url)
{
    if (!http::isFetchable(QUrl(url)))
        return {PlayerError::OpenFailed, {}};
    Fetched package = fetch(url, MaxPackageBytes);
    if (const qint32 error = errorOf(package.result))
        return {error, {}};

    const Fetched signature = fetch(url + trust::SignatureSuffix, MaxSignatureBytes);
    const http::Outcome outcome = signature.result.outcome;
    if (outcome == http::Outcome::Answered || outcome == http::Outcome::TooLarge) {
        // Whatever the server gives instead of a signature, the package stays unsigned.
        if (errorOf(signature.result) != PlayerError::None || !trust::isTrustedSignature(package.body, signature.body))
            return {PlayerError::NotPermitted, {}};
        return {PlayerError::None, std::move(package.body)};
    }
    return {errorOf(signature.result), {}};
}

}  // namespace setup_player
