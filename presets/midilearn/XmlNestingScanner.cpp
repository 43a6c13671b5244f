#include "presets/midilearn/XmlNestingScanner.h"

#include <cstddef>

namespace tarn {

namespace {

bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The characters JUCE's parser takes for names, as far as ASCII goes.
bool isNameChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == ':' || c == '.';
}

// A character the parser may take for white space or a letter depending on
// the locale the host runs in.
bool isUnclear(unsigned char c) { return c >= 0x80 || (c < 0x20 && !isSpace(c)); }

// How the head of an element ends.
enum class Head
{
    Opened,  // ">": its children follow
    Closed,  // "/>", or a value without quotes (the parser ends the element there)
    Refused, // the parser would report an error, or the reading is unclear
    End      // the text ends: the parser goes no deeper
};

// How the content of an element ends.
enum class Content
{
    Element, // at the "<" of a child element
    Done,    // the root closed, or the text ended
    Refused
};

class Scan
{
public:
    explicit Scan(std::string_view text) : text(text) {}

    bool isWithin(int maxLevels)
    {
        // The prolog: white space, comments, the declaration, a document type.
        if (!skipSpace())
            return false;
        if (startsWith("<!DOCTYPE"))
        {
            at += 9;
            // The parser reads to the ">" that balances every "<" after it.
            for (int open = 1; open > 0; ++at)
            {
                if (at >= text.size())
                    return false;
                if (text[at] == '<')
                    ++open;
                else if (text[at] == '>')
                    --open;
            }
            if (!skipSpace())
                return false;
        }
        if (peek() != '<')
            return false;

        int depth = 0; // elements whose children are being read
        for (;;)
        {
            if (depth + 1 > maxLevels)
                return false;
            switch (readHead())
            {
            case Head::Refused: return false;
            case Head::End: return true;
            case Head::Opened: ++depth; break;
            case Head::Closed:
                if (depth == 0)
                    return true; // the root: the parser reads nothing after it
                break;
            }
            switch (readContent(depth))
            {
            case Content::Element: break;
            case Content::Done: return true;
            case Content::Refused: return false;
            }
        }
    }

private:
    unsigned char peek(std::size_t ahead = 0) const
    {
        return at + ahead < text.size() ? static_cast<unsigned char>(text[at + ahead]) : 0;
    }

    bool atEnd() const { return at >= text.size(); }

    bool unclearHere() const { return !atEnd() && isUnclear(peek()); }

    bool startsWith(std::string_view prefix) const { return text.substr(at, prefix.size()) == prefix; }

    // Moves past `closing` searched from `from`; false (and at the end) when
    // the text does not hold it.
    bool skipPast(std::string_view closing, std::size_t from)
    {
        const std::size_t found = text.find(closing, from);
        if (found == std::string_view::npos)
        {
            at = text.size();
            return false;
        }
        at = found + closing.size();
        return true;
    }

    // The parser's white space: spaces, comments and processing
    // instructions. False when one of those is not closed before the end.
    bool skipSpace()
    {
        for (;;)
        {
            while (!atEnd() && isSpace(peek()))
                ++at;
            if (startsWith("<!--"))
            {
                if (!skipPast("-->", at + 4))
                    return false;
            }
            else if (startsWith("<?"))
            {
                if (!skipPast("?>", at + 2))
                    return false;
            }
            else
                return true;
        }
    }

    void skipName()
    {
        while (isNameChar(peek()))
            ++at;
    }

    // From the "<" of an element to the end of its head.
    Head readHead()
    {
        ++at;
        if (!isNameChar(peek()))
        {
            // A gap between "<" and the name is allowed.
            if (!skipSpace() || atEnd())
                return Head::End;
            if (!isNameChar(peek()))
                return Head::Refused;
        }
        skipName();

        for (;;)
        {
            if (unclearHere())
                return Head::Refused;
            if (!skipSpace() || atEnd())
                return Head::End;
            const unsigned char c = peek();
            if (isUnclear(c))
                return Head::Refused;
            if (c == '/' && peek(1) == '>')
            {
                at += 2;
                return Head::Closed;
            }
            if (c == '>')
            {
                ++at;
                return Head::Opened;
            }
            if (!isNameChar(c))
                return Head::Refused;

            // An attribute: name, "=", a quoted value.
            skipName();
            if (unclearHere())
                return Head::Refused;
            if (!skipSpace() || atEnd())
                return Head::End;
            if (peek() != '=')
                return Head::Refused;
            ++at;
            if (!skipSpace() || atEnd())
                return Head::End;
            const unsigned char quote = peek();
            if (quote != '"' && quote != '\'')
                return isUnclear(quote) ? Head::Refused : Head::Closed;
            // Well-formed references hold no quote, so the value ends at the next one.
            const std::size_t end = text.find(static_cast<char>(quote), at + 1);
            if (end == std::string_view::npos)
                return Head::End;
            at = end + 1;
        }
    }

    // The children of the element at `depth`, up to the next element's "<".
    Content readContent(int& depth)
    {
        for (;;)
        {
            if (!skipSpace() || atEnd())
                return Content::Done;
            if (peek() == '<')
            {
                if (peek(1) == '/')
                {
                    // Without a ">" every open element ends here.
                    if (!skipPast(">", at))
                        return Content::Done;
                    if (--depth == 0)
                        return Content::Done;
                    continue;
                }
                if (startsWith("<![CDATA["))
                {
                    if (!skipPast("]]>", at + 9))
                        return Content::Done;
                    continue;
                }
                return Content::Element;
            }
            // Text, with comments in it, up to the next "<".
            for (;;)
            {
                if (atEnd())
                    return Content::Done;
                if (peek() != '<')
                    ++at;
                else if (startsWith("<!--"))
                {
                    if (!skipPast("-->", at + 4))
                        return Content::Done;
                }
                else
                    break;
            }
        }
    }

    std::string_view text;
    std::size_t at = 0;
};

} // namespace

bool XmlNestingScanner::isWithin(std::string_view text, int maxLevels) { return Scan(text).isWithin(maxLevels); }

} // namespace tarn
