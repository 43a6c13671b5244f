#pragma once

#include "presets/files/SaveableInterface.h"
#include "presets/midilearn/CircularFifo.h"
#include "presets/midilearn/ControlMapEntry.h"
#include "presets/midilearn/ControlMapInterface.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <utility>
#include <vector>

namespace tarn {

// One MIDI control configuration: assignments from controllers (a control
// change or an NRPN) to plug-in parameters, each with a value range, and the
// learn-request queue that the audio thread fills while MIDI learn is on.
//
// Controllers are (type, number): type 0 "none" (never matched), 1 "cc" with
// numbers 0..127, 2 "nrpn" with 128 + the NRPN number (128..16511). A parameter
// is driven by at most one controller; a controller may drive any number of
// parameters. Only learnable parameters (see setParameterFilter) are assigned.
//
// Threads: the index-changing operations, the range getters and setters,
// load and save run on the UI thread under the process-wide map lock.
// pushAssignmentRequest, applyControllerValue (try-lock only) and
// isAssignedTo run on the audio thread and never wait or allocate.
class ControlMap : public ControlMapInterface, public SaveableInterface
{
public:
    enum ControllerType
    {
        kTypeNone = 0,
        kTypeCC = 1,
        kTypeNRPN = 2
    };

    // A learn request queued by the audio thread.
    struct AssignmentRequest
    {
        int type = 0;
        int number = -1;
        int parameter = -1;
        float value = 0.0f;
    };

    // Usable entries of the learn-request ring.
    static constexpr int kRequestCapacity = 16;

    // Which parameters may be assigned. The plug-in installs its descriptor
    // table's learnable flag once (UI thread, before maps are loaded); until
    // then every parameter index of 0 or more is accepted.
    using ParameterFilter = bool (*)(int parameter);
    static void setParameterFilter(ParameterFilter filter) noexcept;
    static bool isAssignableParameter(int parameter) noexcept;

    // The recursive lock, one for the whole process, that guards the indexes
    // of every map.
    static juce::CriticalSection& getMapLock() noexcept;

    ControlMap(int id, const juce::String& name);
    ControlMap(const ControlMap& other);
    ControlMap& operator=(const ControlMap& other);
    ~ControlMap() override = default;

    const juce::String& getName() const noexcept { return name; }
    void setName(const juce::String& newName) { name = newName; }

    // The configuration id; -1 for a map that has none.
    int id = -1;

    // UI thread. Assigns the parameter to the controller with the range
    // 0..1, removing any other controller's assignment of it first; an
    // assignment to this very controller is left as it is (range kept).
    // Returns false (nothing changed) for an unassignable parameter.
    bool assign(int type, int number, int parameter);
    void unassign(int parameter);
    // A parameter of 0 or more removes that one assignment; a negative one
    // removes every assignment of the controller.
    void eraseAssignment(int type, int number, int parameter);
    void clearAssignments();

    // Range of an assignment; 0.0 / 1.0 when there is none. With a negative
    // parameter, the controller's first entry is meant.
    float getLearnMin(int type, int number, int parameter) const;
    float getLearnMax(int type, int number, int parameter) const;
    // Changes nothing when there is no such entry or x is not finite.
    void setLearnMin(int type, int number, int parameter, float x);
    void setLearnMax(int type, int number, int parameter, float x);
    // The same for either end: &ControlMapEntry::rangeLow or ::rangeHigh.
    using RangeEnd = float ControlMapEntry::*;
    float getRangeEnd(RangeEnd end, int type, int number, int parameter) const;
    void setRangeEnd(RangeEnd end, int type, int number, int parameter, float x);

    // Any thread holding the map lock, or the owner of the map (no lock taken).
    bool isAssignedTo(int type, int number, int parameter) const noexcept;
    int getControllerType(int parameter) const noexcept;
    int getControllerNumber(int parameter) const noexcept;

    // UI thread: the parameters that have an assignment, ascending.
    std::vector<int> getAssignedParameters() const;
    // UI thread: the number of assignments.
    int getAssignmentCount() const;

    // UI thread (the ring's consumer): forgets the queued learn requests.
    void discardAssignmentRequests() noexcept;

    // ControlMapInterface
    void pushAssignmentRequest(int type, int number, int parameter, float value) noexcept override;
    bool applyControllerValue(ControlGlideTable* glides, int type, int number, float value) noexcept override;
    int processAssignmentRequests(ControlGlideTable* glides) override;

    // SaveableInterface: the configuration's XML file. load adds the file's
    // assignments (unlearnable parameters and non-finite ranges are dropped)
    // and returns false, changing nothing, when the file does not parse. save
    // writes a temporary sibling and moves it over the file; false when the
    // file could not be written (the old one is then left as it was).
    bool load(const juce::File& file) override;
    bool save(const juce::File& file) override;
    // load, counting in `dropped` the entries of the file that were left out.
    bool load(const juce::File& file, int& dropped);
    // Writes `document` aside (WriteAside) and moves it over the file once
    // it is complete; false (the file left as it was) when that
    // fails. For the configurations and their properties file. UI thread.
    static bool writeDocument(const juce::XmlElement& document, const juce::XmlElement::TextFormat& format,
                              const juce::File& file);

    // Element levels a document may have: a configuration has four (map,
    // map, control, entry); the reader passes over elements it does not know,
    // so a few more are let through.
    static constexpr int kMaxDocumentLevels = 8;

    // Parses a configuration (or any XML) document. Null when it does not
    // parse, and for text JUCE's parser cannot take safely: text that is not
    // UTF-8 (it reads past its end), processing instructions other than the
    // XML declaration (it can loop forever on them) and elements nested
    // deeper than kMaxDocumentLevels (it recurses once per level, and a deep
    // document overflows the thread's stack). UI thread.
    static std::unique_ptr<juce::XmlElement> parseDocument(const juce::File& file);
    static std::unique_ptr<juce::XmlElement> parseDocument(const void* data, size_t size);

    // The XML document of the map, and reading one; for save and load.
    // readXml answers how many entries it left out.
    std::unique_ptr<juce::XmlElement> createXml() const;
    int readXml(const juce::XmlElement& root);

private:
    using ControllerKey = std::pair<int, int>;

    const ControlMapEntry* findEntry(int type, int number, int parameter) const noexcept;
    ControlMapEntry* findEntry(int type, int number, int parameter) noexcept;

    std::multimap<ControllerKey, ControlMapEntry> byController;
    std::map<int, ControllerKey> byParameter;
    juce::String name;
    CircularFifo<AssignmentRequest, kRequestCapacity> requests;
};

} // namespace tarn
