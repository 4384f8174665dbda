/*
 * Turns ".out" and ".rtf" bytes into forms through ImportLayout. importOut decodes the bytes with
 * text::fromAnsi and splits them at line feeds and form feeds. RtfReader walks rich text byte by
 * byte, keeping a stack of group states, gathers visible characters into line_ and hands them to
 * the layout at paragraph, line and page words. Both paths stop at the first line or page the
 * layout refuses, and finished turns the layout's state into a ReadResult.
 */
#include "components/quorfil32/Imports.h"

#include "components/quorfil32/ImportLayout.h"
#include "platform/text/Ansi.h"

#include <QSet>
#include <vector>

namespace quorfil {

namespace {

// On failure the layout's error becomes the message and no form is given; on success finish() adds
// an empty page when no line came.
ReadResult finished(ImportLayout& layout, bool ok)
{
    if (!ok)
        return {std::nullopt, layout.error(), {}};
    return {layout.finish(), {}, {}};
}

// Only one trailing carriage return goes, so CR LF ends read as LF ends; a CR elsewhere stays and
// storableText later drops it.
QString withoutCarriageReturn(QString line)
{
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

// Reads rich text: control words, hex and Unicode escapes, groups; destination groups (font
// tables, pictures, headers, anything marked "\*") contribute no text.
class RtfReader {
public:
    RtfReader(const QByteArray& data, ImportLayout& layout) : data_(data), layout_(layout) {}

    bool read()
    {
        // The outermost group is never popped, because a stray '}' is ignored, so group() always
        // has an element.
        groups_.push_back(Group{});
        while (pos_ < data_.size()) {
            const char ch = data_[pos_++];
            if (ch == '{') {
                groups_.push_back(groups_.back());
                groups_.back().atStart = true;
            } else if (ch == '}') {
                if (groups_.size() > 1)
                    groups_.pop_back();
            } else if (ch == '\\') {
                if (!readControl())
                    return false;
            } else if (ch != '\r' && ch != '\n') {
                text(text::fromAnsiByte(static_cast<unsigned char>(ch)));
            }
        }
        // Text after the last paragraph mark still becomes a line.
        return line_.isEmpty() || layout_.addLine(line_);
    }

private:
    struct Group {
        bool skip = false;
        bool atStart = false;   // no control word seen yet: a destination word may still come
        int unicodeFallback = 1;  // characters after \uN that stand in for it
    };

    Group& group() { return groups_.back(); }

    void text(QChar ch)
    {
        group().atStart = false;
        if (pendingFallback_ > 0) {
            --pendingFallback_;
            return;
        }
        if (!group().skip)
            line_.append(ch);
    }

    bool endLine()
    {
        // Inside a skipped group a paragraph mark neither adds a line nor clears line_, so text
        // gathered before the group goes on.
        if (group().skip)
            return true;
        const bool ok = layout_.addLine(line_);
        line_.clear();
        return ok;
    }

    static bool isDestination(const QByteArray& word)
    {
        static const QSet<QByteArray> destinations = {
            "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "headerl", "headerr",
            "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "object", "fldinst",
            "listtable", "listoverridetable", "revtbl", "rsidtbl", "themedata", "colorschememapping",
            "datastore", "latentstyles", "xmlnstbl", "generator", "filetbl", "pntext", "pntxta",
            "pntxtb", "nonshppict", "shppict", "bkmkstart", "bkmkend"};
        return destinations.contains(word);
    }

    bool readControl()
    {
        // A backslash as the very last byte is ignored.
        if (pos_ >= data_.size())
            return true;
        const char ch = data_[pos_];
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        if (!letter) {
            ++pos_;
            return readSymbol(ch);
        }
        QByteArray word;
        while (pos_ < data_.size() && ((data_[pos_] >= 'a' && data_[pos_] <= 'z') || (data_[pos_] >= 'A' && data_[pos_] <= 'Z')))
            word.append(data_[pos_++]);
        std::optional<int> parameter;
        const qsizetype numberStart = pos_;
        if (pos_ < data_.size() && data_[pos_] == '-')
            ++pos_;
        // The number is cut off 11 characters after its start, counting a minus; any further
        // digits are then read as text.
        while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9' && pos_ - numberStart < 11)
            ++pos_;
        if (pos_ > numberStart)
            parameter = data_.mid(numberStart, pos_ - numberStart).toInt();
        // One space after a control word only ends the word and adds no text.
        if (pos_ < data_.size() && data_[pos_] == ' ')
            ++pos_;
        return controlWord(word, parameter);
    }

    bool controlWord(const QByteArray& word, std::optional<int> parameter)
    {
        const bool atStart = group().atStart;
        group().atStart = false;
        // Only a group's first control word can mark it as a destination: {\fonttbl ...} is
        // skipped, but in {\b\fonttbl ...} the \b has already cleared atStart.
        if (atStart && isDestination(word)) {
            group().skip = true;
            return true;
        }
        if (word == "par" || word == "line" || word == "sect")
            return endLine();
        if (word == "page") {
            if (group().skip)
                return true;
            // A pending line is ended before the page closes, so \par\page adds no empty row.
            if (!line_.isEmpty() && !endLine())
                return false;
            return layout_.pageBreak();
        }
        if (word == "bin") {
            // \binN is followed by N raw bytes, which are stepped over unread; a missing or
            // negative N skips nothing.
            pos_ += std::max(0, parameter.value_or(0));
            return true;
        }
        if (word == "uc") {
            group().unicodeFallback = std::max(0, parameter.value_or(1));
            return true;
        }
        if (word == "u" && parameter) {
            pendingFallback_ = 0;
            text(QChar(static_cast<char16_t>(*parameter < 0 ? *parameter + 65536 : *parameter)));
            pendingFallback_ = group().unicodeFallback;
            return true;
        }
        static const QHash<QByteArray, char16_t> symbols = {
            {"tab", u'\t'},      {"emdash", u'\u2014'},    {"endash", u'\u2013'},    {"bullet", u'\u2022'},
            {"lquote", u'\u2018'}, {"rquote", u'\u2019'}, {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'}};
        if (const auto found = symbols.constFind(word); found != symbols.cend())
            text(QChar(*found));
        return true;
    }

    bool readSymbol(char ch)
    {
        switch (ch) {
        case '*':
            if (group().atStart)
                group().skip = true;
            return true;
        case '\'': {
            // A \' near the end of the data, or followed by bytes that are not hex, reads as byte
            // 0, and the position never passes the end.
            const bool ok = pos_ + 2 <= data_.size();
            const int byte = ok ? data_.mid(pos_, 2).toInt(nullptr, 16) : 0;
            pos_ = std::min(pos_ + 2, data_.size());
            text(text::fromAnsiByte(static_cast<unsigned char>(byte)));
            return true;
        }
        case '\\':
        case '{':
        case '}': text(QChar::fromLatin1(ch)); return true;
        case '~': text(QChar(0x00A0)); return true;
        case '_': text(QChar(u'-')); return true;
        case '\r':
        // A backslash before a raw line break counts as \par.
        case '\n': return endLine();
        default: return true;  // optional hyphens and other symbols show nothing
        }
    }

    const QByteArray& data_;
    ImportLayout& layout_;
    qsizetype pos_ = 0;
    std::vector<Group> groups_;
    int pendingFallback_ = 0;
    QString line_;
};

}  // namespace

ReadResult importOut(const QByteArray& data)
{
    ImportLayout layout;
    const QString content = text::fromAnsi(data);
    QString line;
    bool ok = true;
    // The loop stops at the first refusal, leaving ok false for finished.
    for (qsizetype i = 0; ok && i < content.size(); ++i) {
        const QChar ch = content[i];
        if (ch == u'\n') {
            ok = layout.addLine(withoutCarriageReturn(line));
            line.clear();
        } else if (ch == u'\f') {
            // A form feed ends any pending line and then the page; no new page opens until another
            // line comes, so a trailing form feed adds no blank page.
            line = withoutCarriageReturn(line);
            ok = (line.isEmpty() || layout.addLine(line)) && layout.pageBreak();
            line.clear();
        } else {
            line.append(ch);
        }
    }
    line = withoutCarriageReturn(line);
    // A last line without a line feed is kept, but an empty remainder adds no row, whereas an
    // empty line ended by a line feed does.
    if (ok && !line.isEmpty())
        ok = layout.addLine(line);
    return finished(layout, ok);
}

ReadResult importRtf(const QByteArray& data)
{
    // Only the leading "{\rtf" is checked before reading.
    if (!data.startsWith("{\\rtf"))
        return {std::nullopt, QStringLiteral("not rich text: it does not begin with {\\rtf"), {}};
    ImportLayout layout;
    const bool ok = RtfReader(data, layout).read();
    return finished(layout, ok);
}

}  // namespace quorfil
