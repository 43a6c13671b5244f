// How deeply the elements of an XML text nest, found without recursion and
// before JUCE's parser sees the text: that parser recurses once per element
// level, so a document nested some thousands deep overflows the stack of the
// thread that reads it. The scan follows the parser's own reading of tags,
// attribute values, comments, CDATA sections, closing tags and the document
// type. Where that reading depends on the locale (whether a byte outside ASCII
// or a control character is white space or a letter) and the place can change
// the nesting (inside a tag, before the root), the text is refused; so is any
// text on which the parser would report an error and read on.
// Threads: any; no allocation.
#pragma once

#include <string_view>

namespace tarn {

class XmlNestingScanner
{
public:
    // True when no element of `text` would lie deeper than `maxLevels` (the
    // root element is level 1) and the scan could follow the parser. The
    // text's character references must be well formed (JUCE expands other
    // entities into markup of its own).
    static bool isWithin(std::string_view text, int maxLevels);
};

} // namespace tarn
