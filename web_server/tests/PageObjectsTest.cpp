// The page objects: string list, request dictionary, request parsing and the response.

#include "web_server/CRequestDictionary.h"
#include "web_server/CStringList.h"
#include "web_server/FormFieldScan.h"
#include "web_server/Request.h"
#include "web_server/Response.h"

#include "platform/error/RuntimeError.h"
#include "platform/text/Ansi.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using web::CRequestDictionary;
using web::CStringList;
using web::Request;
using web::Response;

// Turns a variant holding a com::Object into a CStringList pointer. dynamic_pointer_cast gives
// null when the object is of another class or there is no object, so callers check the result with
// ASSERT_TRUE before they use it.
std::shared_ptr<CStringList> listIn(const QVariant& value)
{
    return std::dynamic_pointer_cast<CStringList>(value.value<com::Object>());
}

bool isEmptyVariant(const QVariant& value)
{
    // An invalid QVariant stands for Empty here. A valid variant holding an empty or null QString
    // counts as a value, and these tests keep the two apart.
    return !value.isValid();
}

TEST(CStringListTest, ItemByPositionAndJoined)
{
    CStringList list;
    EXPECT_TRUE(isEmptyVariant(list.Item()));  // no values: Empty, not an empty text
    list.addItem(QStringLiteral("a"));
    // The null QString still counts as an item, so Count is 3 and the joined text keeps an empty
    // slot between its separators.
    list.addItem(QString());
    list.addItem(QStringLiteral("c"));
    EXPECT_EQ(list.Count(), 3);
    // With no index, Item joins every value with ", ". Here "a" + ", " + "" + ", " + "c" gives "a,
    // , c".
    EXPECT_EQ(list.Item(), QVariant(QStringLiteral("a, , c")));
    // Item(index) counts from 1 and takes int, double and qint16 positions alike. Position 0, a
    // position past the end, any text (even "1") and Empty all give Empty.
    struct Case {
        QVariant index;
        QVariant expected;
    } cases[] = {
        {1, QStringLiteral("a")},
        {2, QString()},
        {3.0, QStringLiteral("c")},
        {qint16(3), QStringLiteral("c")},
        {0, QVariant()},
        {4, QVariant()},
        {-1, QVariant()},
        {QStringLiteral("1"), QVariant()},
        {QStringLiteral("a"), QVariant()},
        {QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant item = list.Item(c.index);
        // Validity is checked apart from equality, so an Empty result and an empty-text result are
        // told apart explicitly.
        EXPECT_EQ(item.isValid(), c.expected.isValid()) << c.index.toString().toStdString();
        EXPECT_EQ(item, c.expected) << c.index.toString().toStdString();
    }
    EXPECT_TRUE(list.Item(2).isValid());  // an empty text is a value
    // NewEnum yields the values in the order they were added, and the null text stays as its own
    // element.
    EXPECT_EQ(list.NewEnum().toList(), (QVariantList {QStringLiteral("a"), QString(), QStringLiteral("c")}));
}

TEST(CStringListTest, JoiningMoreThan32767ValuesGivesEmpty)
{
    CStringList list;
    for (int i = 0; i < 32767; ++i)
        list.addItem(QStringLiteral("v"));
    // 32767 values of "v" join to 32767 characters plus 32766 separators of two characters each:
    // 32767 + 65532 = 98299.
    EXPECT_EQ(list.Item().toString().size(), 32767 + 32766 * 2);
    list.addItem(QStringLiteral("v"));
    // The 32768th value makes the joined Item Empty. Each value can still be reached by its
    // position, as Item(32768) shows.
    EXPECT_TRUE(isEmptyVariant(list.Item()));
    EXPECT_EQ(list.Item(32768), QVariant(QStringLiteral("v")));
}

TEST(CRequestDictionaryTest, KeysIgnoreCaseAndKeepFirstSpellingAndOrder)
{
    CRequestDictionary dictionary;
    // addValue takes the value first and the key second. Keys match without regard to case, so
    // "NAME" joins the entry made for "Name". Count stays 1 and the key keeps its first spelling.
    dictionary.addValue(QStringLiteral("1"), QStringLiteral("Name"));
    dictionary.addValue(QStringLiteral("2"), QStringLiteral("NAME"));
    EXPECT_EQ(dictionary.Count(), 1);
    EXPECT_EQ(dictionary.Key(1), QVariant(QStringLiteral("Name")));
    // A text argument to Key returns the stored spelling of the case-insensitive match.
    EXPECT_EQ(dictionary.Key(QStringLiteral("nAmE")), QVariant(QStringLiteral("Name")));
    // Item with a key returns that entry's CStringList. Its values join in the order they were
    // added, and getName reports the entry's stored key.
    const auto values = listIn(dictionary.Item(QStringLiteral("name")));
    ASSERT_TRUE(values);
    EXPECT_EQ(values->Count(), 2);
    EXPECT_EQ(values->Item(), QVariant(QStringLiteral("1, 2")));
    EXPECT_EQ(values->getName(), QStringLiteral("Name"));

    // With no argument, Item returns a one-element list whose single text joins every entry as
    // key=values, with "&" between entries.
    auto all = listIn(dictionary.Item());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Count(), 1);
    EXPECT_EQ(all->Item(1), QVariant(QStringLiteral("Name=1, 2")));

    dictionary.addValue(QStringLiteral("x"), QStringLiteral("b"));
    // A later value for an existing key goes into that entry without moving it, so the order stays
    // "Name" then "b": "Name=1, 2, 3&b=x".
    dictionary.addValue(QStringLiteral("3"), QStringLiteral("name"));
    all = listIn(dictionary.Item());
    EXPECT_EQ(all->Item(1), QVariant(QStringLiteral("Name=1, 2, 3&b=x")));
    // A numeric argument picks an entry by its position counted from 1, here the "b" entry.
    EXPECT_EQ(listIn(dictionary.Item(2))->Item(), QVariant(QStringLiteral("x")));
    // Key with no argument lists the keys in entry order, and NewEnum yields the same list.
    EXPECT_EQ(dictionary.Key().toList(), (QVariantList {QStringLiteral("Name"), QStringLiteral("b")}));
    EXPECT_EQ(dictionary.NewEnum().toList(), dictionary.Key().toList());
    EXPECT_EQ(dictionary.text(QStringLiteral("NAME")), QStringLiteral("1, 2, 3"));
}

TEST(CRequestDictionaryTest, MissingEntries)
{
    CRequestDictionary dictionary;
    // Even with no entries, the whole-dictionary list holds one item: an empty text that is valid,
    // not Empty.
    const auto all = listIn(dictionary.Item());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Count(), 1);
    EXPECT_EQ(all->Item(1), QVariant(QString()));
    EXPECT_TRUE(all->Item(1).isValid());

    dictionary.addValue(QStringLiteral("v"), QStringLiteral("k"));
    // An unknown key, position 0, a position past the end and Empty each give an empty list (never
    // null), and Key gives Empty for each of them.
    for (const QVariant& absent : {QVariant(QStringLiteral("nope")), QVariant(0), QVariant(2), QVariant()}) {
        const auto list = listIn(dictionary.Item(absent));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Count(), 0);
        EXPECT_TRUE(isEmptyVariant(list->Item()));
        EXPECT_TRUE(isEmptyVariant(dictionary.Key(absent)));
    }
    // Looking up keys that are absent adds no entries.
    EXPECT_EQ(dictionary.Count(), 1);
    EXPECT_EQ(dictionary.text(QStringLiteral("nope")), QString());
}

TEST(CRequestDictionaryTest, EmptyKeyIsStoredLikeAnyOther)
{
    CRequestDictionary dictionary;
    // An empty key is stored as a real entry and is found again by Item(QString()).
    dictionary.addValue(QStringLiteral("v"), QString());
    EXPECT_EQ(dictionary.Count(), 1);
    EXPECT_EQ(dictionary.Key(1), QVariant(QString()));
    EXPECT_EQ(listIn(dictionary.Item(QString()))->Item(), QVariant(QStringLiteral("v")));
}

TEST(RequestTest, URLDecode)
{
    // URLDecode turns "+" into a space and decodes %XX escapes with hex digits of either case. Per
    // these cases, bytes above 0x7F go through the ANSI code page. A "%" with fewer than two
    // characters left after it stays literal.
    struct Case {
        QString text;
        QString decoded;
    } cases[] = {
        {QStringLiteral("/a%20b+c"), QStringLiteral("/a b c")},
        {QStringLiteral("%41%42"), QStringLiteral("AB")},
        {QStringLiteral("caf%E9"), QStringLiteral("caf\u00E9")},
        {QStringLiteral("%80"), QStringLiteral("\u20AC")},
        {QStringLiteral("%2e%2E%2f"), QStringLiteral("../")},
        {QStringLiteral("a%"), QStringLiteral("a%")},
        {QStringLiteral("a%4"), QStringLiteral("a%4")},
        {QStringLiteral("%"), QStringLiteral("%")},
        {QStringLiteral("%%41"), QString()},  // "%%4" is no number
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        // A null expected text marks the cases that must throw. The null input text is empty, so
        // it takes the normal comparison instead.
        if (c.decoded.isNull() && !c.text.isEmpty()) {
            EXPECT_THROW(Request::URLDecode(c.text), rt::RuntimeError) << c.text.toStdString();
            continue;
        }
        EXPECT_EQ(Request::URLDecode(c.text), c.decoded) << c.text.toStdString();
    }
    try {
        Request::URLDecode(u"%zz");
        ADD_FAILURE() << "no error";
    } catch (const rt::RuntimeError& error) {
        // Two characters after "%" that are not hex digits raise a RuntimeError numbered
        // TypeMismatch.
        EXPECT_EQ(error.number(), rt::err::TypeMismatch);
    }
}

TEST(RequestTest, ParseRequest)
{
    // The expected code is 2 for GET in any case and 4 for POST. "POSTX" also gives 4, while PUT
    // and HEAD give -1 yet still set REQUEST_METHOD and URL. A head without its blank line sets
    // nothing. A header with no colon sets nothing when it comes first, but not when it follows
    // If-Modified-Since. That header name matches without case, the first occurrence wins, its
    // value is trimmed, and a space before the colon stops the match. A bad escape in the path or
    // query sets the method but not URL.
    struct Case {
        QString request;
        qint16 code;
        QString method;   // REQUEST_METHOD; null: not set
        QString url;      // URL; null: not set
        QString ifModifiedSince;
    } cases[] = {
        {QStringLiteral("GET /a HTTP/1.1\r\nHost: x\r\n\r\n"), 2, QStringLiteral("GET"), QStringLiteral("/a"), {}},
        {QStringLiteral("get /a HTTP/1.1\r\n\r\n"), 2, QStringLiteral("get"), QStringLiteral("/a"), {}},
        {QStringLiteral("POST /f HTTP/1.1\r\nContent-Length: 3\r\n\r\na=1"), 4, QStringLiteral("POST"), QStringLiteral("/f"), {}},
        {QStringLiteral("POSTX /f HTTP/1.1\r\n\r\n"), 4, QStringLiteral("POSTX"), QStringLiteral("/f"), {}},
        {QStringLiteral("PUT /x HTTP/1.1\r\n\r\n"), -1, QStringLiteral("PUT"), QStringLiteral("/x"), {}},
        {QStringLiteral("HEAD /x HTTP/1.1\r\n\r\n"), -1, QStringLiteral("HEAD"), QStringLiteral("/x"), {}},
        {QStringLiteral("GET /a HTTP/1.1\r\nHost: x\r\n"), -1, {}, {}, {}},
        {QStringLiteral("GET\r\n\r\n"), -1, QStringLiteral("GET"), {}, {}},
        {QStringLiteral("GET /a HTTP/1.1\r\nNoColon\r\nIf-Modified-Since: x\r\n\r\n"), -1, {}, {}, {}},
        {QStringLiteral("GET /a HTTP/1.1\r\nIf-Modified-Since:  Mon, 05 Jan 2004 13:45:10 GMT \r\nNoColon\r\n\r\n"), 2,
         QStringLiteral("GET"), QStringLiteral("/a"), QStringLiteral("Mon, 05 Jan 2004 13:45:10 GMT")},
        {QStringLiteral("GET /a HTTP/1.1\r\nif-modified-since:one\r\nIf-Modified-Since: two\r\n\r\n"), 2,
         QStringLiteral("GET"), QStringLiteral("/a"), QStringLiteral("one")},
        {QStringLiteral("GET /a HTTP/1.1\r\nIf-Modified-Since : x\r\n\r\n"), 2, QStringLiteral("GET"), QStringLiteral("/a"), {}},
        {QStringLiteral("GET /a% HTTP/1.1\r\n\r\n"), 2, QStringLiteral("GET"), QStringLiteral("/a%"), {}},
        {QStringLiteral("GET /a%4 HTTP/1.1\r\n\r\n"), 2, QStringLiteral("GET"), QStringLiteral("/a%4"), {}},
        {QStringLiteral("GET /a%zz HTTP/1.1\r\n\r\n"), -1, QStringLiteral("GET"), {}, {}},
        {QStringLiteral("GET /x?k=%zz HTTP/1.1\r\n\r\n"), -1, QStringLiteral("GET"), {}, {}},
    };
    for (const Case& c : cases) {
        // A fresh Request for each case keeps variables from an earlier case out of the checks.
        Request request;
        QString text = c.request;
        EXPECT_EQ(request.ParseRequest(text), c.code) << c.request.toStdString();
        const CRequestDictionary& variables = request.serverVariables();
        // Checking Key tells a variable that is not set apart from one set to empty text, since
        // text gives an empty result for both.
        EXPECT_EQ(variables.Key(QStringLiteral("REQUEST_METHOD")).isValid(), !c.method.isNull()) << c.request.toStdString();
        EXPECT_EQ(variables.text(QStringLiteral("REQUEST_METHOD")), c.method) << c.request.toStdString();
        EXPECT_EQ(variables.Key(QStringLiteral("URL")).isValid(), !c.url.isNull()) << c.request.toStdString();
        EXPECT_EQ(variables.text(QStringLiteral("URL")), c.url) << c.request.toStdString();
        EXPECT_EQ(variables.text(QStringLiteral("IF_MODIFIED_SINCE")), c.ifModifiedSince) << c.request.toStdString();
    }
}

TEST(RequestTest, QueryStringAndVariableOrder)
{
    Request request;
    // Variables set before parsing keep their place at the front. Parsing then appends
    // IF_MODIFIED_SINCE, REQUEST_METHOD, QUERY_STRING and URL, in that order.
    request.serverVariables().addValue(QStringLiteral("8080"), QStringLiteral("SERVER_PORT"));
    request.serverVariables().addValue(QStringLiteral("/srv"), QStringLiteral("SERVER_ROOT"));
    QString text = QStringLiteral("GET /a%20b+c?x=1&x=2&y&%41=b+c HTTP/1.1\r\nIf-Modified-Since: d\r\n\r\nbody");
    ASSERT_EQ(request.ParseRequest(text), Request::MethodGet);
    const QVariantList keys = request.serverVariables().Key().toList();
    EXPECT_EQ(keys, (QVariantList {QStringLiteral("SERVER_PORT"), QStringLiteral("SERVER_ROOT"), QStringLiteral("IF_MODIFIED_SINCE"),
                                   QStringLiteral("REQUEST_METHOD"), QStringLiteral("QUERY_STRING"), QStringLiteral("URL")}));
    // URL is the decoded path before "?", while QUERY_STRING keeps the raw text after it.
    EXPECT_EQ(request.serverVariables().text(QStringLiteral("URL")), QStringLiteral("/a b c"));
    EXPECT_EQ(request.serverVariables().text(QStringLiteral("QUERY_STRING")), QStringLiteral("x=1&x=2&y&%41=b+c"));
    CRequestDictionary& query = request.queryString();
    // The query splits on "&" and "=" and decodes both keys and values. "y" has no "=" and is
    // dropped, the two "x" values are merged, and "%41" becomes the key "A", which "a" then finds
    // regardless of case.
    EXPECT_EQ(query.Key().toList(), (QVariantList {QStringLiteral("x"), QStringLiteral("A")}));
    EXPECT_EQ(query.text(QStringLiteral("x")), QStringLiteral("1, 2"));
    EXPECT_EQ(query.text(QStringLiteral("a")), QStringLiteral("b c"));
    // TotalBytes counts what follows the blank line, and "body" is 4.
    EXPECT_EQ(request.TotalBytes(), 4);
}

TEST(RequestTest, FormFields)
{
    // Pairs split on "&". One trailing CRLF is stripped, but of two only the last goes, so "1\r\n"
    // remains. A body with no "=" gives no entries. An empty key is stored, and an empty value
    // counts as a value: "k=, 2".
    struct Case {
        QString body;
        QVariantList keys;
        QString joined;  // the dictionary's pairs
    } cases[] = {
        {QStringLiteral("a=1&b=x%20y+z\r\n"), {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("a=1&b=x y z")},
        {QStringLiteral("a=1\r\n\r\n"), {QStringLiteral("a")}, QStringLiteral("a=1\r\n")},
        {QStringLiteral("abc"), {}, QString()},
        {QStringLiteral("=v&k=&k=2"), {QString(), QStringLiteral("k")}, QStringLiteral("=v&k=, 2")},
        {QString(), {}, QString()},
    };
    for (const Case& c : cases) {
        Request request;
        QString text = QStringLiteral("POST /f HTTP/1.1\r\n\r\n") + c.body;
        ASSERT_EQ(request.ParseRequest(text), Request::MethodPost);
        EXPECT_EQ(request.TotalBytes(), c.body.size());
        const auto form = request.form();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->Key().toList(), c.keys) << c.body.toStdString();
        EXPECT_EQ(listIn(form->Item())->Item(1).toString(), c.joined) << c.body.toStdString();
        // A second call to form() returns the same object, so the body is parsed only once.
        EXPECT_EQ(request.form(), form);  // parsed once
    }
}

TEST(RequestTest, BadFormEscapeRaisesEveryTimeAndAddsNothing)
{
    Request request;
    // Each call to Form() throws TypeMismatch on the bad escape. No partial dictionary survives:
    // after a good body is set, "a" holds one value, not two.
    QString text = QStringLiteral("POST /f HTTP/1.1\r\n\r\na=1&b=%zz");
    ASSERT_EQ(request.ParseRequest(text), Request::MethodPost);
    for (int i = 0; i < 2; ++i) {
        try {
            request.Form();
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError& error) {
            EXPECT_EQ(error.number(), rt::err::TypeMismatch);
        }
    }
    request.setBody(QStringLiteral("a=1"));
    EXPECT_EQ(request.form()->text(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(listIn(request.form()->Item(QStringLiteral("a")))->Count(), 1);
}

TEST(RequestTest, BinaryReadTakesTheFormAway)
{
    Request request;
    // BinaryRead returns the body as ANSI bytes, one byte per character here, and sets count to 3.
    // Afterwards form() is null, and Form() gives a valid variant with no object.
    QString text = QStringLiteral("POST /f HTTP/1.1\r\n\r\na=\u00E9\u20AC");
    ASSERT_EQ(request.ParseRequest(text), Request::MethodPost);
    QVariant count;
    EXPECT_EQ(request.BinaryRead(count), QVariant(QByteArray("a=\xE9\x80")));
    EXPECT_EQ(count, QVariant(qint32(3)));
    EXPECT_EQ(request.form(), nullptr);
    EXPECT_FALSE(request.Form().value<com::Object>());
    EXPECT_TRUE(request.Form().isValid());  // no object, which is not Empty

    Request empty;
    QString bare = QStringLiteral("GET / HTTP/1.1\r\n\r\n");
    empty.ParseRequest(bare);
    // Without a body, BinaryRead gives an empty byte array and a count of -1.
    EXPECT_EQ(empty.BinaryRead(count), QVariant(QByteArray()));
    EXPECT_EQ(count, QVariant(qint32(-1)));
}

TEST(RequestTest, ABodyOfBytesReadsAsAnsiText)
{
    const QByteArray body("name=Jos\xE9&sum=\x80+5\r\n");
    for (const bool binary : {false, true}) {
        Request request;
        // ParseHead reads only the head and setBodyBytes supplies the raw body. Form values are
        // then read from the bytes through the ANSI code page, with "+" as a space.
        ASSERT_EQ(request.ParseHead(u"POST /f.asp HTTP/1.1\r\nContent-Length: 19\r\n\r\n"), Request::MethodPost);
        request.setBodyBytes(body);
        EXPECT_EQ(request.TotalBytes(), 19);
        if (binary) {
            QVariant count;
            EXPECT_EQ(request.BinaryRead(count), QVariant(body));
            EXPECT_EQ(count, QVariant(qint32(18)));
        } else {
            EXPECT_EQ(request.form()->text(QStringLiteral("name")), QStringLiteral("Jos\u00E9"));
            EXPECT_EQ(request.form()->text(QStringLiteral("sum")), QStringLiteral("\u20AC 5"));
        }
    }
}

TEST(RequestTest, AFormFieldFoundInTheBytesIsWhatTheWholeFormHolds)
{
    // formField finds one key straight from the raw bytes, and FormFieldScan does the same as the
    // bytes arrive. Keys match after decoding and without regard to case, and values join with ",
    // ". Near misses such as "xPageName", "PageName%20", "pagename2" or a value "PageName=no" do
    // not match. Pairs around the 64 KiB mark and the 32767-value join limit must give the same
    // result as the full form.
    const QString key = QStringLiteral("PageName");
    struct Case {
        QByteArray body;
        QString field;
    } cases[] = {
        {"a=1&PageName=Text", QStringLiteral("Text")},
        {"pagename=x&b=2&PAGENAME=y\r\n", QStringLiteral("x, y")},
        {"%50ageName=one&Page%4eame=two&%50%41%47%45%4E%41%4D%45=three", QStringLiteral("one, two, three")},
        {"PageName=a+b%20c%E9\r\n", QStringLiteral("a b c\u00E9")},
        {"xPageName=no&PageName%20=no&PageNam=no&pagename2=no&a=PageName=no&PageName=yes&", QStringLiteral("yes")},
        {"&&PageName=&PageName=2", QStringLiteral(", 2")},
        {"PageName", QString()},
        {"PageName=x&bad=%zz", QStringLiteral("x")},  // the rest is read, and refused, when the page reads it
        {"", QString()},
        // Pairs that begin on either side of 64 KiB, and one that crosses it.
        {QByteArray(65530, 'x') + "&PageName=1&" + QByteArray(65536 - 13, 'x') + "&PageName=2&" + QByteArray(65536 - 14, 'x')
                + "&PageName=3", QStringLiteral("1, 2, 3")},
        {QByteArray(65535, 'x') + "&PageName=4", QStringLiteral("4")},
        // As many values as a list joins, and one more, which joins to none.
        {QByteArray("PageName=1&").repeated(32767), QStringList(32767, QStringLiteral("1")).join(QStringLiteral(", "))},
        {QByteArray("PageName=1&").repeated(32768), QString()},
        {QByteArray("PageName=1&").repeated(40000) + "a=%zz", QString()},
    };
    for (const Case& c : cases) {
        Request request;
        request.setBodyBytes(c.body);
        EXPECT_EQ(request.formField(key), c.field) << c.body.left(80).toStdString();
        // The same when the bytes are read as they arrive, in pieces of any size.
        for (const qsizetype piece : {1, 7, 4096}) {
            web::FormFieldScan scan(key);
            for (qsizetype arrived = 0; arrived < c.body.size(); arrived = std::min(arrived + piece, c.body.size()))
                scan.read(QByteArrayView(c.body).first(arrived));
            EXPECT_EQ(scan.text(c.body), c.field) << c.body.left(80).toStdString() << " in pieces of " << piece;
        }
        // The full form is compared only when no bad escape is present, because form() would
        // throw.
        if (!c.body.contains("%zz")) {
            EXPECT_EQ(request.form()->text(key), c.field) << c.body.left(80).toStdString();  // the whole form agrees
        }
    }

    // An escape that is no number, in a pair that may hold the field, is refused as by the form.
    Request bad;
    bad.setBodyBytes("a=1&PageName=%zz");
    // A bad escape in the value of the matched pair makes formField raise, as reading the form
    // does.
    EXPECT_THROW(bad.formField(key), rt::RuntimeError);
    // Read as it arrives, it fails only when the field is asked for.
    for (const QByteArray& body : {QByteArray("a=1&PageName=%zz&b=2"), QByteArray("a=1&Page%zzName=x"),
             QByteArray("PageName=1&").repeated(40000) + "PageName=%zz"}) {
        web::FormFieldScan scan(key);
        // Here read gets every prefix from one byte up to the whole body and never throws. The
        // error appears only in text, even when the bad escape sits inside a key.
        for (qsizetype arrived = 1; arrived <= body.size(); ++arrived)
            EXPECT_NO_THROW(scan.read(QByteArrayView(body).first(arrived))) << body.toStdString();
        EXPECT_THROW(scan.text(body), rt::RuntimeError) << body.toStdString();
    }

    // The page gets the whole form afterwards.
    Request request;
    // formField leaves the body whole, so form() still parses all three pairs afterwards.
    request.setBodyBytes("a=1&PageName=Text&b=2");
    ASSERT_EQ(request.formField(key), QStringLiteral("Text"));
    EXPECT_EQ(request.form()->Count(), 3);
}

TEST(RequestTest, FileNameReadsTheBytesOfTheUrlAsUtf8WhenTheyAreUtf8)
{
    struct Case {
        // fileName is the decoded path before "?". Bytes, escaped or raw, that form valid UTF-8
        // read as UTF-8, and all others read through the ANSI code page. "+" becomes a space, %2B
        // and %25 give a literal "+" and "%", and a trailing "%4" stays as it is.
        QByteArray target;  // as it comes on the wire
        QString fileName;
    } cases[] = {
        {"/sub/page.htm?x=%C3%A9", QStringLiteral("/sub/page.htm")},
        {"/%C3%A9t%C3%A9.txt", QStringLiteral("/\u00E9t\u00E9.txt")},
        {"/\xC3\xA9t\xC3\xA9.txt", QStringLiteral("/\u00E9t\u00E9.txt")},
        {"/%D0%96%D0%B0%D1%80.txt", QStringLiteral("/\u0416\u0430\u0440.txt")},
        {"/\xE6\x97\xA5\xE6\x9C\xAC.txt", QStringLiteral("/\u65E5\u672C.txt")},
        // Not UTF-8: the ANSI code page, as the URL variable reads it.
        {"/%E9t%E9.txt", QStringLiteral("/\u00E9t\u00E9.txt")},
        {"/caf\xE9.txt", QStringLiteral("/caf\u00E9.txt")},
        {"/a+b%2B%25.txt", QStringLiteral("/a b+%.txt")},
        {"/end%4", QStringLiteral("/end%4")},
    };
    for (const Case& c : cases) {
        Request request;
        // The wire bytes are read as ANSI text, the form ParseHead takes, and fileName must still
        // recognise UTF-8 sequences within them.
        const QString head = text::fromAnsi("GET " + c.target + " HTTP/1.1\r\n\r\n");
        ASSERT_EQ(request.ParseHead(head), Request::MethodGet) << c.target.toStdString();
        EXPECT_EQ(request.fileName(), c.fileName) << c.target.toStdString();
    }
}

TEST(ResponseTest, WritesAndFlags)
{
    Response response;
    // A new response is neither binary nor a redirect. Response_Write appends text. BinaryWrite
    // stores bytes and sets the binary flag without touching the text, and a later Response_Write
    // clears the flag but keeps the bytes.
    EXPECT_FALSE(response.isBinary());
    EXPECT_FALSE(response.isRedirect());
    QString hello = QStringLiteral("hello ");
    QString world = QStringLiteral("w\u00F6rld");
    response.Response_Write(hello);
    response.Response_Write(world);
    EXPECT_EQ(response.getText(), QStringLiteral("hello w\u00F6rld"));

    QVariant bytes = QByteArray("\x00\xFF", 2);
    response.BinaryWrite(bytes);
    EXPECT_TRUE(response.isBinary());
    EXPECT_EQ(response.getText(), QStringLiteral("hello w\u00F6rld"));
    response.Response_Write(hello);
    EXPECT_FALSE(response.isBinary());
    EXPECT_EQ(response.getBytes(), QByteArray("\x00\xFF", 2));

    QString target = QStringLiteral("/elsewhere");
    response.Redirect(target);
    // Clear empties the text but keeps the redirect target and the stored bytes.
    response.Clear();
    EXPECT_EQ(response.getText(), QString());
    EXPECT_TRUE(response.isRedirect());
    EXPECT_EQ(response.getRedirectURL(), QStringLiteral("/elsewhere"));
    EXPECT_EQ(response.getBytes(), QByteArray("\x00\xFF", 2));
}

TEST(ResponseTest, BinaryWriteConversions)
{
    // Strings are written as UTF-16 little-endian bytes, so "AB" gives A, 0, B, 0. Numbers and
    // booleans become their text, with true as "True". Empty and null text write no bytes but
    // still set the flag. An object or a list changes nothing.
    struct Case {
        QVariant value;
        QByteArray bytes;
        bool binary;
    } cases[] = {
        {QStringLiteral("AB"), QByteArray("A\0B\0", 4), true},
        {QStringLiteral("\u20AC"), QByteArray("\xAC\x20", 2), true},
        {QString(), QByteArray(), true},
        {12, QByteArray("12"), true},
        {2.5, QByteArray("2.5"), true},
        {true, QByteArray("True"), true},
        {QVariant(), QByteArray(), true},
        {QByteArray("\x01\x02"), QByteArray("\x01\x02"), true},
        {QVariant::fromValue(com::Object(std::make_shared<QObject>())), QByteArray("kept"), false},
        {QVariantList {1, 2}, QByteArray("kept"), false},
    };
    for (const Case& c : cases) {
        Response response;
        // Each case first stores "kept" and then writes text. A value that is refused therefore
        // shows as the earlier bytes, with the flag still off after the text write.
        QVariant earlier = QByteArray("kept");
        response.BinaryWrite(earlier);
        QString text = QStringLiteral("t");
        response.Response_Write(text);
        QVariant value = c.value;
        response.BinaryWrite(value);
        EXPECT_EQ(response.getBytes(), c.bytes) << c.value.toString().toStdString();
        EXPECT_EQ(response.isBinary(), c.binary) << c.value.toString().toStdString();
    }
}

}  // namespace
