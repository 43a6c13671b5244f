/*
 * Keeps each configuration's assignments in two indexes that are always changed together under the
 * process-wide recursive map lock: a multimap from controller key (type, number) to entries, and a
 * map from parameter to its single controller key. The audio thread only pushes learn requests
 * into the map's ring and, through a try-lock, turns a controller value into glide targets for
 * every parameter that controller drives. The UI thread drains that ring with
 * processAssignmentRequests, which assigns each request and applies its value at once. Loading
 * passes the raw bytes through parseDocument's checks before JUCE's parser sees them, then readXml
 * adds the file's entries; saving groups the entries by controller in createXml and writes the
 * text aside before it replaces the file.
 */
#include "presets/midilearn/ControlMap.h"

#include "presets/files/WriteAside.h"
#include "presets/midilearn/ControlGlideTable.h"
#include "presets/midilearn/XmlNestingScanner.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tarn {

namespace {

// The process-wide map lock (recursive), created when the library loads.
juce::CriticalSection mapLock;

// Null until a filter is installed, and then every index of 0 or more is accepted; release and
// acquire let the audio thread see a filter that the UI thread installed.
std::atomic<ControlMap::ParameterFilter> parameterFilter{nullptr};

// Controller types as spelled in configuration files, indexed by type.
const char* const kTypeNames[] = {"none", "cc", "nrpn"};
// Derived from the array, so it is 3 here; index 0 ("none") is the spelling for every type that is
// not recognised.
constexpr int kTypeNameCount = static_cast<int>(sizeof(kTypeNames) / sizeof(kTypeNames[0]));

namespace xml {
// The root and the one element nested inside it share the tag "map"; readXml reads only inner
// "map" elements whose name attribute is also "map".
const char* const kMapTag = "map";
const char* const kInnerMapName = "map";
const char* const kControlTag = "control";
const char* const kEntryTag = "entry";
const char* const kName = "name";
const char* const kId = "id";
const char* const kType = "type";
const char* const kParam = "param";
const char* const kMin = "min";
const char* const kMax = "max";
} // namespace xml

// Configuration files are wrapped at this line length.
constexpr int kLineWrap = 60;

// Starts at 1, so both "none" and any unknown or differently cased spelling give kTypeNone, a
// controller that never matches.
int typeFromText(const juce::String& text)
{
    for (int type = 1; type < kTypeNameCount; ++type)
        if (text == kTypeNames[type])
            return type;
    return ControlMap::kTypeNone;
}

// A type outside the table is written as "none" and reads back as kTypeNone.
const char* textFromType(int type)
{
    return type >= 0 && type < kTypeNameCount ? kTypeNames[type] : kTypeNames[ControlMap::kTypeNone];
}

// Decimal integer attribute, saturated to the int range; the default when absent.
int intAttribute(const juce::XmlElement& element, const char* attribute, int fallback)
{
    if (!element.hasAttribute(attribute))
        return fallback;

    // strtoll stops at the first character that is not a digit, so "12abc" reads 12 and text with
    // no digits reads 0 rather than the fallback; an out-of-range "9999999999" saturates to
    // INT_MAX.
    const auto text = element.getStringAttribute(attribute).toStdString();
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(juce::jlimit<long long>(INT_MIN, INT_MAX, value));
}

// Decimal attribute as a float; false when it is not a finite float.
bool floatAttribute(const juce::XmlElement& element, const char* attribute, float& result)
{
    // An absent attribute reads as 0.0 and is accepted; a finite double above FLT_MAX (say 1e39)
    // is refused, because casting it to float would produce infinity.
    const double value = element.getDoubleAttribute(attribute, 0.0);
    if (!std::isfinite(value) || std::abs(value) > static_cast<double>(FLT_MAX))
        return false;

    result = static_cast<float>(value);
    return true;
}

// True when `text` is UTF-8 with no overlong form, surrogate or code point
// beyond U+10FFFF.
bool isStrictUtf8(std::string_view text)
{
    for (size_t at = 0; at < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The length comes from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx gives 2,
        // 1110xxxx gives 3 and 11110xxx gives 4; a continuation byte or 0xf8 and above in the lead
        // position gives 0. The bounds test refuses a sequence that is cut off at the end of the
        // text.
        const size_t length = lead < 0x80             ? 1
                              : (lead & 0xe0) == 0xc0 ? 2
                              : (lead & 0xf0) == 0xe0 ? 3
                              : (lead & 0xf8) == 0xf0 ? 4
                                                      : 0;
        if (length == 0 || at + length > text.size())
            return false;
        // The mask keeps only the lead byte's payload bits: 0x1f for two bytes, 0x0f for three,
        // 0x07 for four.
        std::uint32_t point = length == 1 ? lead : lead & (0x7fu >> length);
        for (size_t i = 1; i < length; ++i)
        {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xc0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3fu);
        }
        // Indexed by length, this holds the smallest code point each length may encode. For
        // example, C0 A6 decodes to 0x26 ('&'), which is below 0x80, so that overlong form is
        // refused.
        static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        at += length;
    }
    return true;
}

// True when every '&' starts one of XML's five named references or a numeric
// one closed by ';', wherever it stands. JUCE's parser reads past the end of
// the text on some malformed references, and parses a reference it cannot
// name as markup of its own; a configuration needs neither.
bool referencesAreWellFormed(std::string_view text)
{
    // Each name is matched as a prefix of the text after the '&', so "&amp;" passes but "&amp"
    // with no ';' falls through to the numeric test and fails there.
    static constexpr std::string_view named[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};
    for (size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1))
    {
        const std::string_view rest = text.substr(at + 1);
        if (std::any_of(std::begin(named), std::end(named), [rest](std::string_view name) {
                return rest.substr(0, name.size()) == name;
            }))
            continue;
        // Digits are counted from index 2 for "&#x41;" and from index 1 for "&#65;"; anything
        // other than '#' after the '&' has already failed.
        const bool hex = rest.size() > 1 && rest[0] == '#' && (rest[1] == 'x' || rest[1] == 'X');
        const size_t first = hex ? 2 : 1;
        if (rest.empty() || rest[0] != '#')
            return false;
        size_t digits = 0;
        while (first + digits < rest.size()
               && (hex ? std::isxdigit(static_cast<unsigned char>(rest[first + digits]))
                       : std::isdigit(static_cast<unsigned char>(rest[first + digits]))))
            ++digits;
        // Between 1 and 8 digits followed by ';' are needed: "&#;" and "&#x;" have no digits, and
        // a reference that runs to the end of the text fails the size test.
        if (digits == 0 || digits > 8 || first + digits >= rest.size() || rest[first + digits] != ';')
            return false;
    }
    return true;
}

} // namespace

void ControlMap::setParameterFilter(ParameterFilter filter) noexcept
{
    parameterFilter.store(filter, std::memory_order_release);
}

// A negative index is refused before the filter is consulted, so no filter can make it assignable.
bool ControlMap::isAssignableParameter(int parameter) noexcept
{
    if (parameter < 0)
        return false;

    const auto filter = parameterFilter.load(std::memory_order_acquire);
    return filter == nullptr || filter(parameter);
}

juce::CriticalSection& ControlMap::getMapLock() noexcept { return mapLock; }

ControlMap::ControlMap(int mapId, const juce::String& mapName) : id(mapId), name(mapName) {}

// The bases are default-constructed, and every member, including the queued learn requests, is
// then copied by operator=.
ControlMap::ControlMap(const ControlMap& other) : ControlMapInterface(), SaveableInterface() { *this = other; }

ControlMap& ControlMap::operator=(const ControlMap& other)
{
    if (this != &other)
    {
        // A single lock covers every map, so reading other and writing this happen under the same
        // lock.
        const juce::ScopedLock sl(mapLock);
        byController = other.byController;
        byParameter = other.byParameter;
        id = other.id;
        name = other.name;
        requests = other.requests;
    }
    return *this;
}

// Example: parameter 5 is on (1, 7); assign(2, 130, 5) erases the entry of 5 under (1, 7) and adds
// one under (2, 130) with range 0..1. Calling assign(1, 7, 5) instead would return true and keep
// the existing range.
bool ControlMap::assign(int type, int number, int parameter)
{
    if (!isAssignableParameter(parameter))
        return false;

    const juce::ScopedLock sl(mapLock);
    const ControllerKey key{type, number};

    if (const auto it = byParameter.find(parameter); it != byParameter.end())
    {
        if (it->second == key)
            return true;

        const ControllerKey previous = it->second;
        eraseAssignment(previous.first, previous.second, parameter);
    }

    // A multimap inserts at the end of equal keys, so entries keep their order.
    byController.emplace(key, ControlMapEntry{parameter, 0.0f, 1.0f});
    // This keeps the invariant that each parameter in byParameter has exactly one entry under its
    // key in byController.
    byParameter[parameter] = key;
    return true;
}

void ControlMap::unassign(int parameter)
{
    const juce::ScopedLock sl(mapLock);

    if (const auto it = byParameter.find(parameter); it != byParameter.end())
    {
        const ControllerKey key = it->second;
        eraseAssignment(key.first, key.second, parameter);
    }
}

// Takes the recursive lock itself, so it can be called from assign and unassign while they hold
// it. When the given parameter is not among the controller's entries, nothing changes.
void ControlMap::eraseAssignment(int type, int number, int parameter)
{
    const juce::ScopedLock sl(mapLock);
    const auto [first, last] = byController.equal_range({type, number});

    if (parameter >= 0)
    {
        for (auto it = first; it != last; ++it)
        {
            if (it->second.parameter == parameter)
            {
                byParameter.erase(parameter);
                // Returns at once because erasing invalidates it; a parameter has at most one
                // entry per controller.
                byController.erase(it);
                return;
            }
        }
        return;
    }

    // Every parameter of the range is dropped from byParameter before the range itself is erased,
    // so the two indexes stay in step.
    for (auto it = first; it != last; ++it)
        byParameter.erase(it->second.parameter);
    byController.erase(first, last);
}

void ControlMap::clearAssignments()
{
    const juce::ScopedLock sl(mapLock);
    byController.clear();
    byParameter.clear();
}

// Takes no lock; the callers hold the map lock. A negative parameter returns the controller's
// first entry in the order it was inserted.
const ControlMapEntry* ControlMap::findEntry(int type, int number, int parameter) const noexcept
{
    const auto [first, last] = byController.equal_range({type, number});

    for (auto it = first; it != last; ++it)
        if (parameter < 0 || it->second.parameter == parameter)
            return &it->second;

    return nullptr;
}

ControlMapEntry* ControlMap::findEntry(int type, int number, int parameter) noexcept
{
    return const_cast<ControlMapEntry*>(std::as_const(*this).findEntry(type, number, parameter));
}

float ControlMap::getLearnMin(int type, int number, int parameter) const
{
    return getRangeEnd(&ControlMapEntry::rangeLow, type, number, parameter);
}

float ControlMap::getLearnMax(int type, int number, int parameter) const
{
    return getRangeEnd(&ControlMapEntry::rangeHigh, type, number, parameter);
}

void ControlMap::setLearnMin(int type, int number, int parameter, float x)
{
    setRangeEnd(&ControlMapEntry::rangeLow, type, number, parameter, x);
}

void ControlMap::setLearnMax(int type, int number, int parameter, float x)
{
    setRangeEnd(&ControlMapEntry::rangeHigh, type, number, parameter, x);
}

// The default-constructed entry supplies the end a new assignment would get, so the getters answer
// 0.0 or 1.0 when there is no entry.
float ControlMap::getRangeEnd(RangeEnd end, int type, int number, int parameter) const
{
    const juce::ScopedLock sl(mapLock);
    const auto* entry = findEntry(type, number, parameter);
    // Without an entry, the end a new assignment would have.
    return entry != nullptr ? entry->*end : ControlMapEntry{}.*end;
}

// No check relates the two ends, so a low end above the high end is stored as given.
void ControlMap::setRangeEnd(RangeEnd end, int type, int number, int parameter, float x)
{
    if (!std::isfinite(x))
        return;

    const juce::ScopedLock sl(mapLock);
    if (auto* entry = findEntry(type, number, parameter))
        entry->*end = x;
}

// Reads byParameter without a lock; the header sets out who may call it.
bool ControlMap::isAssignedTo(int type, int number, int parameter) const noexcept
{
    const auto it = byParameter.find(parameter);
    return it != byParameter.end() && it->second == ControllerKey{type, number};
}

int ControlMap::getControllerType(int parameter) const noexcept
{
    const auto it = byParameter.find(parameter);
    return it != byParameter.end() ? it->second.first : kTypeNone;
}

int ControlMap::getControllerNumber(int parameter) const noexcept
{
    const auto it = byParameter.find(parameter);
    return it != byParameter.end() ? it->second.second : -1;
}

// std::map iterates in key order, so the parameters come out ascending.
std::vector<int> ControlMap::getAssignedParameters() const
{
    const juce::ScopedLock sl(mapLock);
    std::vector<int> parameters;
    parameters.reserve(byParameter.size());
    for (const auto& assignment : byParameter)
        parameters.push_back(assignment.first);
    return parameters;
}

int ControlMap::getAssignmentCount() const
{
    const juce::ScopedLock sl(mapLock);
    return static_cast<int>(byParameter.size());
}

void ControlMap::pushAssignmentRequest(int type, int number, int parameter, float value) noexcept
{
    requests.push(AssignmentRequest{type, number, parameter, value});
}

// Returns true when there is nothing to do (type none or a non-finite value), and false only when
// the lock is busy, so the caller knows to keep the value. Each entry converts the value through
// valueFor before it is set as that parameter's glide target.
bool ControlMap::applyControllerValue(ControlGlideTable* glides, int type, int number, float value) noexcept
{
    if (type == kTypeNone || !std::isfinite(value))
        return true;

    if (!mapLock.tryEnter())
        return false;

    // With no glide table, the lock is still tried, and true means only that it was free.
    if (glides != nullptr)
    {
        const auto [first, last] = byController.equal_range({type, number});
        for (auto it = first; it != last; ++it)
            glides->setTarget(it->second.parameter, it->second.valueFor(value));
    }

    mapLock.exit();
    return true;
}

// The ring is drained and its requests are thrown away.
void ControlMap::discardAssignmentRequests() noexcept
{
    AssignmentRequest request;
    while (requests.pop(request))
    {}
}

int ControlMap::processAssignmentRequests(ControlGlideTable* glides)
{
    AssignmentRequest request;
    int assignedCount = 0;

    while (requests.pop(request))
    {
        // The value is applied after assign so that the new entry is inside equal_range and its
        // parameter moves to the controller's current value.
        const bool assigned = assign(request.type, request.number, request.parameter);
        applyControllerValue(glides, request.type, request.number, request.value);

        if (assigned)
            ++assignedCount;
        // Only a request that was actually assigned is counted and added to the glide table; a
        // request for an unassignable parameter is popped and dropped.
        if (assigned && glides != nullptr)
            glides->addParameter(request.parameter);
    }
    return assignedCount;
}

// Entries of one controller are adjacent in the multimap, so each controller gets one control
// element. For example, (1, 7) driving 3 and 5 and (2, 130) driving 2 give two control elements,
// the first with two entries. The id written is the stored number, 130 here.
std::unique_ptr<juce::XmlElement> ControlMap::createXml() const
{
    const juce::ScopedLock sl(mapLock);

    auto root = std::make_unique<juce::XmlElement>(xml::kMapTag);
    root->setAttribute(xml::kName, name);
    root->setAttribute(xml::kId, id);

    auto* inner = root->createNewChildElement(xml::kMapTag);
    inner->setAttribute(xml::kName, xml::kInnerMapName);

    // A null control marks the first iteration, so the first key always opens an element.
    juce::XmlElement* control = nullptr;
    ControllerKey controlKey;

    for (const auto& [key, entry] : byController)
    {
        if (control == nullptr || key != controlKey)
        {
            control = inner->createNewChildElement(xml::kControlTag);
            control->setAttribute(xml::kType, textFromType(key.first));
            control->setAttribute(xml::kId, key.second);
            controlKey = key;
        }

        auto* element = control->createNewChildElement(xml::kEntryTag);
        element->setAttribute(xml::kParam, entry.parameter);
        element->setAttribute(xml::kMin, static_cast<double>(entry.rangeLow));
        element->setAttribute(xml::kMax, static_cast<double>(entry.rangeHigh));
    }

    return root;
}

// Adds to the existing assignments without clearing them; name and id change only when the
// attributes are present. When the root tag is not "map", the result is 0 even though name and id
// may already have been taken.
int ControlMap::readXml(const juce::XmlElement& root)
{
    const juce::ScopedLock sl(mapLock);
    int dropped = 0;

    if (root.hasAttribute(xml::kName))
        name = root.getStringAttribute(xml::kName);
    if (root.hasAttribute(xml::kId))
        id = intAttribute(root, xml::kId, id);

    if (!root.hasTagName(xml::kMapTag))
        return dropped;

    for (const auto* inner : root.getChildWithTagNameIterator(xml::kMapTag))
    {
        if (inner->getStringAttribute(xml::kName) != xml::kInnerMapName)
            continue;

        for (const auto* control : inner->getChildWithTagNameIterator(xml::kControlTag))
        {
            const int number = intAttribute(*control, xml::kId, 0);
            const int type = typeFromText(control->getStringAttribute(xml::kType));

            for (const auto* element : control->getChildWithTagNameIterator(xml::kEntryTag))
            {
                float low = 0.0f;
                float high = 0.0f;
                if (!floatAttribute(*element, xml::kMin, low) || !floatAttribute(*element, xml::kMax, high))
                {
                    ++dropped;
                    continue;
                }

                // A missing param attribute reads as 0, and a later entry for the same parameter
                // moves it from the controller an earlier entry gave it.
                const int parameter = intAttribute(*element, xml::kParam, 0);
                if (!assign(type, number, parameter))
                {
                    ++dropped;
                    continue;
                }

                // assign has just succeeded, so the entry exists, whether newly added or already
                // present, and an existing range is overwritten by the file's values.
                auto* entry = findEntry(type, number, parameter);
                entry->rangeLow = low;
                entry->rangeHigh = high;
            }
        }
    }
    return dropped;
}

std::unique_ptr<juce::XmlElement> ControlMap::parseDocument(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return {};

    return parseDocument(bytes.getData(), bytes.getSize());
}

std::unique_ptr<juce::XmlElement> ControlMap::parseDocument(const void* data, size_t size)
{
    auto* text = static_cast<const char*>(data);
    // The limit exists because String::fromUTF8 takes an int length.
    if (text == nullptr || size > static_cast<size_t>(INT_MAX))
        return {};

    // A UTF-8 byte-order mark is skipped for both the checks and the parser.
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark(text))
    {
        text += 3;
        size -= 3;
    }

    // The parser stops at the first NUL, so that is where the text ends.
    size = ::strnlen(text, size);

    // JUCE decodes some malformed sequences leniently (an overlong '&' reads
    // as an ampersand), which would slip past the checks below.
    if (!isStrictUtf8(std::string_view(text, size)))
        return {};

    // JUCE's parser loops forever on a processing instruction followed by
    // text inside an element; no configuration holds one besides the XML
    // declaration, so any other "<?" refuses the document.
    std::string_view document(text, size);
    // Only a "<?" that comes first after leading whitespace is treated as the declaration, and the
    // text is skipped to its "?>". Any later "<?", even one inside a comment or an attribute,
    // refuses the document: "<?xml version='1.0'?><map/>" passes, while "<map><?p x?>" does not.
    const auto start = document.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && document.compare(start, 2, "<?") == 0)
    {
        const auto declarationEnd = document.find("?>", start + 2);
        if (declarationEnd == std::string_view::npos)
            return {};
        document.remove_prefix(declarationEnd + 2);
    }
    if (document.find("<?") != std::string_view::npos)
        return {};

    if (!referencesAreWellFormed(document))
        return {};

    // The nesting scan runs on the text after the declaration, with the header's level limit.
    if (!XmlNestingScanner::isWithin(document, kMaxDocumentLevels))
        return {};

    // The parser gets the text from its start (the declaration included, the mark excluded), cut
    // at the first NUL.
    return juce::parseXML(juce::String::fromUTF8(text, static_cast<int>(size)));
}

bool ControlMap::load(const juce::File& file)
{
    int dropped = 0;
    return load(file, dropped);
}

// dropped is reset first, so a document that fails to parse reports 0.
bool ControlMap::load(const juce::File& file, int& dropped)
{
    dropped = 0;
    const auto root = parseDocument(file);
    if (root == nullptr)
        return false;

    dropped = readXml(*root);
    return true;
}

// The file has no DTD, declares UTF-8 and is wrapped at kLineWrap.
bool ControlMap::save(const juce::File& file)
{
    const auto root = createXml();

    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.customEncoding = "UTF-8";
    format.lineWrapLength = kLineWrap;
    return writeDocument(*root, format, file);
}

bool ControlMap::writeDocument(const juce::XmlElement& document, const juce::XmlElement::TextFormat& format,
                               const juce::File& file)
{
    // The whole document is serialised to memory first, so a failure to write never leaves a
    // partly written file behind.
    juce::MemoryOutputStream text;
    document.writeTo(text, format);
    // Moved over the target only when complete: a failed write never
    // leaves a truncated file behind.
    return WriteAside::replace(file.getFullPathName().toStdString(), text.getData(), text.getDataSize());
}

} // namespace tarn
