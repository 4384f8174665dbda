/*
 * Fills a Request from the text of a request. ParseRequest splits it at the first blank line,
 * keeps what follows as the body and passes the head on. ParseHead turns any run-time error raised
 * while parsing into NotHandled, so a malformed head never escapes as an exception. The head
 * yields IF_MODIFIED_SINCE, REQUEST_METHOD, QUERY_STRING and URL as server variables, and the
 * query's pairs go into queryString. The form is parsed on its first read, formField can answer
 * from the body's bytes without that parse, and BinaryRead turns the form off for the rest of the
 * request.
 */
#include "web_server/Request.h"

#include "platform/com/Com.h"
#include "platform/error/RuntimeError.h"
#include "platform/text/Ansi.h"
#include "platform/text/VbString.h"
#include "web_server/FormFieldScan.h"
#include "web_server/UrlDecoding.h"

namespace web {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// A 0-based position as the 1-based 16-bit position the parsing counts in.
void checkPosition16(qsizetype position)
{
    // An index of -1 (not found) passes. Index 32766 is position 32767 and passes; index 32767
    // raises Overflow.
    if (position + 1 > 32767)
        rt::raise(rt::err::Overflow);
}

// Adds the decoded "key=value" pairs of `text` split at "&" to `into`; pieces without "=" are
// passed over.
void addPairs(QStringView text, CRequestDictionary& into)
{
    for (QStringView piece : text.split(u'&')) {
        const qsizetype equals = piece.indexOf(u'=');
        // Only the index of "=" is checked, so a long piece without one passes and is skipped.
        checkPosition16(equals);
        if (equals < 0)
            continue;
        // addValue takes the value first and then the key. A bad escape on either side raises out
        // of addPairs.
        into.addValue(Request::URLDecode(piece.sliced(equals + 1)), Request::URLDecode(piece.first(equals)));
    }
}

}  // namespace

Request::Request(QObject* parent)
    : QObject(parent),
      form_(std::make_shared<CRequestDictionary>()),
      queryString_(std::make_shared<CRequestDictionary>()),
      serverVariables_(std::make_shared<CRequestDictionary>())
{
}

Request::~Request() = default;

QString Request::URLDecode(QStringView text)
{
    QString result;
    // The input length is an upper bound, since each escape or "+" decodes to one character.
    result.reserve(text.size());
    url::forEachDecoded(text, [&result](QChar ch) { result += ch; });
    return result;
}

qint16 Request::ParseRequest(QString& request)
{
    // For example, in "GET / HTTP/1.1\r\n\r\nabc" the blank line starts at 14, so the body is
    // "abc", TotalBytes is 3, and the head passed on ends with the blank line.
    const qsizetype blankLine = request.indexOf(QStringLiteral("\r\n\r\n"));
    if (blankLine < 0)
        return NotHandled;
    // Body and TotalBytes are set before the head is parsed, so they stand even when the head
    // gives NotHandled.
    const QString body = request.sliced(blankLine + 4);
    setTotalBytes(qint32(body.size()));
    setBody(body);
    return ParseHead(QStringView(request).first(blankLine + 4));
}

qint16 Request::ParseHead(QStringView head)
{
    // Only the text before the blank line is parsed, so splitting it leaves no empty trailing
    // lines.
    const qsizetype blankLine = head.indexOf(QStringLiteral("\r\n\r\n"));
    if (blankLine < 0)
        return NotHandled;
    try {
        return parseHead(head.first(blankLine));
    } catch (const rt::RuntimeError&) {
        return NotHandled;
    }
}

void Request::setBodyBytes(const QByteArray& body)
{
    setTotalBytes(qint32(body.size()));
    setBody(body);
}

qint16 Request::parseHead(QStringView head)
{
    // split always gives at least one element, so first() always exists.
    const QStringList lines = head.toString().split(CrLf);
    const QString& requestLine = lines.first();
    // Three upper-cased letters decide the method: "get" is GET, and any method that begins with
    // POS is POST.
    const QString method = text::toUpper(text::left(requestLine, 3));

    // Each header line before If-Modified-Since must have a colon, or the head raises and
    // ParseHead returns NotHandled. The loop stops at the first If-Modified-Since, so only its
    // value is recorded and the lines after it are not checked.
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QString& line = lines[n];
        const qsizetype colon = line.indexOf(u':');
        checkPosition16(colon);
        if (colon < 0)
            rt::raise(rt::err::InvalidProcedureCall);
        if (text::toLower(QStringView(line).first(colon)) == u"if-modified-since") {
            serverVariables_->addValue(text::trimBlanks(QStringView(line).sliced(colon + 1)), QStringLiteral("IF_MODIFIED_SINCE"));
            break;
        }
    }

    const qint16 code = method == u"GET" ? MethodGet : method == u"POS" ? MethodPost : NotHandled;

    const QStringList pieces = requestLine.split(u' ');
    // REQUEST_METHOD is recorded before the target is checked, so it stays even when a missing
    // target raises.
    serverVariables_->addValue(pieces.first(), QStringLiteral("REQUEST_METHOD"));
    if (pieces.size() < 2)
        rt::raise(rt::err::SubscriptOutOfRange);
    const QString& target = pieces[1];

    QStringView path = target;
    // QUERY_STRING keeps the query raw, and its pairs are decoded. URL gets the decoded path,
    // while path_ keeps it raw for fileName.
    const qsizetype question = target.indexOf(u'?');
    checkPosition16(question);
    if (question >= 0) {
        path = QStringView(target).first(question);
        const QStringView query = QStringView(target).sliced(question + 1);
        serverVariables_->addValue(query.toString(), QStringLiteral("QUERY_STRING"));
        addPairs(query, *queryString_);
    }
    serverVariables_->addValue(URLDecode(path), QStringLiteral("URL"));
    path_ = path.toString();
    return code;
}

QString Request::fileName() const
{
    // Every character of the request's text stands for one byte of it (ANSI), and "%" and "+"
    // for themselves; "+" is decoded first, so that "%2B" stays a plus.
    const QByteArray bytes = QByteArray::fromPercentEncoding(text::toAnsi(path_).replace('+', ' '));
    return bytes.isValidUtf8() ? QString::fromUtf8(bytes) : URLDecode(path_);
}

QString Request::bodyText() const
{
    // A body held as bytes is read in the ANSI code page; a body held as text is taken as it is.
    return body_.metaType().id() == QMetaType::QByteArray ? text::fromAnsi(body_.toByteArray()) : body_.toString();
}

std::shared_ptr<CRequestDictionary> Request::form()
{
    // Checked before the parsed flag, so BinaryRead turns the form off even after it has been
    // parsed.
    if (binaryRead_)
        return nullptr;
    if (!formParsed_) {
        // Parsed into a fresh dictionary, so that a failure half-way adds nothing: a later
        // read raises the same error instead of adding the first pairs twice.
        auto parsed = std::make_shared<CRequestDictionary>();
        QString body = bodyText();
        if (!body.isEmpty()) {
            // The trailing CR LF is dropped so that the last value does not end with it.
            if (body.endsWith(CrLf))
                body.chop(2);
            addPairs(body, *parsed);
        }
        form_ = std::move(parsed);
        formParsed_ = true;
    }
    return form_;
}

QString Request::formField(const QString& key)
{
    // After BinaryRead, form() is null and this branch gives an empty string.
    if (formParsed_ || body_.metaType().id() != QMetaType::QByteArray) {
        const std::shared_ptr<CRequestDictionary> fields = form();
        return fields ? fields->text(key) : QString();
    }
    // A scan is reused only for the same key; a scan handed over by setFieldScan for another key
    // is replaced.
    if (!fieldScan_ || fieldScan_->key() != key)
        fieldScan_ = std::make_shared<FormFieldScan>(key);
    return fieldScan_->text(body_.toByteArray());
}

QVariant Request::Form()
{
    // Each call wraps the current dictionary, so every read after the first parse gets the same
    // one.
    return QVariant::fromValue(com::Object(form()));
}

QVariant Request::QueryString() const
{
    return QVariant::fromValue(com::Object(queryString_));
}

QVariant Request::ServerVariables() const
{
    return QVariant::fromValue(com::Object(serverVariables_));
}

QVariant Request::BinaryRead(QVariant& Count)
{
    const QByteArray bytes = body_.metaType().id() == QMetaType::QByteArray ? body_.toByteArray()
                                                                            : text::toAnsi(body_.toString());
    // The highest index: a 3-byte body gives 2.
    Count = qint32(bytes.size() - 1);
    // Set after the bytes are taken; from now on form() is null.
    binaryRead_ = true;
    return bytes;
}

}  // namespace web
