/*
 * Turns a GET result into words for people and logs. It is empty only for an answered 200. The
 * limits supply the time-out and the body size that the text cites.
 */
#include "platform/http/ResultText.h"

namespace http {

QString failureText(const Result& result, const Limits& limits)
{
    switch (result.outcome) {
    case Outcome::Answered:
        return result.status == 200 ? QString() : QStringLiteral("the server answered with status %1").arg(result.status);
    case Outcome::TimedOut:
        return QStringLiteral("no complete answer within %1 s").arg(limits.timeoutSeconds);
    case Outcome::NoAnswer:
        // get returns NoAnswer with no error text when it declines a redirect, so empty text names
        // that case.
        return result.errorText.isEmpty() ? QStringLiteral("no answer (a redirect elsewhere than http or https, or more than %1)").arg(MaxRedirects)
                                          : QStringLiteral("no answer: ") + result.errorText;
    case Outcome::TooLarge:
        return QStringLiteral("more than %1 bytes").arg(limits.maxBodyBytes);
    case Outcome::SinkFailed:
        return QStringLiteral("what arrived could not be kept");
    }
    // Reached only for a value outside the enum's cases.
    return {};
}

}  // namespace http
