#include "web_server/FormFieldScan.h"

#include "platform/text/Ansi.h"
#include "platform/text/VbString.h"
#include "web_server/CStringList.h"
#include "web_server/Request.h"
#include "web_server/UrlDecoding.h"

namespace web {

namespace {

// Whether the bytes `raw` decode to the text `folded` (lower case), without regard to case.
bool decodesTo(QByteArrayView raw, QStringView folded)
{
    qsizetype matched = 0;
    bool same = true;
    url::forEachDecoded(raw, [&](QChar ch) {
        same = same && matched < folded.size() && ch.toLower() == folded[matched];
        ++matched;
    });
    return same && matched == folded.size();
}

}  // namespace

FormFieldScan::FormFieldScan(QString key)
    : key_(std::move(key)),
      folded_(text::toLower(key_)),
      lower_(folded_.isEmpty() ? '\0' : folded_.front().toLatin1()),
      upper_(folded_.isEmpty() ? '\0' : folded_.front().toUpper().toLatin1())
{
}

void FormFieldScan::read(QByteArrayView body)
{
    for (qsizetype i = read_; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '&') {
            if (pending_ >= 0)
                take(body.sliced(pending_, i - pending_));
            pending_ = -1;
        } else if ((i == 0 || body[i - 1] == '&') && (c == lower_ || c == upper_ || c == '%')) {
            pending_ = i;
        }
    }
    read_ = body.size();
}

QString FormFieldScan::text(QByteArrayView body)
{
    if (!complete_) {
        read(body);
        // The last pair ends with the body, less the line break a client may end it with.
        if (pending_ >= 0) {
            const qsizetype end = body.size() - (body.endsWith("\r\n") ? 2 : 0);
            if (end > pending_)
                take(body.sliced(pending_, end - pending_));
        }
        complete_ = true;
    }
    if (failure_)
        throw *failure_;
    return found_.text(key_);
}

void FormFieldScan::take(QByteArrayView pair)
{
    if (failure_)
        return;
    // Each character of the key is one byte, or an escape of three.
    const qsizetype equals = pair.indexOf('=');
    if (equals < folded_.size() || equals > 3 * folded_.size())
        return;
    try {
        if (!decodesTo(pair.first(equals), folded_))
            return;
        const QByteArrayView value = pair.sliced(equals + 1);
        // One value past the most a list joins already makes the field read as none: later
        // values are only checked, so that a form of nothing but the field costs no more than
        // its bytes.
        if (++values_ > CStringList::MaxJoined + 1)
            url::forEachDecoded(value, [](QChar) {});
        else
            found_.addValue(Request::URLDecode(text::fromAnsi(value)), Request::URLDecode(text::fromAnsi(pair.first(equals))));
    } catch (const rt::RuntimeError& error) {
        failure_ = error;
    }
}

}  // namespace web
