/*
 * Reads and writes the ".zdm" form format: a root zdm element with version, width and height,
 * holding page elements whose children are label, line, box, text and check items. Reader pulls
 * tokens from QXmlStreamReader and descends from root to pages to items with nextChild. It checks
 * each attribute against the form's limits and the page size, and throws a FormatError at the
 * first problem, which readZdm turns into a "line N: message" error. writeZdm writes the same
 * shape, leaving out attributes at their defaults, and storableText removes characters the format
 * cannot carry.
 */
#include "components/quorfil32/ZdmFormat.h"

#include "platform/text/Numbers.h"

#include <QSet>
#include <cstdint>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace quorfil {

namespace {

// Thrown only by Reader::fail and caught only in readZdm, so a check deep in the descent can end
// the whole read.
struct FormatError {
    qint64 line;
    QString message;
};

// Names may use only ASCII letters, digits, underscore, dot and hyphen.
bool isNameCharacter(QChar ch)
{
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') || ch == u'_'
           || ch == u'.' || ch == u'-';
}

class Reader {
public:
    // With namespace processing off, a prefixed name such as a:page is compared whole as its
    // qualified name and never matches "page".
    explicit Reader(const QByteArray& data) : xml_(data) { xml_.setNamespaceProcessing(false); }

    FormData read()
    {
        FormData form;
        bool rootSeen = false;
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement:
                // readRoot reads up to the root's end element, so any start element this loop sees
                // afterwards is a second root.
                if (rootSeen)
                    fail(QStringLiteral("a second root element"));
                rootSeen = true;
                readRoot(form);
                break;
            case QXmlStreamReader::Invalid: failOnReaderError(); break;
            default: skipOutsideContent(); break;
            }
        }
        // Errors that end the token stream early, such as a file cut off inside the root, are
        // reported here with the reader's own message.
        failOnReaderError();
        if (!rootSeen)
            fail(QStringLiteral("no root element"));
        return form;
    }

private:
    // The line is the one the reader stands on when the problem is found; [[noreturn]] lets
    // callers go on as if fail never returned.
    [[noreturn]] void fail(const QString& message) { throw FormatError{xml_.lineNumber(), message}; }

    void failOnReaderError()
    {
        if (xml_.hasError())
            fail(xml_.errorString());
    }

    // Comments and blank text are allowed anywhere; the XML declaration only at the start.
    void skipOutsideContent()
    {
        switch (xml_.tokenType()) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Comment: return;
        case QXmlStreamReader::Characters:
            if (xml_.isWhitespace())
                return;
            // Non-blank text between elements, including directly inside zdm and page, is refused;
            // text belongs only in label and text items, which readElementText reads.
            fail(QStringLiteral("unexpected text"));
        case QXmlStreamReader::DTD: fail(QStringLiteral("a DOCTYPE is not allowed"));
        case QXmlStreamReader::ProcessingInstruction: fail(QStringLiteral("a processing instruction is not allowed"));
        case QXmlStreamReader::EntityReference: fail(QStringLiteral("unexpected text"));
        // The reader's own error, if it has one, is reported before the generic message.
        default: failOnReaderError(); fail(QStringLiteral("unexpected content"));
        }
    }

    // The attributes of the current element, each taken once; any left over is refused. Values
    // are views into the reader, valid until it moves on.
    class Attributes {
    public:
        Attributes(Reader& reader) : reader_(reader), attributes_(reader.xml_.attributes()) {}

        std::optional<QStringView> optional(QLatin1StringView name)
        {
            // Only the first 64 attributes can be matched, one bit of taken_ each; finish refuses
            // any at index 64 or above, so an element with more never passes.
            for (qsizetype i = 0; i < attributes_.size() && i < 64; ++i) {
                if (attributes_[i].qualifiedName() == name) {
                    taken_ |= std::uint64_t(1) << i;
                    return attributes_[i].value();
                }
            }
            return std::nullopt;
        }
        QStringView required(QLatin1StringView name)
        {
            const std::optional<QStringView> value = optional(name);
            if (!value)
                reader_.fail(QStringLiteral("attribute \"%1\" missing").arg(name));
            return *value;
        }
        int integer(QLatin1StringView name, int min, int max) { return toInteger(name, required(name), min, max); }
        int integer(QLatin1StringView name, int min, int max, int fallback)
        {
            const std::optional<QStringView> value = optional(name);
            return value ? toInteger(name, *value, min, max) : fallback;
        }
        void finish()
        {
            for (qsizetype i = 0; i < attributes_.size(); ++i) {
                // Any attribute that no lookup asked for fails the element: a box with a name
                // attribute is refused, because readItem asks for a name only on text and check
                // items.
                if (i >= 64 || !(taken_ & (std::uint64_t(1) << i)))
                    reader_.fail(QStringLiteral("unknown attribute \"%1\"").arg(attributes_[i].qualifiedName()));
            }
        }

    private:
        int toInteger(QLatin1StringView name, QStringView written, int min, int max)
        {
            // The format holds numbers as its writer writes them: the system's whole numbers without
            // the blanks or the plus sign that the system's rule also reads, so that a file carries
            // one spelling of each value.
            const bool bare = !written.isEmpty() && written.front() != u' ' && written.front() != u'+' && written.back() != u' ';
            const std::optional<std::int32_t> value = bare ? text::int32Of(written) : std::nullopt;
            if (!value)
                reader_.fail(QStringLiteral("attribute \"%1\" is not a decimal integer").arg(name));
            // Both ends of the range are allowed.
            if (*value < min || *value > max)
                reader_.fail(QStringLiteral("attribute \"%1\" outside %2..%3").arg(name).arg(min).arg(max));
            return *value;
        }

        Reader& reader_;
        const QXmlStreamAttributes attributes_;
        std::uint64_t taken_ = 0;
    };

    void readRoot(FormData& form)
    {
        if (xml_.qualifiedName() != QLatin1String("zdm"))
            fail(QStringLiteral("the root element is not \"zdm\""));
        Attributes attributes(*this);
        // The version is compared as written: "1" passes, "01" does not.
        if (attributes.required(QLatin1String("version")) != QLatin1String("1"))
            fail(QStringLiteral("not version 1"));
        // Width and height are read first because every item's coordinates are checked against
        // them.
        form.width = attributes.integer(QLatin1String("width"), limits::MinPageLength, limits::MaxPageLength);
        form.height = attributes.integer(QLatin1String("height"), limits::MinPageLength, limits::MaxPageLength);
        attributes.finish();
        while (nextChild()) {
            if (xml_.qualifiedName() != QLatin1String("page"))
                fail(QStringLiteral("unknown element \"%1\"").arg(xml_.qualifiedName()));
            // The count is checked before the page is added, so MaxPages pages pass and one more
            // fails.
            if (form.pages.size() == std::size_t(limits::MaxPages))
                fail(QStringLiteral("more than %1 pages").arg(limits::MaxPages));
            // A page takes no attributes: this temporary Attributes refuses any it finds.
            Attributes(*this).finish();
            form.pages.push_back(readPage(form));
        }
        // A root with no page is refused, so every form read has at least one page.
        if (form.pages.empty())
            fail(QStringLiteral("no page"));
    }

    // Moves to the next child element of the current element; false at its end.
    bool nextChild()
    {
        // Comments and blank text between children go to skipOutsideContent; at EndElement the
        // reader stands on the end of the caller's element, which is then finished.
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement: return true;
            case QXmlStreamReader::EndElement: return false;
            default: skipOutsideContent(); break;
            }
        }
        // Running out of tokens before an end element leaves the reader in error, reported here.
        failOnReaderError();
        return false;
    }

    Page readPage(const FormData& form)
    {
        Page page;
        while (nextChild()) {
            // As with pages, MaxItemsPerPage items pass and one more fails.
            if (page.items.size() == std::size_t(limits::MaxItemsPerPage))
                fail(QStringLiteral("more than %1 items on a page").arg(limits::MaxItemsPerPage));
            page.items.push_back(readItem(form));
        }
        return page;
    }

    Item readItem(const FormData& form)
    {
        Item item;
        const QStringView element = xml_.qualifiedName();
        Attributes attributes(*this);
        if (element == QLatin1String("line")) {
            item.kind = ItemKind::Line;
            // Line ends may lie anywhere from 0 to the page's width or height inclusive, unlike
            // rectangles, which must start inside the page.
            const int x1 = attributes.integer(QLatin1String("x1"), 0, form.width);
            const int y1 = attributes.integer(QLatin1String("y1"), 0, form.height);
            const int x2 = attributes.integer(QLatin1String("x2"), 0, form.width);
            const int y2 = attributes.integer(QLatin1String("y2"), 0, form.height);
            item.line = QLine(x1, y1, x2, y2);
            attributes.finish();
            readEmptyContent();
            return item;
        }
        if (element == QLatin1String("label"))
            item.kind = ItemKind::Label;
        else if (element == QLatin1String("box"))
            item.kind = ItemKind::Box;
        else if (element == QLatin1String("text"))
            item.kind = ItemKind::Text;
        else if (element == QLatin1String("check"))
            item.kind = ItemKind::Check;
        else
            fail(QStringLiteral("unknown element \"%1\"").arg(element));

        if (item.kind == ItemKind::Text || item.kind == ItemKind::Check)
            item.name = readName(attributes);
        item.rect = readRect(attributes, form);
        if (item.kind == ItemKind::Text)
            item.max = attributes.integer(QLatin1String("max"), 1, limits::MaxValueLength, limits::DefaultMax);
        if (item.kind == ItemKind::Check)
            item.checked = attributes.integer(QLatin1String("checked"), 0, 1, 0) == 1;
        if (item.kind == ItemKind::Label)
            item.monospace = attributes.integer(QLatin1String("monospace"), 0, 1, 0) == 1;
        attributes.finish();

        if (item.kind == ItemKind::Label || item.kind == ItemKind::Text) {
            // ErrorOnUnexpectedElement makes a child element inside a label or text an error,
            // which the next line reports; the reader is left on the item's end element.
            item.text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            failOnReaderError();
            // A line break is a line feed, as XML makes every unescaped one; a written carriage
            // return would not read back.
            item.text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
            // Lengths are counted after carriage returns are folded, in UTF-16 units: "a\r\nb"
            // counts 3.
            if (item.kind == ItemKind::Label && item.text.size() > limits::MaxLabelLength)
                fail(QStringLiteral("label longer than %1 characters").arg(limits::MaxLabelLength));
            // A value longer than its own max is refused, not cut.
            if (item.kind == ItemKind::Text && item.text.size() > item.max)
                fail(QStringLiteral("value of \"%1\" longer than its max %2").arg(item.name).arg(item.max));
        } else {
            readEmptyContent();
        }
        return item;
    }

    QString readName(Attributes& attributes)
    {
        const QString name = attributes.required(QLatin1String("name")).toString();
        // An empty name, or one longer than MaxNameLength or with any other character, such as
        // "first name" with its space, is refused.
        bool valid = !name.isEmpty() && name.size() <= limits::MaxNameLength;
        for (QChar ch : name)
            valid = valid && isNameCharacter(ch);
        if (!valid)
            fail(QStringLiteral("name \"%1\" is not 1 to %2 of A-Z a-z 0-9 _ . -").arg(name).arg(limits::MaxNameLength));
        // names_ lasts for the whole document, so a name must be unique across all pages.
        if (names_.contains(name))
            fail(QStringLiteral("name \"%1\" used twice").arg(name));
        names_.insert(name);
        return name;
    }

    QRect readRect(Attributes& attributes, const FormData& form)
    {
        // x runs 0..width-1 and the width 1..width-x, so a rectangle always lies inside the page:
        // on a 12240-wide page, x = 12000 allows widths 1 to 240.
        const int x = attributes.integer(QLatin1String("x"), 0, form.width - 1);
        const int y = attributes.integer(QLatin1String("y"), 0, form.height - 1);
        const int width = attributes.integer(QLatin1String("width"), 1, form.width - x);
        const int height = attributes.integer(QLatin1String("height"), 1, form.height - y);
        return QRect(x, y, width, height);
    }

    void readEmptyContent()
    {
        // A child element is refused; comments and blank text are allowed.
        if (nextChild())
            fail(QStringLiteral("unexpected element \"%1\"").arg(xml_.qualifiedName()));
    }

    QXmlStreamReader xml_;
    QSet<QString> names_;
};

void writeRectAttributes(QXmlStreamWriter& xml, const QRect& rect)
{
    xml.writeAttribute(QStringLiteral("x"), QString::number(rect.x()));
    xml.writeAttribute(QStringLiteral("y"), QString::number(rect.y()));
    xml.writeAttribute(QStringLiteral("width"), QString::number(rect.width()));
    xml.writeAttribute(QStringLiteral("height"), QString::number(rect.height()));
}

// An element with text content, written as an empty element when the text is empty.
void startElement(QXmlStreamWriter& xml, const QString& name, const QString& text)
{
    // Attributes may follow either call; the writer closes an empty element at its next write, so
    // endElement then has nothing to add.
    if (text.isEmpty())
        xml.writeEmptyElement(name);
    else
        xml.writeStartElement(name);
}

// Needs the same text startElement got, so the two agree on whether an end tag is due.
void endElement(QXmlStreamWriter& xml, const QString& text)
{
    if (text.isEmpty())
        return;
    xml.writeCharacters(text);
    xml.writeEndElement();
}

void writeItem(QXmlStreamWriter& xml, const Item& item)
{
    switch (item.kind) {
    case ItemKind::Label:
        startElement(xml, QStringLiteral("label"), item.text);
        writeRectAttributes(xml, item.rect);
        // Attributes equal to the reader's defaults are left out: monospace and checked when off,
        // and max when it is DefaultMax.
        if (item.monospace)
            xml.writeAttribute(QStringLiteral("monospace"), QStringLiteral("1"));
        endElement(xml, item.text);
        break;
    case ItemKind::Line:
        xml.writeEmptyElement(QStringLiteral("line"));
        xml.writeAttribute(QStringLiteral("x1"), QString::number(item.line.x1()));
        xml.writeAttribute(QStringLiteral("y1"), QString::number(item.line.y1()));
        xml.writeAttribute(QStringLiteral("x2"), QString::number(item.line.x2()));
        xml.writeAttribute(QStringLiteral("y2"), QString::number(item.line.y2()));
        break;
    case ItemKind::Box:
        xml.writeEmptyElement(QStringLiteral("box"));
        writeRectAttributes(xml, item.rect);
        break;
    case ItemKind::Text:
        startElement(xml, QStringLiteral("text"), item.text);
        xml.writeAttribute(QStringLiteral("name"), item.name);
        writeRectAttributes(xml, item.rect);
        if (item.max != limits::DefaultMax)
            xml.writeAttribute(QStringLiteral("max"), QString::number(item.max));
        endElement(xml, item.text);
        break;
    case ItemKind::Check:
        xml.writeEmptyElement(QStringLiteral("check"));
        xml.writeAttribute(QStringLiteral("name"), item.name);
        writeRectAttributes(xml, item.rect);
        if (item.checked)
            xml.writeAttribute(QStringLiteral("checked"), QStringLiteral("1"));
        break;
    }
}

}  // namespace

ReadResult readZdm(const QByteArray& data)
{
    try {
        return {Reader(data).read(), {}, {}};
    } catch (const FormatError& error) {
        // For example, a root with no page gives "line N: no page", N being the line the reader
        // has reached.
        return {std::nullopt, QStringLiteral("line %1: %2").arg(error.line).arg(error.message), {}};
    }
}

QString storableText(const QString& text)
{
    QString storable;
    storable.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A high surrogate followed by a low one is copied as a pair and both are stepped over;
        // either half alone is dropped.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            storable.append(text.mid(i, 2));
            ++i;
        } else if (unit < 0x20 ? unit == u'\t' || unit == u'\n' : !QChar::isSurrogate(unit) && unit != 0xFFFE && unit != 0xFFFF) {
            storable.append(QChar(unit));
        }
    }
    return storable;
}

std::optional<QByteArray> writeZdm(const FormData& form)
{
    QByteArray bytes;
    // No writeStartDocument is called, so the output has no XML declaration, which the reader does
    // not require.
    QXmlStreamWriter xml(&bytes);
    xml.writeStartElement(QStringLiteral("zdm"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("width"), QString::number(form.width));
    xml.writeAttribute(QStringLiteral("height"), QString::number(form.height));
    for (const Page& page : form.pages) {
        // The line breaks and two-space indents are blank text, which the reader skips, so the
        // layout does not change the form read back.
        xml.writeCharacters(QStringLiteral("\n"));
        xml.writeStartElement(QStringLiteral("page"));
        for (const Item& item : page.items) {
            xml.writeCharacters(QStringLiteral("\n  "));
            writeItem(xml, item);
        }
        xml.writeCharacters(QStringLiteral("\n"));
        xml.writeEndElement();
    }
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeEndElement();
    // The writer leaves out, or breaks off at, a character that XML cannot carry.
    if (xml.hasError())
        return std::nullopt;
    // The trailing line feed after the root is blank text the reader accepts after the root.
    bytes.append('\n');
    return bytes;
}

}  // namespace quorfil
